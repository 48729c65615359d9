// Opens an image file for reading, refusing anything that is not a regular
// file before a read could block on it.
#ifndef D88CUT_READER_OPEN_FILE_H_
#define D88CUT_READER_OPEN_FILE_H_

#include <cstdio>

namespace d88 {

// Opens `path` for binary reading, unbuffered: the reader keeps its own
// window on the file. A named pipe is opened without waiting for a writer,
// and a path that is not a regular file is closed again at once: nullptr,
// with errno EISDIR for a folder, ESPIPE for a pipe or a socket (the reader
// must seek), ENODEV for a device or anything else. Other failures keep the
// C library's errno.
std::FILE* OpenImageFile(const char* path);

}  // namespace d88

#endif  // D88CUT_READER_OPEN_FILE_H_
