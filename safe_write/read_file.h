// Reading a whole file that a program is about to replace, and telling
// afterwards whether it is still the file that was read.
//
//   std::vector<uint8_t> bytes;
//   int64_t size = 0;
//   FileIdentity identity;
//   const int error = ReadRegularFile(path, limit, bytes, size, &identity);
//
// Only a regular file (Windows: a disk file) is read. Anything else is
// refused before a byte is read and without waiting on it: opening a named
// pipe for reading would wait for a writer, and a device such as /dev/zero
// never ends. The error numbers are the reader's (D88Reader::Open): EISDIR
// for a folder, ESPIPE for a pipe or a socket, ENODEV for a device.
#ifndef D88CUT_SAFE_WRITE_READ_FILE_H_
#define D88CUT_SAFE_WRITE_READ_FILE_H_

#include <cstdint>
#include <vector>

#include "file_identity.h"

namespace d88 {

// Reads the regular file at `path` (UTF-8 on Windows) into `bytes`, at most
// `limit` + 1 bytes of it: a longer file is only told apart as too long,
// and `size` says how long it is. `identity`, when not null, receives the
// file's identity as it was when the reading began: a file changed while
// it is read, or after, no longer matches it (SameFile). Returns 0, or an
// errno value: EISDIR, ESPIPE, ENODEV as above, or why opening or reading
// failed.
int ReadRegularFile(const char* path, int64_t limit,
                    std::vector<uint8_t>& bytes, int64_t& size,
                    FileIdentity* identity);

}  // namespace d88

#endif  // D88CUT_SAFE_WRITE_READ_FILE_H_
