// A file written under a temporary name beside its target and renamed into
// place once it is whole, for writers that stream their bytes over a long
// time: the target holds its old contents or all of the new ones, never a
// part.
#pragma once
#include <string>

struct BesideFile {
	std::string path;  // the target
	std::string temp;  // where the bytes go meanwhile
	int fd = -1;
};

// Makes the temporary file (the target's permissions when it exists, the
// usual ones otherwise). False with "cannot write PATH: reason".
bool I_OpenBeside(const std::string& path, BesideFile* file, std::string* error);
// Flushes the bytes to the disk, closes the file and renames it over the
// target. On failure nothing is left behind.
bool I_CommitBeside(BesideFile* file, std::string* error);
// Closes and removes the temporary file; safe on one never opened.
void I_DiscardBeside(BesideFile* file);
