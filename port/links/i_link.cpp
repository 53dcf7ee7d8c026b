/*
 * Turns a recording into a link by compressing it and spelling the bytes in letters, and reads one
 * back by the same steps in reverse, stopping with a reason at the first that fails. A separate
 * check screens the address a link will start with. The letters and their inverse table come from
 * one string, so the two directions cannot disagree.
 */
#include "i_link.h"

#include <array>
#include <cstdint>

#include "i_deflate.h"
#include "i_inflate.h"
#include "i_text.h"

namespace {

constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Each byte's value as a base64url letter, or -1.
constexpr std::array<int8_t, 256> ValuesOfLetters() {
	std::array<int8_t, 256> values{};
	for (int8_t& value : values) value = -1;
	for (size_t i = 0; i < kLetters.size(); i++) values[static_cast<uint8_t>(kLetters[i])] = static_cast<int8_t>(i);
	return values;
}
constexpr std::array<int8_t, 256> kValues = ValuesOfLetters();

}  // namespace

bool I_IsLink(std::string_view text) { return text.find(kLinkMark) != std::string_view::npos; }

std::string I_LinkFragment(std::string_view recording) {
	return std::string(kLinkMark) + I_Base64Url(I_Deflate(recording, DeflateEffort::kSmallest));
}

std::string I_MakeLink(std::string_view base, std::string_view recording) {
	return std::string(base) + I_LinkFragment(recording);
}

bool I_ReadLink(std::string_view link, std::string* recording, std::string* why) {
	const size_t mark = link.find(kLinkMark);
	const std::string_view text = mark == std::string_view::npos ? std::string_view{} : link.substr(mark + kLinkMark.size());
	if (text.empty()) {
		*why = "it holds no recording after " + std::string(kLinkMark);
		return false;
	}
	std::string deflated;
	if (!I_FromBase64Url(text, &deflated, why)) return false;
	switch (I_Inflate(deflated, kMaxLinkText, recording)) {
	case Inflated::kWhole: return true;
	case Inflated::kCutShort: *why = "it is cut short"; break;
	case Inflated::kNotDeflate: *why = "its recording is not DEFLATE data"; break;
	case Inflated::kGoesOn: *why = "it goes on past the end of its recording's DEFLATE data"; break;
	case Inflated::kTooLarge: *why = "its recording inflates past " + std::to_string(kMaxLinkText >> 20) + " MiB"; break;
	}
	// A failed inflate leaves the caller no part of a recording; the two earlier returns do not
	// touch it.
	recording->clear();
	return false;
}

namespace {

// Where the scheme ends, just past "://", for http and https in any case
// (a scheme's case means nothing); 0 for any other.
size_t AfterScheme(std::string_view base) {
	const size_t colon = base.find("://");
	if (colon == std::string_view::npos) return 0;
	const std::string scheme = I_Lower(base.substr(0, colon));
	return scheme == "http" || scheme == "https" ? colon + 3 : 0;
}

// Whether an address's authority ("user@host:port") names a host, and a
// port, if any, in digits: "http://" and "http://:80/" open nothing.
bool NamesAHost(std::string_view authority) {
	const size_t at = authority.rfind('@');
	std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
	// A bracketed IPv6 host has colons of its own, so the search for the port starts at the
	// closing bracket: "[::1]:80" splits into "[::1]" and "80".
	const size_t portAt = host.find(':', host.substr(0, 1) == "[" ? host.find(']') : 0);
	const std::string_view port = portAt == std::string_view::npos ? "" : host.substr(portAt + 1);
	host = host.substr(0, portAt);
	return !host.empty() && host != "[]" && port.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

bool I_CheckLinkBase(std::string_view base, std::string* why) {
	const size_t start = AfterScheme(base);
	if (start == 0) {
		*why = I_Quoted(base) + " is not an http:// or https:// address";
		return false;
	}
	// With no "/", "?" or "#" after the scheme the search gives npos, and npos less start is still
	// at least the length left, so substr takes the whole rest.
	if (!NamesAHost(base.substr(start, base.find_first_of("/?#", start) - start))) {
		*why = I_Quoted(base) + " names no host (or a port that is not a number)";
		return false;
	}
	for (const char c : base) {
		const auto byte = static_cast<uint8_t>(c);
		if (byte <= ' ' || byte >= 0x7F) {
			*why = I_Quoted(base) + " holds a blank, a control character or a byte past ASCII";
			return false;
		}
	}
	// I_ReadLink takes the first mark it finds, so a mark already in base would hide the recording
	// added after it.
	if (base.find('#') != std::string_view::npos) {
		*why = I_Quoted(base) + " has a fragment (#) of its own: the link's recording goes there";
		return false;
	}
	return true;
}

std::string I_Base64Url(std::string_view bytes) {
	std::string text;
	text.reserve((bytes.size() * 4 + 2) / 3);
	uint32_t buffer = 0;
	int filled = 0;
	for (const char c : bytes) {
		buffer = buffer << 8 | static_cast<uint8_t>(c);
		// At most 4 bits are waiting when a byte comes in. Bits already written stay in buffer
		// until they shift off its top, and the mask with 63 keeps them out of the letter.
		for (filled += 8; filled >= 6; filled -= 6) text.push_back(kLetters[(buffer >> (filled - 6)) & 63]);
	}
	// The 2 or 4 bits left over are filled up with zeros on the right: the single byte 0xFF gives
	// the values 63 and 48, so "_w".
	if (filled > 0) text.push_back(kLetters[(buffer << (6 - filled)) & 63]);
	return text;
}

bool I_FromBase64Url(std::string_view text, std::string* bytes, std::string* why) {
	bytes->clear();
	uint32_t buffer = 0;
	int filled = 0;
	for (size_t i = 0; i < text.size(); i++) {
		const int value = kValues[static_cast<uint8_t>(text[i])];
		if (value < 0) {
			const auto byte = static_cast<uint8_t>(text[i]);
			const std::string shown = byte >= ' ' && byte < 0x7F ? I_Quoted(text.substr(i, 1)) : "a byte " + std::to_string(byte);
			*why = shown + " at character " + std::to_string(i + 1) + " after " + std::string(kLinkMark) +
			       " is not base64url";
			return false;
		}
		// At most 6 bits wait before a letter adds its own 6, so 16 bits hold all that is pending.
		// For "_w" buffer reaches 4080 with 12 bits filled, and dropping the low 4 gives 255 back.
		buffer = (buffer << 6 | static_cast<uint32_t>(value)) & 0xFFFF;
		filled += 6;
		if (filled >= 8) {
			filled -= 8;
			bytes->push_back(static_cast<char>((buffer >> filled) & 0xFF));
		}
	}
	// One letter alone holds 6 bits, less than the byte it began.
	if (filled == 6) {
		*why = "it is cut short";
		return false;
	}
	return true;
}
