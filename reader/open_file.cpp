#include "open_file.h"

#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace d88 {

namespace {

#ifndef _WIN32
// The errno that says what kind of file a non-regular `mode` is.
int NotRegular(mode_t mode) {
  if (S_ISDIR(mode)) {
    return EISDIR;
  }
  if (S_ISFIFO(mode) || S_ISSOCK(mode)) {
    return ESPIPE;
  }
  return ENODEV;
}
#endif

}  // namespace

std::FILE* OpenImageFile(const char* path) {
  std::FILE* file = nullptr;
#ifdef _WIN32
  // Windows has no named pipes among its files, but a device name (CON,
  // NUL, \\.\pipe\...) opens like one; only a disk file is an image.
  file = std::fopen(path, "rb");
  if (file == nullptr) {
    return nullptr;
  }
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  const DWORD type = GetFileType(handle);
  if (type != FILE_TYPE_DISK) {
    std::fclose(file);
    errno = type == FILE_TYPE_PIPE ? ESPIPE : ENODEV;
    return nullptr;
  }
#else
  // Opening a named pipe for reading waits for a writer, however long that
  // takes; with O_NONBLOCK it returns at once, and fstat then says what the
  // path is. A regular file then loses the flag again: some network and
  // user-space file systems honour it, and a read could come back empty
  // handed (EAGAIN), which would pass for a failure to read.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return nullptr;
  }
  struct stat status {};
  int error = 0;
  // F_SETFL sets the status flags alone; O_NONBLOCK is the only one set.
  const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  if (regular && fcntl(fd, F_SETFL, 0) == 0) {
    file = fdopen(fd, "rb");
  }
  if (file == nullptr) {
    error = regular || status.st_mode == 0 ? errno : NotRegular(status.st_mode);
  }
  if (file == nullptr) {
    close(fd);
    errno = error;
    return nullptr;
  }
#endif
  std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

}  // namespace d88
