// ReplaceFileContents on POSIX systems: an exclusively created temporary
// file, write, fsync, close, rename over the target, fsync of the folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "follow_links.h"
#include "safe_file.h"
#include "temp_name.h"

namespace d88 {

namespace {

// The most bytes handed to one write: some systems refuse more than INT_MAX.
constexpr size_t kMaxWrite = size_t{1} << 30;

// The folder part of `path` with its final slash; empty for a bare name.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows `path` through symbolic links until it names something that is
// not a link, or nothing. `exists` tells which; `info` describes it then.
int ResolveTarget(std::string& path, struct stat& info, bool& exists) {
  exists = false;
  char followed[kFollowedPathSize];
  if (path.size() >= sizeof followed) return ENAMETOOLONG;
  std::memcpy(followed, path.c_str(), path.size() + 1);
  const int error = FollowLinks(followed, info, exists);
  path = followed;
  if (error != 0 || !exists) return error;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  return S_ISREG(info.st_mode) ? 0 : EINVAL;
}

// Creates a file that did not exist, beside `path` and named after it,
// open for writing. `fd` and `tempPath` receive it.
int CreateTemp(const std::string& path, mode_t mode, int& fd,
               std::string& tempPath) {
  // Calls close together in time still start from different names.
  thread_local uint64_t counter = 0;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const uint64_t seed = static_cast<uint64_t>(getpid()) << 32 ^
                        static_cast<uint64_t>(now.tv_nsec) ^
                        static_cast<uint64_t>(now.tv_sec) << 20 ^ ++counter;
  const std::string folder = FolderOf(path);
  const std::string stem =
      folder + "." + path.substr(folder.size(), kMaxNameInTemp) + ".";
  tempPath = stem + "XXXXXX";
  return CreateUnderTempName(
      seed, kTempLetters, tempPath.data() + stem.size(), 6, [&] {
        fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  mode);
        return fd >= 0 ? 0 : errno;
      });
}

// Gives the file open as `fd` the owner, group and permission bits of the
// file `old` describes.
int KeepAttributes(int fd, const struct stat& old) {
  struct stat now {};
  if (fstat(fd, &now) != 0) return errno;
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
    // Only a privileged process may give a file away; a member of the old
    // group may still keep that. Otherwise the caller owns the new file.
    if (fchown(fd, old.st_uid, old.st_gid) != 0 &&
        fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      // Neither: no error, the caller owns the new file.
    }
  }
  // After the owner: changing the owner clears the set-user-ID bit.
  return fchmod(fd, old.st_mode & 07777) == 0 ? 0 : errno;
}

int WriteAll(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    const ssize_t wrote = write(fd, bytes, size < kMaxWrite ? size : kMaxWrite);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Only a request for no bytes writes none.
    if (wrote == 0) return EIO;
    bytes += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return 0;
}

int SyncFile(int fd) {
#ifdef F_FULLFSYNC
  // On macOS fsync stops at the drive's cache; this asks the drive too.
  if (fcntl(fd, F_FULLFSYNC) == 0) return 0;
#endif
  return fsync(fd) == 0 ? 0 : errno;
}

// Makes the rename itself lasting: the folder holds the new name.
int SyncFolder(const std::string& path) {
  const std::string folder = FolderOf(path);
  const int fd = open(folder.empty() ? "." : folder.c_str(),
                      O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder one may write to but not read cannot be opened to be synced,
  // and some file systems cannot sync a folder: nothing more can be done.
  if (fd < 0) return errno == EACCES ? 0 : errno;
  int error = fsync(fd) == 0 ? 0 : errno;
  if (error == EINVAL || error == ENOTSUP) error = 0;
  // Nothing was written through this descriptor: closing it cannot fail in
  // a way that matters.
  close(fd);
  return error;
}

SafeWriteResult Failure(SafeWriteStep step, int error) {
  return {false, step, error};
}

SafeWriteTestHook testHook = nullptr;

// True when `path` is still the file `expected` describes.
bool StillExpected(const std::string& path, const FileIdentity& expected) {
  return SameFile(IdentityOf(path.c_str()), expected);
}

}  // namespace

