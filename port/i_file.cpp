/*
 * Writes a buffer out in full, either straight to a descriptor or through a temporary file that
 * replaces the target only on success.
 */
#include "i_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "i_file_beside.h"

bool I_WriteAll(int fd, const void* bytes, size_t size) {
	const auto* data = static_cast<const char*>(bytes);
	while (size > 0) {
		const ssize_t n = write(fd, data, size);
		if (n < 0 && errno == EINTR) continue;
		if (n < 0) return false;
		if (n == 0) {
			// A write of nothing sets no errno, and callers build their message from it.
			errno = EIO;
			return false;
		}
		data += n;
		size -= static_cast<size_t>(n);
	}
	return true;
}

bool I_WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* error) {
	BesideFile file;
	if (!I_OpenBeside(path, &file, error)) return false;
	if (!I_WriteAll(file.fd, data, size)) {
		*error = "cannot write " + path + ": " + std::strerror(errno);
		// Discarded after the message is made, since closing may change errno.
		I_DiscardBeside(&file);
		return false;
	}
	return I_CommitBeside(&file, error);
}
