// The player's remembered settings: a small text file the game reads at
// start and writes back when the player changes what it keeps (fullscreen,
// the window's size). This is the file's form; which settings there are,
// and what each may hold, is the program's table of options.
//
// The file, as a player writes it:
//   # a comment                '#' anywhere starts a comment to the line's end
//   scale = 3                  blanks (spaces, tabs) around '=' are optional
//   fullscreen=true            true or false, in lower case, nothing else
//   fps = 70  # smoother       a comment may follow the value
// Keys are lower case, as below; a key in another case is unknown, and the
// warning shows it. No value holds a '#', so none needs quoting. Lines end
// in LF or CRLF; a UTF-8 byte-order mark at the start is skipped on reading
// and kept on writing. Comments may hold any text (UTF-8 included), but no
// control character other than a tab.
//
// A bad line is skipped as if it were not there, with a warning, and the
// game starts. A key given twice takes its last good line, silently, so a
// line appended to the end of the file overrides an earlier one.
//
// Limits keep a hostile file from costing much: lines up to 1000 characters,
// files up to 64 KiB, and at most 10 warnings a file, then one that says how
// many more bad lines there are.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Takes one setting the file gives (its value may be empty): false with why
// ("fps \"fast\" is not a whole number", "unknown setting \"colour\"") when
// the key is unknown or the value is bad.
using SettingTaker = std::function<bool(std::string_view key, std::string_view value, std::string* why)>;

// Where the file is: $XDG_CONFIG_HOME/braxomel/braxomel.conf when that is
// set and absolute (a relative value is ignored, as the XDG rules say), else
// $HOME/.config/braxomel/braxomel.conf; empty when there is no home either.
std::string I_SettingsPath();
// The player's configuration folder those come from, ending in one slash:
// $XDG_CONFIG_HOME, else $HOME/.config; empty when there is neither.
std::string I_ConfigHome();

// Hands each setting of a file's text to take, in order. Each bad line, and
// each setting take refuses, adds one warning "PATH:LINE: what is wrong",
// for instance
//   braxomel.conf:3: fps "fast" is not a whole number
//   braxomel.conf:4: fps 0 is out of range (1 to 1000)
//   braxomel.conf:5: unknown setting "colour"
//   braxomel.conf:6: fullscreen "yes" is not true or false
//   braxomel.conf:7: expected "key = value"
//   braxomel.conf:8: scale needs a value
// and the line is skipped, so the setting keeps its default (or the value of
// an earlier good line for the same key).
void I_ParseSettings(const std::string& text, const std::string& path, const SettingTaker& take,
                     std::vector<std::string>* warnings);

// Reads the file at path. A file that does not exist (ENOENT) gives no
// settings and no warning. One that cannot be read gives no settings and one
// warning "cannot read PATH: REASON": the system's reason ("Is a directory",
// "Permission denied", "Not a directory" for a path through a file), or "not
// a regular file" (a device or a pipe, which could stall the start), "larger
// than 64 KiB", "not a text file" (it holds a NUL byte).
void I_ReadSettings(const std::string& path, const SettingTaker& take, std::vector<std::string>* warnings);

// Sets key to value in the file at path, keeping its comments, its order,
// its line ends and every line it does not know. The key's last line is
// rewritten in place, because the last line is the one reading takes: the
// value alone is replaced, so the indent, the spacing around '=' and any
// comment after the value stay as the player wrote them. A line for the key
// with a bad value counts, and is mended. A key the file lacks is appended
// as "key = value". Nothing is written when the file already says so. A file
// made here starts as newFile (the list of every setting, as comments).
// What is written always reads back: no line grows past the limit (the
// blanks before a comment give way first) and the file never grows past
// 64 KiB; a write that cannot keep to that is refused.
//
// A file that is a symbolic link is written where the link leads, so a
// player's linked-in file stays linked. Missing folders are made, private
// (0700) as the XDG rules ask. The file is written through a temporary file
// and a rename: it holds its old text or the new, never a mix. A file that
// cannot be read is never rewritten, so nothing in it is lost.
//
// False with a message naming the file and the reason: "cannot read PATH:
// REASON", "cannot write PATH: REASON", "cannot write PATH: cannot make the
// folder DIR: REASON", or "cannot write PATH: bad setting \"KEY = VALUE\""
// for a line that would not read back as that setting.
bool I_WriteSetting(const std::string& path, const std::string& key, const std::string& value,
                    const std::string& newFile, std::string* error);

// The text step of I_WriteSetting: the file's text with key set to value,
// touching no file. False with why, the part of the message after "cannot
// write PATH: ".
bool I_SettingInText(const std::string& text, const std::string& key, const std::string& value,
                     std::string* updated, std::string* why);
