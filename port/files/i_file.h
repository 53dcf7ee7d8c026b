// Files written whole or not at all.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// What every writer says of a file it could not write: "cannot write PATH: WHY".
std::string I_CannotWrite(const std::string& path, std::string_view why);

// Writes all the bytes to fd, going on after a short write; false with
// errno set when the file refuses.
bool I_WriteAll(int fd, const void* data, size_t size);

// Writes text to standard output and flushes it: false with errno set when
// it refuses (a full disk, a pipe whose reader has gone), so that the
// caller says what was lost.
bool I_PrintOut(std::string_view text);

// Where a chain of symbolic links at path ends; path itself when it is
// none, and a link's own target when it leads nowhere yet. False with the
// system's reason for a loop or a link that cannot be read.
bool I_FollowLinks(const std::string& path, std::string* target, std::string* why);

// A file written beside its target and put in place once whole, for a
// writer that streams its bytes over a long time (a video): the target
// holds its old contents or all of the new ones, never a part. As
// I_WriteFileAtomically below, of which it is the parts.
struct BesideFile {
	std::string path;    // the target, where its links lead
	std::string prefix;  // the start of its temporaries' names
	std::string temp;    // the temporary's name; empty while it has none
	int fd = -1;         // where the bytes go meanwhile
};
// A name the temporary can be opened by again while it is written: a
// nameless one's through /proc.
std::string I_BesideName(const BesideFile& file);
// Makes the temporary file. False with "cannot write PATH: reason".
bool I_OpenBeside(const std::string& path, BesideFile* file, std::string* error);
// Puts the bytes on the disk and the file in place. On failure nothing is
// left behind.
bool I_CommitBeside(BesideFile* file, std::string* error);
// Closes and removes the temporary file; safe on one never opened.
void I_DiscardBeside(BesideFile* file);

// Writes the bytes to a new file beside path and puts it in place, so path
// holds either its old contents or all of the new ones. A symbolic link is
// written where it leads, so it stays a link; an existing file keeps its
// permissions. The new file has no name until it is whole where the file
// system allows (O_TMPFILE), so a program killed meanwhile leaves nothing;
// elsewhere it is a hidden temporary beside the target, its name cut to fit
// the folder's limit, and the next write removes those that a killed program
// left. On failure nothing is left behind and error says why ("cannot write
// PATH: No space left on device"), naming the file where a link leads.
bool I_WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* error);
