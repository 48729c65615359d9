// What tells one state of a file from another without reading it: which
// file it is, how long it is and when it was last written.
#ifndef D88CUT_SAFE_WRITE_FILE_IDENTITY_H_
#define D88CUT_SAFE_WRITE_FILE_IDENTITY_H_

#include <cstdint>

namespace d88 {

// POSIX: the device and inode, the size, and the modification and status
// change times with their nanoseconds where the system keeps them (a write
// changes both; a program that sets the modification time back cannot set
// the change time). Windows: the volume serial number and file index, the
// size and the last-write time (in 100 ns steps). Both: the link count.
struct FileIdentity {
  bool known = false;
  uint64_t device = 0;
  uint64_t file = 0;
  int64_t size = 0;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
  int64_t changedSeconds = 0;
  int64_t changedNanoseconds = 0;
  // The names the file has (hard links): a replaced file keeps only the
  // one it is replaced under. Not compared: only a fact about the file.
  uint64_t links = 0;
};

// True when both are known and every field agrees.
inline bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.device == b.device && a.file == b.file &&
         a.size == b.size && a.modifiedSeconds == b.modifiedSeconds &&
         a.modifiedNanoseconds == b.modifiedNanoseconds &&
         a.changedSeconds == b.changedSeconds &&
         a.changedNanoseconds == b.changedNanoseconds;
}

// True when both name the same file, whatever its contents.
inline bool SameFileObject(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.device == b.device && a.file == b.file;
}

// The identity of the file at `path` now (links followed); `known` is false
// when it cannot be told (no such file, say).
FileIdentity IdentityOf(const char* path);

}  // namespace d88

#endif  // D88CUT_SAFE_WRITE_FILE_IDENTITY_H_
