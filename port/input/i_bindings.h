// The settings file's bindings: "key_ACTION = NAME[, NAME...]" lines that
// give a control (vid_controls.h) other keys or pad buttons than the
// defaults. A line's keys replace the control's keys, its pad buttons the
// control's buttons; a key the player gives another control leaves the one
// it had by default, so two keys can be swapped.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "vid_controls.h"

struct KeyBindings {
	std::vector<Binding> bindings = VID_DefaultBindings();
	std::map<std::string, Control> chosen;  // the player's names, in lower case, and their controls
	bool operator==(const KeyBindings&) const = default;
};

// Takes the line for the control named action. False with why, the line
// then left out (so the control keeps what it had): an unknown action, a
// key the display does not know (knowsKey; null knows every name), an
// unknown pad button, or a
// name the player bound to another control already.
bool I_ReadBinding(KeyBindings* keys, std::string_view action, std::string_view names,
                   bool (*knowsKey)(const std::string& name), std::string* why);

// A control's names, as a settings line gives them ("Left, pad:dpleft").
std::string I_BindingNames(const std::vector<Binding>& bindings, Control control);
