/*
 * Turns one settings line, an action and its comma-separated names, into changes to a KeyBindings,
 * and lists a control's names back as text. I_ReadBinding splits the line, checks every name, and
 * only then edits the bindings, so a refused line leaves them as they were. The chosen map carries
 * over from line to line and settles conflicts between them.
 */
#include "i_bindings.h"

#include <algorithm>
#include <cctype>

#include "i_text.h"

namespace {

std::string Lower(std::string_view text) {
	std::string lower(text);
	for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
	return lower;
}

// A name shorter than the prefix is simply unequal, as substr stops at the end.
bool IsPad(std::string_view name) { return name.substr(0, kPadPrefix.size()) == kPadPrefix; }

// The names of a line, split at its commas, blanks around each cut off.
std::vector<std::string> Split(std::string_view names) {
	std::vector<std::string> out;
	while (true) {
		const size_t comma = names.find(',');
		std::string_view name = names.substr(0, comma);
		while (!name.empty() && I_IsBlank(name.front())) name.remove_prefix(1);
		while (!name.empty() && I_IsBlank(name.back())) name.remove_suffix(1);
		out.emplace_back(name);
		// An empty piece is kept for the caller to refuse: "a,,b" gives three names, and an empty
		// line gives one empty name.
		if (comma == std::string_view::npos) return out;
		names.remove_prefix(comma + 1);
	}
}

}  // namespace

bool I_ReadBinding(KeyBindings* keys, std::string_view action, std::string_view names,
                   bool (*knowsKey)(const std::string& name), std::string* why) {
	std::string setting = "key_";
	setting.append(action);
	Control control{};
	if (!VID_ControlNamed(action, &control)) {
		*why = "unknown setting " + I_Quoted(setting);
		return false;
	}
	const std::vector<std::string> list = Split(names);
	bool givesKeys = false, givesPads = false;
	for (const std::string& name : list) {
		PadControl button{};
		if (name.empty()) {
			*why = setting + " needs names split by commas, not an empty one";
			return false;
		}
		if (IsPad(name)) {
			if (!VID_PadButtonNamed(Lower(name.substr(kPadPrefix.size())), &button)) {
				*why = setting + ": unknown pad button " + I_Quoted(name);
				return false;
			}
			givesPads = true;
		} else {
			// With no knowsKey given, any key name passes.
			if (knowsKey && !knowsKey(name)) {
				*why = setting + ": unknown key " + I_Quoted(name);
				return false;
			}
			givesKeys = true;
		}
		// Only names taken by earlier lines conflict; one merely present in bindings moves to this
		// control below.
		const auto taken = keys->chosen.find(Lower(name));
		if (taken != keys->chosen.end() && taken->second != control) {
			*why = setting + ": " + name + " is bound to " + VID_ControlName(taken->second) + " already";
			return false;
		}
	}
	// The control's keys (or buttons) are the line's now, and each name
	// leaves any control it had.
	std::vector<Binding>& all = keys->bindings;
	// Keys and pad buttons are replaced separately: a line naming only keys leaves the control's
	// pad buttons bound.
	all.erase(std::remove_if(all.begin(), all.end(),
	                         [&](const Binding& binding) {
		                         if (binding.control == control && (IsPad(binding.name) ? givesPads : givesKeys))
			                         return true;
		                         return std::any_of(list.begin(), list.end(), [&](const std::string& name) {
			                         return Lower(name) == Lower(binding.name);
		                         });
	                         }),
	          all.end());
	for (const std::string& name : list) {
		// Pad names are stored in lower case, key names as the line spells them.
		all.push_back({control, IsPad(name) ? Lower(name) : name});
		keys->chosen[Lower(name)] = control;
	}
	return true;
}

std::string I_BindingNames(const std::vector<Binding>& bindings, Control control) {
	std::string names;
	for (const Binding& binding : bindings)
		if (binding.control == control) {
			if (!names.empty()) names += ", ";
			names += binding.name;
		}
	return names;
}