void SetSafeWriteTestHook(SafeWriteTestHook hook) { testHook = hook; }

ReplaceTargetFacts LookAtReplaceTarget(const char* path) {
  ReplaceTargetFacts facts;
  if (path == nullptr || *path == '\0') {
    facts.error = ENOENT;
    return facts;
  }
  std::string target = path;
  struct stat info {};
  facts.error = ResolveTarget(target, info, facts.exists);
  if (facts.error != 0) return facts;
  // The effective user decides, as it does for the open and the rename; a
  // failure for any other reason (a name too long, say) is left for the
  // write to report.
  const auto denied = [](const char* name, int mode) {
    return faccessat(AT_FDCWD, name, mode, AT_EACCESS) != 0 &&
           (errno == EACCES || errno == EROFS);
  };
  facts.readOnly = facts.exists && denied(target.c_str(), W_OK);
  facts.folder = FolderOf(target);
  facts.folderReadOnly =
      denied(facts.folder.empty() ? "." : facts.folder.c_str(), W_OK | X_OK);
  // "dir/" names the folder as "dir"; "/" stays itself.
  if (facts.folder.size() > 1) facts.folder.pop_back();
  return facts;
}

SafeWriteResult ReplaceFileContents(const char* path, const uint8_t* bytes,
                                    size_t size, const FileIdentity* expected,
                                    ReadOnlyTarget /*readOnly*/) {
  if (path == nullptr || *path == '\0') {
    return Failure(SafeWriteStep::kResolve, ENOENT);
  }
  std::string target = path;
  struct stat old {};
  bool exists = false;
  int error = ResolveTarget(target, old, exists);
  if (error != 0) return Failure(SafeWriteStep::kResolve, error);
  if (expected != nullptr && !StillExpected(target, *expected)) {
    return Failure(SafeWriteStep::kTargetChanged, ECANCELED);
  }

  // The temporary file starts private when it will get the old file's bits,
  // and with the usual bits for a new file, which the umask then trims.
  int fd = -1;
  std::string temp;
  error = CreateTemp(target, exists ? 0600 : 0666, fd, temp);
  if (error != 0) return Failure(SafeWriteStep::kCreateTemp, error);

  // From here on a failure removes the temporary file; `failed` is taken
  // before the clean-up can change errno.
  const auto abandon = [&fd, &temp](SafeWriteStep step, int failed) {
    if (fd >= 0) close(fd);
    unlink(temp.c_str());
    return Failure(step, failed);
  };
  if (exists) {
    error = KeepAttributes(fd, old);
    if (error != 0) return abandon(SafeWriteStep::kKeepAttributes, error);
  }
  error = WriteAll(fd, bytes, size);
  if (error != 0) return abandon(SafeWriteStep::kWrite, error);
  error = SyncFile(fd);
  if (error != 0) return abandon(SafeWriteStep::kSync, error);
  // A failing close may report a write that failed late (on NFS, say). The
  // descriptor is gone either way, so it is not closed again.
  const int closed = close(fd);
  fd = -1;
  if (closed != 0) return abandon(SafeWriteStep::kClose, errno);
  // The last look at the target: writing and syncing a large file takes a
  // while, in which another program may have saved into it.
  if (expected != nullptr) {
    if (testHook != nullptr) testHook(target.c_str());
    if (!StillExpected(target, *expected)) {
      return abandon(SafeWriteStep::kTargetChanged, ECANCELED);
    }
  }
  if (rename(temp.c_str(), target.c_str()) != 0) {
    return abandon(SafeWriteStep::kRename, errno);
  }
  error = SyncFolder(target);
  if (error != 0) return Failure(SafeWriteStep::kSyncFolder, error);
  return {true, SafeWriteStep::kDone, 0};
}

}  // namespace d88
