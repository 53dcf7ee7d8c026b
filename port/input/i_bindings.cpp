/*
 * Reads one binding line into a KeyBindings and joins a control's names back into text.
 * I_ReadBinding works in two passes: the first checks each name and returns false with a reason at
 * the first bad one, the second changes bindings and chosen. Nothing is changed until the whole
 * line has passed.
 */
#include "i_bindings.h"

#include <algorithm>

#include "i_text.h"

namespace {

// The names of a line, split at its commas, blanks around each cut off.
std::vector<std::string> Split(std::string_view names) {
	std::vector<std::string> out;
	while (true) {
		const size_t comma = names.find(',');
		out.emplace_back(I_Trimmed(names.substr(0, comma)));
		// The last piece has no comma after it, so even an empty text yields one name.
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
	// Runs parallel to list: lower[i] is for comparing and looking up, list[i] for messages and
	// for the key name that is stored.
	std::vector<std::string> lower;  // names match in any case
	for (const std::string& name : list) lower.push_back(I_Lower(name));
	bool givesKeys = false, givesPads = false;
	for (size_t i = 0; i < list.size(); i++) {
		const std::string& name = list[i];
		PadControl button{};
		if (name.empty()) {
			*why = setting + " needs names split by commas, not an empty one";
			return false;
		}
		if (VID_IsPadName(name)) {
			if (!VID_PadButtonNamed(std::string_view(lower[i]).substr(kPadPrefix.size()), &button)) {
				*why = setting + ": unknown pad button " + I_Quoted(name);
				return false;
			}
			givesPads = true;
		} else {
			if (knowsKey && !knowsKey(name)) {
				*why = setting + ": unknown key " + I_Quoted(name);
				return false;
			}
			givesKeys = true;
		}
		// The map is keyed by lower-case names, so a key spelled in another case still counts as
		// taken. Naming it again for the same control is allowed.
		const auto taken = keys->chosen.find(lower[i]);
		if (taken != keys->chosen.end() && taken->second != control) {
			*why = setting + ": " + name + " is bound to " + VID_ControlName(taken->second) + " already";
			return false;
		}
	}
	// The control's keys (or buttons) are the line's now, and each name
	// leaves any control it had.
	std::vector<Binding>& all = keys->bindings;
	all.erase(std::remove_if(all.begin(), all.end(),
	                         [&](const Binding& binding) {
		                         // Only the kinds this line gives are cleared: if a control has a
		                         // key and a pad button, a line with one new key drops the old key
		                         // and keeps the button.
		                         if (binding.control == control && (VID_IsPadName(binding.name) ? givesPads : givesKeys))
			                         return true;
		                         return std::find(lower.begin(), lower.end(), I_Lower(binding.name)) != lower.end();
	                         }),
	          all.end());
	for (size_t i = 0; i < list.size(); i++) {
		all.push_back({control, VID_IsPadName(list[i]) ? lower[i] : list[i]});
		// Recorded so that a later line giving this name to another control is refused.
		keys->chosen[lower[i]] = control;
	}
	return true;
}

// Names come in the order they were bound, as "a, b"; a control without bindings gives an empty
// string.
std::string I_BindingNames(const std::vector<Binding>& bindings, Control control) {
	std::string names;
	for (const Binding& binding : bindings)
		if (binding.control == control) {
			if (!names.empty()) names += ", ";
			names += binding.name;
		}
	return names;
}
