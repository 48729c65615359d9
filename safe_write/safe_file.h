// ReplaceFileContents: gives a file whole new contents without ever leaving
// it half written.
//
//   const SafeWriteResult result = ReplaceFileContents(path, bytes, size);
//   if (!result.ok) {
//     std::fprintf(stderr, "d88put: cannot write %s: %s\n", path,
//                  SafeWriteReason(result));
//   }
//
// The new bytes go to a fresh temporary file in the target's own folder,
// named ".NAME.XXXXXX" (or ".NAME.XXXXXXXX" on Windows) after the target
// NAME, created exclusively. It is written in full, flushed to the disk and
// closed, each step checked, and only then renamed over the target in one
// step of the file system. Whatever happens, a crash, a full disk or a kill
// included, the path names either the old file or the new one, whole.
// After any failure the function sees, the temporary file is removed and
// the target is untouched; a process killed on the way may leave the
// temporary file behind, never a damaged target.
//
// The target:
// - A symbolic link is followed, through a chain of links, relative or
//   absolute: the file it finally names is replaced, the temporary file goes
//   beside that file (a rename cannot cross file systems), and the link
//   stays a link. A path, or a link, naming nothing yet creates that file.
// - An existing target must be a regular file: a folder fails with EISDIR,
//   anything else (a device, a pipe) with EINVAL, before anything is made.
// - The new file is a new file: it keeps the old one's permission bits
//   (mode & 07777) and, where the process may change them, its owner and
//   group (an owner that cannot be kept becomes the caller; no error).
//   Extended attributes and access control lists are not copied. Other hard
//   links to the old file stay with the old contents: they no longer name
//   the same file. A target that did not exist gets 0666 less the umask
//   (and the folder's default access list), as a plain create would.
// - POSIX: after the rename the folder is synced too, so that the new name
//   itself survives a crash.
// - Windows: paths are UTF-8 and are converted to UTF-16 for the system.
//   The rename returns once it is on the disk (MOVEFILE_WRITE_THROUGH). The
//   new file keeps the old one's hidden, system and archive attributes and
//   takes the permissions the folder passes on to new files. A read-only
//   target fails with EACCES, as the system would not replace it, unless
//   the caller asks for it to be replaced (ReadOnlyTarget::kReplace): its
//   read-only attribute is then cleared for the rename alone, the new file
//   has it when it takes the name, and a rename that fails gives it back
//   to the old file. A link that leads nowhere fails with ENOENT. The CALLER
//   MUST CLOSE ITS OWN HANDLES ON THE TARGET first (a FILE* or a reader
//   included): Windows does not replace a file that is open.
//
// No exceptions; allocation failure ends the program, as everywhere here.
#ifndef D88CUT_SAFE_WRITE_SAFE_FILE_H_
#define D88CUT_SAFE_WRITE_SAFE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "file_identity.h"

namespace d88 {

// The step that failed, in the order they are taken.
enum class SafeWriteStep {
  kDone,            // Nothing failed.
  kResolve,         // Following links, or looking at the existing target.
  kCreateTemp,      // Creating the temporary file beside the target.
  kKeepAttributes,  // Giving it the target's permission bits.
  kWrite,
  kSync,  // Flushing it to the disk.
  kClose,
  kRename,  // Renaming it over the target.
  // The target is not the file the caller expected (see below): another
  // program changed or replaced it. Nothing was renamed; the target holds
  // what that program made of it.
  kTargetChanged,
  // POSIX only: syncing the folder after the rename. The target ALREADY
  // HOLDS THE NEW CONTENTS then, and the old ones are gone; only whether the
  // new name is on the disk yet is unknown (a crash soon after may bring the
  // old file back). A caller should not claim the old file is intact.
  kSyncFolder,
};

struct SafeWriteResult {
  bool ok;
  SafeWriteStep step;
  // An errno value (ENOSPC, EACCES, ...) when !ok, 0 otherwise. On Windows
  // the system's error code is mapped to the errno the C library gives for
  // the same code, so messages read the same on every system.
  int error;
};

// Replaces the contents of the file at `path` (UTF-8 on Windows) with the
// `size` bytes at `bytes` (which may be null when `size` is 0), as described
// above.
//
// With `expected`, the target must still be that file, unchanged: a caller
// that read the file, changed its bytes and writes them back passes the
// identity it read it with (ReadRegularFile), so that a change another
// program made meanwhile is not silently lost. The target is compared
// before anything is made and again at the last moment, after the new file
// is written, synced and closed, right before the rename; if it differs
// (or is gone), the temporary file is removed, the target is left as the
// other program made it, and the step is kTargetChanged (error ECANCELED).
// A change in the instant between that last look and the rename cannot be
// seen: the file systems offer no rename that is conditional on the
// target.
//
// `readOnly` says what becomes of a target the user made read-only. POSIX
// replaces it either way (the rename needs only the folder, and the new
// file keeps the old bits); on Windows kRefuse fails with EACCES before
// anything is made, and kReplace replaces it, read-only still.
enum class ReadOnlyTarget { kRefuse, kReplace };
SafeWriteResult ReplaceFileContents(
    const char* path, const uint8_t* bytes, size_t size,
    const FileIdentity* expected = nullptr,
    ReadOnlyTarget readOnly = ReadOnlyTarget::kRefuse);

// What replacing the file at `path` would go against, looked at before
// anything is made, so that a caller can refuse, or warn, while nothing has
// happened yet. Links are followed as ReplaceFileContents follows them.
struct ReplaceTargetFacts {
  // Why the target could not be looked at (as ReplaceFileContents would
  // fail at kResolve); 0 otherwise, and then the rest is known.
  int error = 0;
  bool exists = false;
  // This user may not write to the file itself. POSIX: no write permission
  // for the effective user (root has it), or a read-only file system;
  // ReplaceFileContents replaces such a file all the same, as a rename
  // needs only the folder, and the new file keeps the old bits. Windows:
  // the read-only attribute, which makes ReplaceFileContents fail (EACCES)
  // unless it is asked to replace the file all the same.
  bool readOnly = false;
  // No new file can be made in the folder the temporary file goes to: no
  // write or search permission there for this user, or a read-only file
  // system. POSIX only: Windows' access lists are not read ahead, so this
  // stays false there and a refusal shows as the create's EACCES.
  bool folderReadOnly = false;
  // That folder, as the path (or the last link followed) names it, without
  // a final separator; empty for the current folder.
  std::string folder;
};
ReplaceTargetFacts LookAtReplaceTarget(const char* path);

// For tests: a function called, when set, with the target's path just
// before ReplaceFileContents looks at an expected target the last time, so
// that a test can change the file at that very moment. nullptr unsets it.
using SafeWriteTestHook = void (*)(const char* target);
void SetSafeWriteTestHook(SafeWriteTestHook hook);

// The failure in the system's words (strerror), e.g. "No space left on
// device", for "d88put: cannot write disk.d88: No space left on device".
// Empty for a result that is ok. Valid until the next call of this or of
// strerror.
inline const char* SafeWriteReason(const SafeWriteResult& result) {
  return result.ok ? "" : std::strerror(result.error);
}

}  // namespace d88

#endif  // D88CUT_SAFE_WRITE_SAFE_FILE_H_
