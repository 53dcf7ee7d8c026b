// The page's keys panel asks here what the settings file would make of its
// lines, so that it keeps only lines the program takes, and shows each
// control's default names. The program of a game reads the same lines from
// the settings file the page writes for it.
#include <string>
#include <string_view>

#include "i_bindings.h"
#include "i_text.h"
#include "vid_window.h"

extern "C" {

// Each control by its settings' name and its default names, a line each:
// "left=Left, pad:dpleft". Valid until the next call.
const char* braxomel_default_keys() {
	static std::string lines;
	lines.clear();
	for (int i = 0; i < kControls; i++) {
		const auto control = static_cast<Control>(i);
		lines += VID_ControlName(control);
		lines += '=';
		lines += I_BindingNames(VID_DefaultBindings(), control);
		lines += '\n';
	}
	return lines.c_str();
}

// Lines "ACTION=NAMES", taken one after the other as the settings file's
// key_ACTION lines are: for each, a line with why it is refused, or an
// empty one. Valid until the next call.
const char* braxomel_check_keys(const char* text) {
	static std::string answer;
	answer.clear();
	KeyBindings keys;
	I_ForEachLine(text, [&](size_t, std::string_view line) {
		const size_t equals = line.find('=');
		std::string why;
		if (equals == std::string_view::npos)
			why = "a line needs ACTION=NAMES";
		else
			I_ReadBinding(&keys, line.substr(0, equals), line.substr(equals + 1), VID_Window().knowsKey, &why);
		answer += why;
		answer += '\n';
	});
	return answer.c_str();
}
}
