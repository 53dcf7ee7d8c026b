// Files written a line at a time as things happen: the recording and the
// frame digests. Each line goes to the file at once and whole: a line the
// file refuses ends the writing with the reason, and what was written stays
// whole lines.
#pragma once
#include <sys/types.h>

#include <string>

struct LineFile {
	int fd = -1;  // -1: not open
	std::string path;
	bool madeHere = false;  // opening made it
	bool emptied = false;   // begun: what it held before is gone
	off_t wholeLines = 0;   // bytes of the lines written in full
};

// Opens the file without changing it, so a bad path is refused before
// anything runs and an old file survives a start that fails. A pipe (FIFO)
// that nothing reads is refused at once, rather than waited on for ever.
bool I_OpenLineFile(LineFile* file, const std::string& path, std::string* error);
// The run stops without an end: a file emptied for it is closed as it is;
// one never emptied (the start failed) is left as it was, or removed when
// opening it made it.
void I_StopLineFile(LineFile* file);
// Empties the file (a device or a pipe has nothing to empty).
bool I_EmptyLineFile(LineFile* file, std::string* error);
// Writes text and a line end; does nothing when the file is not open. A
// refused line closes the file, cut back to its whole lines.
bool I_WriteLine(LineFile* file, const std::string& text, std::string* error);
// Closes the file; a file system that reports its errors late reports them
// here.
bool I_CloseLineFile(LineFile* file, std::string* error);
