// Feeds arbitrary bytes to the key-script parser. A refusal must carry a
// "line N: " message naming a line of the input; an accepted script must
// keep every promise the parser makes, or the run aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "i_script.h"

namespace {

void Fail(const char* what, const std::string& detail) {
	std::fprintf(stderr, "invariant broken: %s (%s)\n", what, detail.c_str());
	std::abort();
}

void CheckRefusal(const std::string& text, const std::string& error) {
	if (error.rfind("line ", 0) != 0) Fail("message without a line number", error);
	const size_t colon = error.find(": ");
	if (colon == std::string::npos || colon == 5) Fail("malformed message", error);
	uint64_t line = 0;
	for (size_t i = 5; i < colon; i++) {
		if (error[i] < '0' || error[i] > '9') Fail("line number not a number", error);
		line = line * 10 + static_cast<uint64_t>(error[i] - '0');
	}
	uint64_t lines = 1;
	for (const char c : text) lines += c == '\n';
	if (line < 1 || line > lines) Fail("line number outside the text", error);
}

void CheckKeyRoundTrip(KeyCode key) {
	const std::string name = I_KeyName(key);
	Script again;
	std::string error;
	if (!I_ParseScript("0 " + name + "\n", &again, &error)) Fail("key name refused", name + ": " + error);
	if (again.keys.size() != 1 || again.keys[0].key != key)
		Fail("key name reads back as another key", name);
}

void CheckScript(const Script& script) {
	if (script.clock && !(*script.clock >= 0 && *script.clock < 86400)) Fail("clock out of range", "");
	if (script.fps && (*script.fps < 1 || *script.fps > 1000)) Fail("fps out of range", std::to_string(*script.fps));
	if (script.keys.size() > 1000000) Fail("too many keys", std::to_string(script.keys.size()));
	int64_t previous = 0;
	for (const ScriptKey& key : script.keys) {
		if (key.frame < previous || key.frame > 1000000000000) Fail("bad frame", std::to_string(key.frame));
		previous = key.frame;
		// Parsed keys are either ordinary (no scan code) or extended (no character).
		if ((key.key.ch == 0) == (key.key.scan == 0)) Fail("malformed key", I_KeyName(key.key));
		CheckKeyRoundTrip(key.key);
	}
	if (script.end && (*script.end < previous || *script.end > 1000000000000))
		Fail("bad end frame", std::to_string(*script.end));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
	const std::string text(reinterpret_cast<const char*>(data), size);
	Script script;
	std::string error;
	if (I_ParseScript(text, &script, &error))
		CheckScript(script);
	else
		CheckRefusal(text, error);
	return 0;
}
