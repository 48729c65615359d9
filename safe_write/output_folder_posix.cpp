// OutputFolder on POSIX systems: every folder below the root is entered
// with openat(O_NOFOLLOW | O_DIRECTORY) from its parent's descriptor, and
// the file is made, named and synced relative to its folder's descriptor,
// so that no path is ever looked up again from the top.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "output_folder.h"
#include "temp_name.h"

namespace d88 {

namespace {

constexpr size_t kMaxWrite = size_t{1} << 30;

FolderWriteResult Failure(FolderWriteStep step, int error, size_t parts) {
  return {false, step, error, parts};
}

// Enters (making it first, with `make`) folder `name` inside `parent`.
// Returns its descriptor, or -1 with errno: ELOOP for a symbolic link,
// ENOTDIR for anything else that is no folder.
int EnterFolder(int parent, const std::string& name, bool make) {
  if (make && mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) {
    return -1;
  }
  const int fd = openat(parent, name.c_str(),
                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ENOTDIR) {
    // Some systems say ENOTDIR for a link to a folder: tell them apart.
    struct stat info {};
    if (fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(info.st_mode)) {
      errno = ELOOP;
    }
  }
  return fd;
}

// Creates a new temporary file in `folder`, named after `name`.
int CreateTemp(int folder, const std::string& name, int& fd,
               std::string& temp) {
  thread_local uint64_t counter = 0;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Unlikely to be taken is enough: the create is exclusive.
  const uint64_t seed = static_cast<uint64_t>(getpid()) << 32 ^
                        static_cast<uint64_t>(now.tv_nsec) ^
                        static_cast<uint64_t>(now.tv_sec) << 20 ^ ++counter;
  // Appended apart: g++ 12 at -O2 warns falsely (-Wrestrict) about "." +
  // a temporary string.
  std::string stem = ".";
  stem.append(name, 0, kMaxNameInTemp);
  stem += '.';
  temp = stem;
  temp.append(6, 'X');
  return CreateUnderTempName(
      seed, kTempLetters, temp.data() + stem.size(), 6, [&] {
        fd = openat(folder, temp.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        return fd >= 0 ? 0 : errno;
      });
}

int WriteAll(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    const ssize_t wrote = write(fd, bytes, size < kMaxWrite ? size : kMaxWrite);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (wrote == 0) return EIO;
    bytes += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return 0;
}

int SyncFile(int fd) {
#ifdef F_FULLFSYNC
  if (fcntl(fd, F_FULLFSYNC) == 0) return 0;
#endif
  return fsync(fd) == 0 ? 0 : errno;
}

// Gives `temp` the name `name` in `folder` only if nothing has that name.
int PublishNew(int folder, const std::string& temp, const std::string& name) {
  if (linkat(folder, temp.c_str(), folder, name.c_str(), 0) == 0) {
    unlinkat(folder, temp.c_str(), 0);
    return 0;
  }
  if (errno == EEXIST) return EEXIST;
    // A file system without hard links (FAT, say) refuses the link: a rename
    // that does not replace does the same where there is one.
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (renameat2(folder, temp.c_str(), folder, name.c_str(), RENAME_NOREPLACE) ==
      0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  // Neither: look, then rename. Another program could take the name in
  // between; nothing on such a system closes that gap.
  struct stat info {};
  if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    return EEXIST;
  }
  if (errno != ENOENT) return errno;
  return renameat(folder, temp.c_str(), folder, name.c_str()) == 0 ? 0 : errno;
}

// Replaces a regular file `name` in `folder` (or makes it) with `temp`.
int PublishReplacing(int folder, const std::string& temp,
                     const std::string& name) {
  struct stat info {};
  if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      !S_ISREG(info.st_mode)) {
    return EINVAL;
  }
  // A link put there since the look is replaced itself, not followed: a
  // rename never writes through the name it replaces.
  return renameat(folder, temp.c_str(), folder, name.c_str()) == 0 ? 0 : errno;
}

}  // namespace

OutputFolder::~OutputFolder() {
  if (rootFd >= 0) close(rootFd);
}

int OutputFolder::Open(const char* path) {
  if (rootFd >= 0) close(rootFd);
  rootFd = -1;
  if (path == nullptr || *path == '\0') return ENOENT;
  if (mkdir(path, 0777) != 0 && errno != EEXIST) return errno;
  rootFd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return rootFd >= 0 ? 0 : errno;
}

FolderWriteResult OutputFolder::MakeFolders(
    const std::vector<std::string>& parts) {
  if (rootFd < 0) return Failure(FolderWriteStep::kFolder, EBADF, 0);
  int fd = dup(rootFd);
  if (fd < 0) return Failure(FolderWriteStep::kFolder, errno, 0);
  for (size_t i = 0; i < parts.size(); ++i) {
    const int next = EnterFolder(fd, parts[i], true);
    const int error = errno;
    close(fd);
    if (next < 0) return Failure(FolderWriteStep::kFolder, error, i);
    fd = next;
  }
  close(fd);
  return {true, FolderWriteStep::kDone, 0, parts.size()};
}

FolderWriteResult OutputFolder::WriteFile(const std::vector<std::string>& parts,
                                          const uint8_t* bytes, size_t size,
                                          bool replace) {
  if (rootFd < 0 || parts.empty()) {
    return Failure(FolderWriteStep::kFolder, rootFd < 0 ? EBADF : ENOENT, 0);
  }
  int folder = dup(rootFd);
  if (folder < 0) return Failure(FolderWriteStep::kFolder, errno, 0);
  const size_t last = parts.size() - 1;
  for (size_t i = 0; i < last; ++i) {
    const int next = EnterFolder(folder, parts[i], true);
    const int error = errno;
    close(folder);
    if (next < 0) return Failure(FolderWriteStep::kFolder, error, i);
    folder = next;
  }
  const std::string& name = parts[last];
  const auto fail = [&folder, last](FolderWriteStep step, int error) {
    close(folder);
    return Failure(step, error, last);
  };
  // An existing name is refused before anything is written; the name is
  // taken again, without replacing, at the end.
  struct stat info {};
  if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!replace) return fail(FolderWriteStep::kTarget, EEXIST);
    if (!S_ISREG(info.st_mode)) return fail(FolderWriteStep::kTarget, EINVAL);
  }

  int fd = -1;
  std::string temp;
  int error = CreateTemp(folder, name, fd, temp);
  if (error != 0) return fail(FolderWriteStep::kCreateTemp, error);
  const auto abandon = [&](FolderWriteStep step, int failed) {
    if (fd >= 0) close(fd);
    unlinkat(folder, temp.c_str(), 0);
    return fail(step, failed);
  };
  error = WriteAll(fd, bytes, size);
  if (error != 0) return abandon(FolderWriteStep::kWrite, error);
  error = SyncFile(fd);
  if (error != 0) return abandon(FolderWriteStep::kSync, error);
  const int closed = close(fd);
  fd = -1;
  if (closed != 0) return abandon(FolderWriteStep::kClose, errno);
  error = replace ? PublishReplacing(folder, temp, name)
                  : PublishNew(folder, temp, name);
  if (error != 0) {
    return abandon(error == EEXIST || error == EINVAL
                       ? FolderWriteStep::kTarget
                       : FolderWriteStep::kRename,
                   error);
  }
  error = fsync(folder) == 0 ? 0 : errno;
  if (error == EINVAL || error == ENOTSUP) error = 0;
  if (error != 0) return fail(FolderWriteStep::kSyncFolder, error);
  close(folder);
  return {true, FolderWriteStep::kDone, 0, parts.size()};
}

}  // namespace d88
