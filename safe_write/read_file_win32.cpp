// ReadRegularFile and IdentityOf on Windows: only a disk file is read
// (GetFileType); a device name (CON, NUL, \\.\pipe\...) opens like a file
// but is refused before anything is read.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "read_file.h"
#include "win32_errno.h"

namespace d88 {

namespace {

// The most bytes asked of one ReadFile.
constexpr DWORD kMaxRead = DWORD{1} << 30;

// Converts UTF-8 `text` to UTF-16 and returns false on invalid UTF-8. With length -1 the count
// includes the terminating null, which pop_back then drops, so an empty `text` gives length 1 and
// an empty `wide`.
bool Widen(const char* text, std::wstring& wide) {
  const int length =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
  if (length <= 0) return false;
  wide.assign(static_cast<size_t>(length), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide.data(),
                          length) != length) {
    return false;
  }
  wide.pop_back();
  return true;
}

// Opens `path` for reading, letting others read, write and rename it
// meanwhile, as the C library's fopen does.
HANDLE OpenForReading(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Returns a default identity (known false) when the handle's information cannot be read.
FileIdentity IdentityOfHandle(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(file, &info) == 0) return {};
  FileIdentity identity;
  identity.known = true;
  identity.device = info.dwVolumeSerialNumber;
  identity.file =
      uint64_t{info.nFileIndexHigh} << 32 | uint64_t{info.nFileIndexLow};
  identity.size = static_cast<int64_t>(uint64_t{info.nFileSizeHigh} << 32 |
                                       uint64_t{info.nFileSizeLow});
  identity.links = info.nNumberOfLinks;
  const uint64_t written = uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32 |
                           uint64_t{info.ftLastWriteTime.dwLowDateTime};
  // The last-write time is a FILETIME count of 100 ns ticks, so 123456789 ticks gives 12 seconds
  // and 3456789 * 100 = 345678900 nanoseconds.
  identity.modifiedSeconds = static_cast<int64_t>(written / 10000000);
  identity.modifiedNanoseconds = static_cast<int64_t>(written % 10000000) * 100;
  return identity;
}

}  // namespace

// FILE_FLAG_BACKUP_SEMANTICS lets this open a folder as well as a file.
FileIdentity IdentityOf(const char* path) {
  std::wstring wide;
  if (path == nullptr || !Widen(path, wide)) return {};
  // No access asked: only the file's information is read.
  const HANDLE file = CreateFileW(
      wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  const FileIdentity identity = IdentityOfHandle(file);
  CloseHandle(file);
  return identity;
}

// Returns 0 or an errno value. When the file holds more than `limit` bytes, reading stops with
// `bytes` holding limit + 1 bytes and `size` above `limit`, so the caller can tell the file was
// too large.
int ReadRegularFile(const char* path, int64_t limit,
                    std::vector<uint8_t>& bytes, int64_t& size,
                    FileIdentity* identity) {
  bytes.clear();
  size = 0;
  std::wstring wide;
  if (path == nullptr || !Widen(path, wide)) return EINVAL;
  // Checking attributes first lets a folder be reported as EISDIR before any open is tried.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return EISDIR;
  }
  const HANDLE file = OpenForReading(wide);
  if (file == INVALID_HANDLE_VALUE) return ErrnoOf(GetLastError());
  const DWORD type = GetFileType(file);
  if (type != FILE_TYPE_DISK) {
    CloseHandle(file);
    // A pipe gives ESPIPE, and any other non-disk type (character device, unknown) gives ENODEV.
    return type == FILE_TYPE_PIPE ? ESPIPE : ENODEV;
  }
  const FileIdentity before = IdentityOfHandle(file);
  if (identity != nullptr) *identity = before;
  // An unknown size starts the buffer at 1 byte and lets the doubling below grow it.
  const int64_t told = before.known ? before.size : 0;
  // The extra byte shows growth or the end of the file. For told 100 and limit 1000 the buffer is
  // 101 bytes: a read returning 0 at 100 bytes ends with size 100. For limit 50 it is 51 bytes,
  // and once 51 bytes are read, size becomes 100.
  bytes.resize(static_cast<size_t>(std::min(told, limit) + 1));
  size_t have = 0;
  int error = 0;
  for (;;) {
    if (have == bytes.size()) {
      if (static_cast<int64_t>(have) > limit) {
        size = std::max<int64_t>(told, static_cast<int64_t>(have));
        break;
      }
      // Doubling is capped at limit + 1, so at most one byte past `limit` is ever read.
      bytes.resize(std::min<size_t>(have * 2, static_cast<size_t>(limit) + 1));
    }
    const size_t room = bytes.size() - have;
    DWORD got = 0;
    if (ReadFile(file, bytes.data() + have,
                 room < kMaxRead ? static_cast<DWORD>(room) : kMaxRead, &got,
                 nullptr) == 0) {
      error = ErrnoOf(GetLastError());
      break;
    }
    if (got == 0) {
      size = static_cast<int64_t>(have);
      break;
    }
    have += got;
  }
  CloseHandle(file);
  bytes.resize(have);
  // On a read error `size` stays 0 and no partial bytes are returned.
  if (error != 0) bytes.clear();
  return error;
}

}  // namespace d88
