// The keyboard buffer: a queue of at most 15 keys, filled only at frame
// boundaries. An ordinary key is one character; an extended key is
// character 0 followed by its scan code.
#pragma once
#include <cstdint>

constexpr int kKeyQueueSize = 15;

struct KeyCode {
	uint8_t ch;    // the character, 0 for an extended key
	uint8_t scan;  // scan code of an extended key, 0 otherwise
	bool operator==(const KeyCode&) const = default;
};

// Adds a key; a key that finds the queue full is dropped (returns false).
bool I_PushKey(KeyCode key);
// Takes the oldest key; false when none is waiting.
bool I_PopKey(KeyCode* key);
int I_KeysWaiting();
void I_ClearKeys();

// Scan codes of the extended keys the stand-in machine produces; F1 to F10
// are 59 to 68.
namespace Scan {
constexpr uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79,
                  Down = 80, PgDn = 81, Ins = 82, Del = 83, F1 = 59, F10 = 68;
}

