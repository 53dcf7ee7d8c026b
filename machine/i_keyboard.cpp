// The keyboard buffer: a ring of 15 keys, as the PC's BIOS kept them.
#include "i_keyboard.h"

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
