// Links that play: a recording inside the fragment of the page's address,
// "#r=" and then the base64url text (RFC 4648, without padding) of the
// recording compressed as raw DEFLATE (RFC 1951). No server keeps it, the
// fragment never even reaches one, and the program plays a link as it plays
// a script file.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// What starts the recording in a link; anything before it is ignored.
constexpr std::string_view kLinkMark = "#r=";
// What a link's recording may inflate to, so a hostile link costs little.
constexpr size_t kMaxLinkText = size_t{16} << 20;
// The page as `make play-web` serves it on this machine.
constexpr const char* kDefaultLinkBase = "http://127.0.0.1:8035/";
// How messages name the recording of a link (its address may be 16 KB long).
constexpr const char* kLinkScriptName = "the link's recording";

// Whether a --script value is a link: it holds "#r=".
bool I_IsLink(std::string_view text);

// The link to base with the recording in its fragment.
std::string I_MakeLink(std::string_view base, std::string_view recording);
// The fragment alone: "#r=" and the compressed recording.
std::string I_LinkFragment(std::string_view recording);

// The recording a link holds, read the same way in both editions. False
// with why, in words that follow "bad link: ", one message for each fault
// whatever the data: it holds nothing after the mark, is cut short, is not
// base64url (which letter, where), is not DEFLATE data, goes on past the
// end of its data, or inflates past kMaxLinkText (found out there, not
// after inflating the rest).
bool I_ReadLink(std::string_view link, std::string* recording, std::string* why);

// A page's address that links can start with: http or https (in any case)
// and a host, with no fragment of its own and nothing a link could not
// carry (blanks, controls, bytes past ASCII). False with why.
bool I_CheckLinkBase(std::string_view base, std::string* why);

std::string I_Base64Url(std::string_view bytes);
// False with why when text holds anything but the 64 letters, or ends in
// the middle of a byte (a link cut short).
bool I_FromBase64Url(std::string_view text, std::string* bytes, std::string* why);
