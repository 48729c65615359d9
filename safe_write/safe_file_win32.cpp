// ReplaceFileContents on Windows: an exclusively created temporary file,
// WriteFile, FlushFileBuffers, CloseHandle, then MoveFileExW over the target
// with MOVEFILE_WRITE_THROUGH, which returns once the rename is on the disk.
//
// ReplaceFileW is not used: without a backup file, its documented failure
// ERROR_UNABLE_TO_MOVE_REPLACEMENT leaves the target deleted and the new
// contents under the temporary name, the one outcome this must not have.
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "safe_file.h"
#include "temp_name.h"
#include "win32_errno.h"

namespace d88 {

namespace {

// The most bytes handed to one WriteFile.
constexpr DWORD kMaxWrite = DWORD{1} << 30;
// A virus scanner or an indexer may hold the new file open for a moment
// after it is closed, which makes the rename fail; it is tried again after
// 40, 80, 160 and 320 ms.
constexpr int kRenameTries = 5;
// The attributes a replaced file keeps.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// `text` (UTF-8) as UTF-16; false when it is not valid UTF-8.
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

// Where the file name starts in `path`, after its folder.
size_t NameStart(const std::wstring& path) {
  const size_t end = path.find_last_of(L"\\/:");
  return end == std::wstring::npos ? 0 : end + 1;
}

// Finds the file to replace: `path` itself, or the file a link at `path`
// finally names. `exists` tells whether there is one; `attributes` are its.
int ResolveTarget(std::wstring& path, DWORD& attributes, bool& exists) {
  attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    exists = false;
    return code == ERROR_FILE_NOT_FOUND ? 0 : ErrnoOf(code);
  }
  exists = true;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // A link: opened, it leads to the file, which tells its own full name.
    // (A link that leads nowhere fails here with ENOENT.)
    const HANDLE file = CreateFileW(
        path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return ErrnoOf(GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = 0;
    for (;;) {
      length = GetFinalPathNameByHandleW(file, final.data(),
                                         static_cast<DWORD>(final.size()),
                                         FILE_NAME_NORMALIZED);
      // Too small a buffer: the length it needs, its final null included.
      if (length < final.size()) break;
      final.resize(length);
    }
    const bool known =
        length != 0 && GetFileInformationByHandle(file, &info) != 0;
    const DWORD code = GetLastError();
    CloseHandle(file);
    if (!known) return ErrnoOf(code);
    final.resize(length);
    path = final;
    attributes = info.dwFileAttributes;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return EINVAL;
  return 0;
}

// Creates a file that did not exist, beside `path` and named after it, open
// for writing, with `attributes`. `file` and `tempPath` receive it.
int CreateTemp(const std::wstring& path, DWORD attributes, HANDLE& file,
               std::wstring& tempPath) {
  // Calls close together in time still start from different names.
  thread_local uint64_t counter = 0;
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  const uint64_t seed = static_cast<uint64_t>(GetCurrentProcessId()) << 32 ^
                        static_cast<uint64_t>(now.QuadPart) ^ ++counter;
  const size_t nameStart = NameStart(path);
  const std::wstring stem = path.substr(0, nameStart) + L"." +
                            path.substr(nameStart, kMaxNameInTemp) + L".";
  tempPath = stem + L"XXXXXXXX";
  // ErrnoOf says EEXIST for a name that is taken.
  return CreateUnderTempName(
      seed, kTempLettersOneCase, tempPath.data() + stem.size(), 8, [&] {
        file = CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_NEW, attributes, nullptr);
        return file != INVALID_HANDLE_VALUE ? 0 : ErrnoOf(GetLastError());
      });
}

int WriteAll(HANDLE file, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    const DWORD chunk = size < kMaxWrite ? static_cast<DWORD>(size) : kMaxWrite;
    DWORD wrote = 0;
    if (WriteFile(file, bytes, chunk, &wrote, nullptr) == 0) {
      return ErrnoOf(GetLastError());
    }
    if (wrote == 0) return EIO;
    bytes += wrote;
    size -= wrote;
  }
  return 0;
}

SafeWriteResult Failure(SafeWriteStep step, int error) {
  return {false, step, error};
}

SafeWriteTestHook testHook = nullptr;

// `wide` in UTF-8.
std::string Narrow(const std::wstring& wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr,
                                         0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, narrow.data(), length,
                      nullptr, nullptr);
  narrow.pop_back();
  return narrow;
}

// True when `path` is still the file `expected` describes: the same volume
// and file index, size and last-write time.
bool StillExpected(const std::string& path, const FileIdentity& expected) {
  return SameFile(IdentityOf(path.c_str()), expected);
}

}  // namespace

