// The keyboard buffer: a ring of 15 keys, as the PC's BIOS kept them.
#include "i_keyboard.h"

#include <iterator>

static KeyCode queue[kKeyQueueSize];
static int head = 0;
static int count = 0;

bool I_PushKey(KeyCode key) {
	if (count == kKeyQueueSize) return false;
	queue[(head + count) % kKeyQueueSize] = key;
	count++;
	return true;
}

bool I_PopKey(KeyCode* key) {
	if (count == 0) return false;
	*key = queue[head];
	head = (head + 1) % kKeyQueueSize;
	count--;
	return true;
}

int I_KeysWaiting() { return count; }

void I_ClearKeys() { head = count = 0; }

uint8_t I_ScanCodeNamed(std::string_view name) {
	struct Named {
		std::string_view name;
		uint8_t scan;
	};
	static constexpr Named kNamed[] = {
	    {"Home", Scan::Home}, {"Up", Scan::Up},     {"PgUp", Scan::PgUp}, {"Left", Scan::Left},
	    {"Right", Scan::Right}, {"End", Scan::End}, {"Down", Scan::Down}, {"PgDn", Scan::PgDn},
	    {"Ins", Scan::Ins},   {"Del", Scan::Del},
	};
	for (const Named& key : kNamed)
		if (name == key.name) return key.scan;
	static constexpr std::string_view kFunctionKeys[] = {"F1", "F2", "F3", "F4", "F5",
	                                                     "F6", "F7", "F8", "F9", "F10"};
	static_assert(std::size(kFunctionKeys) == Scan::F10 - Scan::F1 + 1);
	for (size_t n = 0; n < std::size(kFunctionKeys); n++)
		if (name == kFunctionKeys[n]) return static_cast<uint8_t>(Scan::F1 + n);
	return 0;
}
