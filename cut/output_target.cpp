#include "output_target.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <csignal>

#include "follow_links.h"
#endif

namespace d88 {

namespace {

// Puts the `length` bytes of `text` into `path`, which holds
// kOutputPathSize bytes, from offset `at` on, and ends it there. 0, or
// ENAMETOOLONG when it does not fit.
int PlacePath(char* path, size_t at, const char* text, size_t length) {
  if (at + length >= static_cast<size_t>(kOutputPathSize)) return ENAMETOOLONG;
  std::memcpy(path + at, text, length);
  path[at + length] = '\0';
  return 0;
}

}  // namespace

size_t FolderLength(const char* path) {
  size_t length = 0;
  for (size_t i = 0; path[i] != '\0'; ++i) {
#ifdef _WIN32
    const bool separator = path[i] == '/' || path[i] == '\\' || path[i] == ':';
#else
    const bool separator = path[i] == '/';
#endif
    if (separator) length = i + 1;
  }
  return length;
}

#ifdef _WIN32

// Windows: the name is the file (a link there is replaced as a link is by
// the system's own rename); its attributes tell the rest.
int FindOutputTarget(const char* name, OutputTarget& target) {
  target = {};
  const int error = PlacePath(target.path, 0, name, std::strlen(name));
  if (error != 0) return error;
  const DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  target.exists = true;
  target.regular = (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  target.mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444u : 0666u;
  target.links = 1;
  target.owner = -1;
  target.group = -1;
  return 0;
}

int CheckTargetWritable(const OutputTarget& target) {
  return (target.mode & 0222u) == 0 ? EACCES : 0;
}

// The new file takes the permissions its folder passes on, as a file the
// program created would.
int KeepTargetAttributes(std::FILE*, const OutputTarget&) { return 0; }

int RenameOver(const char* temp, const char* target) {
  // The C library's rename refuses a target that exists.
  if (MoveFileExA(temp, target, MOVEFILE_REPLACE_EXISTING) != 0) return 0;
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    default:
      return EIO;
  }
}

uint64_t TempNameSeed() {
  return GetTickCount64() ^ static_cast<uint64_t>(GetCurrentProcessId()) << 40;
}

// The C library here takes fopen's "x" as nothing and would truncate a file
// that exists: the exclusive create is asked of the lower level.
std::FILE* CreateNewFile(const char* path, bool /*replaces*/) {
  const int fd = _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                       _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* file = _fdopen(fd, "wb");
  if (file == nullptr) {
    const int error = errno;
    _close(fd);
    _unlink(path);
    errno = error;
  }
  return file;
}

void IgnoreFileSizeSignal() {}

#else

namespace {

// This process's user and group, asked once.
bool knowOwnIds = false;
uid_t ownUser = 0;
gid_t ownGroup = 0;

}  // namespace

// Follows `name` through symbolic links, relative or absolute, to the file
// they lead to: that file is replaced and the links stay links, as writing
// through the link would have done.
int FindOutputTarget(const char* name, OutputTarget& target) {
  target = {};
  int error = PlacePath(target.path, 0, name, std::strlen(name));
  if (error != 0) return error;
  struct stat info {};
  bool exists = false;
  error = FollowLinks(target.path, info, exists);
  // Nothing there yet: the file will be made, or making it will fail for
  // the same reason.
  if (error != 0 || !exists) return error;
  target.exists = true;
  target.regular = S_ISREG(info.st_mode);
  target.mode = static_cast<unsigned>(info.st_mode & 07777);
  target.links = static_cast<unsigned>(info.st_nlink);
  target.owner = info.st_uid;
  target.group = info.st_gid;
  return 0;
}

namespace {

void LearnOwnIds() {
  if (!knowOwnIds) {
    ownUser = geteuid();
    ownGroup = getegid();
    knowOwnIds = true;
  }
}

}  // namespace

int CheckTargetWritable(const OutputTarget& target) {
  LearnOwnIds();
  // The usual case, the user's own file, is told by its bits, without a
  // call; root may write any file; anyone else asks the system, which knows
  // the user's groups.
  if (ownUser == 0) return 0;
  if (static_cast<uid_t>(target.owner) == ownUser) {
    return (target.mode & 0200u) != 0 ? 0 : EACCES;
  }
  return access(target.path, W_OK) == 0 ? 0 : errno;
}

int KeepTargetAttributes(std::FILE* temp, const OutputTarget& target) {
  const int fd = fileno(temp);
  // The owner and group first: giving a file away may clear its set-id
  // bits, which the mode then puts back. Only what differs from this
  // process's own is asked for, and what it may not give (another owner,
  // as anyone but root) is left as it is, as a copy made by hand would.
  LearnOwnIds();
  if (static_cast<uid_t>(target.owner) != ownUser ||
      static_cast<gid_t>(target.group) != ownGroup) {
    // What cannot be given stays this process's own.
    const bool given = fchown(fd, static_cast<uid_t>(target.owner),
                              static_cast<gid_t>(target.group)) == 0 ||
                       fchown(fd, static_cast<uid_t>(-1),
                              static_cast<gid_t>(target.group)) == 0;
    static_cast<void>(given);
  }
  return fchmod(fd, static_cast<mode_t>(target.mode)) == 0 ? 0 : errno;
}

int RenameOver(const char* temp, const char* target) {
  return std::rename(temp, target) == 0 ? 0 : errno;
}

uint64_t TempNameSeed() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<uint64_t>(now.tv_nsec) ^ static_cast<uint64_t>(now.tv_sec)
                                                  << 30;
}

std::FILE* CreateNewFile(const char* path, bool replaces) {
  if (!replaces) {
    // "x": C11 and C++17's exclusive create, O_EXCL.
    return std::fopen(path, "wbx");
  }
  // Only its owner may read the copy until it has the bits of the file it
  // replaces, which may keep others out.
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    const int error = errno;
    close(fd);
    unlink(path);
    errno = error;
  }
  return file;
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

#endif

}  // namespace d88