void SetSafeWriteTestHook(SafeWriteTestHook hook) { testHook = hook; }

ReplaceTargetFacts LookAtReplaceTarget(const char* path) {
  ReplaceTargetFacts facts;
  std::wstring target;
  if (path == nullptr || *path == '\0') {
    facts.error = ENOENT;
    return facts;
  }
  if (!Widen(path, target)) {
    facts.error = EINVAL;
    return facts;
  }
  DWORD attributes = 0;
  facts.error = ResolveTarget(target, attributes, facts.exists);
  if (facts.error != 0) return facts;
  facts.readOnly = facts.exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  // The folder without its final separator ("C:\dir"), unless it is a
  // drive's root ("C:\") or a drive's current folder ("C:").
  std::wstring folder = target.substr(0, NameStart(target));
  if (folder.size() > 1 && folder.back() != L':' &&
      folder[folder.size() - 2] != L':') {
    folder.pop_back();
  }
  facts.folder = Narrow(folder);
  return facts;
}

SafeWriteResult ReplaceFileContents(const char* path, const uint8_t* bytes,
                                    size_t size, const FileIdentity* expected,
                                    ReadOnlyTarget readOnly) {
  if (path == nullptr || *path == '\0') {
    return Failure(SafeWriteStep::kResolve, ENOENT);
  }
  std::wstring target;
  if (!Widen(path, target)) return Failure(SafeWriteStep::kResolve, EINVAL);
  DWORD attributes = 0;
  bool exists = false;
  int error = ResolveTarget(target, attributes, exists);
  if (error != 0) return Failure(SafeWriteStep::kResolve, error);
  // Windows itself refuses to replace a read-only file; asked to, the
  // attribute is cleared for the rename alone.
  const bool protectedTarget =
      exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (protectedTarget && readOnly != ReadOnlyTarget::kReplace) {
    return Failure(SafeWriteStep::kResolve, EACCES);
  }
  const std::string targetName = Narrow(target);
  if (expected != nullptr && !StillExpected(targetName, *expected)) {
    return Failure(SafeWriteStep::kTargetChanged, ECANCELED);
  }

  // The new file is made with the old one's attributes from the start; it
  // gets the folder's inherited permissions, as any new file there does.
  const DWORD kept = exists ? attributes & kKeptAttributes : 0;
  HANDLE file = INVALID_HANDLE_VALUE;
  std::wstring temp;
  error =
      CreateTemp(target, kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL, file, temp);
  if (error != 0) return Failure(SafeWriteStep::kCreateTemp, error);

  // From here on a failure removes the temporary file (which may have been
  // made read-only: that would keep it); `failed` is taken before the
  // clean-up can change the last error.
  const auto abandon = [&file, &temp](SafeWriteStep step, int failed) {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(temp.c_str());
    return Failure(step, failed);
  };
  error = WriteAll(file, bytes, size);
  if (error != 0) return abandon(SafeWriteStep::kWrite, error);
  if (FlushFileBuffers(file) == 0) {
    return abandon(SafeWriteStep::kSync, ErrnoOf(GetLastError()));
  }
  const BOOL closed = CloseHandle(file);
  file = INVALID_HANDLE_VALUE;
  if (closed == 0) {
    return abandon(SafeWriteStep::kClose, ErrnoOf(GetLastError()));
  }
  // The last look at the target: writing and flushing a large file takes a
  // while, in which another program may have saved into it.
  if (expected != nullptr) {
    if (testHook != nullptr) testHook(targetName.c_str());
    if (!StillExpected(targetName, *expected)) {
      return abandon(SafeWriteStep::kTargetChanged, ECANCELED);
    }
  }
  if (protectedTarget) {
    // The new file is read-only from the moment it takes the name (a
    // read-only file may still be renamed); the old one only stops being
    // read-only for the rename, and is so again if the rename fails.
    const DWORD writable = attributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
    if (SetFileAttributesW(temp.c_str(), kept | FILE_ATTRIBUTE_READONLY) == 0 ||
        SetFileAttributesW(target.c_str(),
                           writable != 0 ? writable : FILE_ATTRIBUTE_NORMAL) ==
            0) {
      return abandon(SafeWriteStep::kRename, ErrnoOf(GetLastError()));
    }
  }
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExW(temp.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
      break;
    }
    const DWORD code = GetLastError();
    if (attempt == kRenameTries ||
        (code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION)) {
      if (protectedTarget) SetFileAttributesW(target.c_str(), attributes);
      return abandon(SafeWriteStep::kRename, ErrnoOf(code));
    }
    Sleep(20u << attempt);
  }
  return {true, SafeWriteStep::kDone, 0};
}

}  // namespace d88
