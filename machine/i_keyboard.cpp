// The keyboard buffer: a ring of 15 keys, as the PC's BIOS kept them.
#include "i_keyboard.h"

#include <string>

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
	for (int n = 1; n <= Scan::F10 - Scan::F1 + 1; n++)
		// Compared in two parts: g++ 12 warns falsely about "F" + string at -O3.
		if (name.size() > 1 && name[0] == 'F' && name.substr(1) == std::to_string(n))
			return static_cast<uint8_t>(Scan::F1 + n - 1);
	return 0;
}
