// Files written whole or not at all.
#pragma once
#include <cstddef>
#include <string>

// Writes all the bytes to fd, going on after a short write; false with
// errno set when the file refuses.
bool I_WriteAll(int fd, const void* data, size_t size);

// Writes the bytes to a temporary file beside path and renames it into
// place, so path holds either its old contents or all of the new ones. On
// failure nothing is left behind and error says why ("cannot write PATH:
// No space left on device").
bool I_WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* error);
