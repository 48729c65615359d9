// ReadRegularFile and IdentityOf on POSIX systems: the file is opened with
// O_NONBLOCK, so that a named pipe does not wait for a writer, and fstat
// on the open descriptor says what it is before anything is read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "read_file.h"

namespace d88 {

namespace {

// The most bytes asked of one read: some systems refuse more than INT_MAX.
constexpr size_t kMaxRead = size_t{1} << 30;

FileIdentity IdentityFromStatus(const struct stat& status) {
  FileIdentity identity;
  identity.known = true;
  identity.device = static_cast<uint64_t>(status.st_dev);
  identity.file = static_cast<uint64_t>(status.st_ino);
  identity.size = static_cast<int64_t>(status.st_size);
  identity.links = static_cast<uint64_t>(status.st_nlink);
#if defined(__APPLE__)
  const timespec modified = status.st_mtimespec;
  const timespec changed = status.st_ctimespec;
#else
  const timespec modified = status.st_mtim;
  const timespec changed = status.st_ctim;
#endif
  identity.modifiedSeconds = static_cast<int64_t>(modified.tv_sec);
  identity.modifiedNanoseconds = static_cast<int64_t>(modified.tv_nsec);
  identity.changedSeconds = static_cast<int64_t>(changed.tv_sec);
  identity.changedNanoseconds = static_cast<int64_t>(changed.tv_nsec);
  return identity;
}

// The errno that says what kind of file a non-regular `mode` is.
int NotRegular(mode_t mode) {
  if (S_ISDIR(mode)) return EISDIR;
  if (S_ISFIFO(mode) || S_ISSOCK(mode)) return ESPIPE;
  return ENODEV;
}

}  // namespace

FileIdentity IdentityOf(const char* path) {
  struct stat status {};
  if (path == nullptr || stat(path, &status) != 0) return {};
  return IdentityFromStatus(status);
}

int ReadRegularFile(const char* path, int64_t limit,
                    std::vector<uint8_t>& bytes, int64_t& size,
                    FileIdentity* identity) {
  bytes.clear();
  size = 0;
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    const int error = errno;
    close(fd);
    return error;
  }
  if (!S_ISREG(status.st_mode)) {
    close(fd);
    return NotRegular(status.st_mode);
  }
  // Taken before the first byte is read: a write while the file is read
  // changes the times, so the snapshot is checked against the file as it
  // was when the reading began.
  if (identity != nullptr) *identity = IdentityFromStatus(status);
  // Room for the whole file at once: growing the buffer as it fills would
  // copy a large image over and over. A file that grows meanwhile is read
  // on to its end all the same.
  const int64_t told = static_cast<int64_t>(status.st_size);
  bytes.resize(static_cast<size_t>(std::min(told, limit) + 1));
  size_t have = 0;
  int error = 0;
  for (;;) {
    if (have == bytes.size()) {
      if (static_cast<int64_t>(have) > limit) {
        // Too long: only its length matters now.
        size = std::max<int64_t>(told, static_cast<int64_t>(have));
        break;
      }
      bytes.resize(std::min<size_t>(have * 2, static_cast<size_t>(limit) + 1));
    }
    const ssize_t got =
        read(fd, bytes.data() + have, std::min(bytes.size() - have, kMaxRead));
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (got == 0) {
      size = static_cast<int64_t>(have);
      break;
    }
    have += static_cast<size_t>(got);
  }
  close(fd);
  bytes.resize(have);
  if (error != 0) bytes.clear();
  return error;
}

}  // namespace d88
