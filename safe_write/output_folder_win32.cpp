// OutputFolder on Windows: paths are UTF-8, turned into UTF-16. Each part
// below the root is looked at just before a file is written into it, and a
// reparse point (a symbolic link or a junction) is refused. The file is
// made exclusively, written, flushed and closed, and moved to its name with
// MOVEFILE_WRITE_THROUGH, replacing only when asked.
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "output_folder.h"
#include "temp_name.h"
#include "win32_errno.h"

namespace d88 {

namespace {

// The most bytes handed to one WriteFile call, whose length is a DWORD. WriteAll writes a larger
// buffer in pieces of this size.
constexpr DWORD kMaxWrite = DWORD{1} << 30;
// A virus scanner may hold the new file open for a moment after it is
// closed; the move is tried again after 40, 80, 160 and 320 ms.
constexpr int kMoveTries = 5;

// Converts UTF-8 to UTF-16 in two passes: the first asks only for the length, and the second
// converts into a buffer of exactly that size. MB_ERR_INVALID_CHARS makes a malformed byte
// sequence fail, so a bad name is refused rather than altered.
bool Widen(const std::string& text, std::wstring& wide) {
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS,
                                         text.c_str(), -1, nullptr, 0);
  if (length <= 0) return false;
  wide.assign(static_cast<size_t>(length), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.c_str(), -1,
                          wide.data(), length) != length) {
    return false;
  }
  // The length counted the terminating zero, because the input length was -1. For example, "AB"
  // gives 3, the buffer holds L"AB\0", and this leaves L"AB".
  wide.pop_back();
  return true;
}

FolderWriteResult Failure(FolderWriteStep step, int error, size_t parts) {
  return {false, step, error, parts};
}

// Makes (where missing) and checks folder `path`: 0, ELOOP for a reparse
// point, ENOTDIR for anything else that is no folder.
int EnterFolder(const std::wstring& path) {
  // An existing name of any kind, folder or not, fails with ERROR_ALREADY_EXISTS. The attribute
  // checks below then tell what is there.
  if (CreateDirectoryW(path.c_str(), nullptr) == 0) {
    const DWORD code = GetLastError();
    if (code != ERROR_ALREADY_EXISTS) return ErrnoOf(code);
  }
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ErrnoOf(GetLastError());
  // Tested before the folder flag, because a junction carries both flags and must come out as
  // ELOOP.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return ELOOP;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return ENOTDIR;
  return 0;
}

// Walks down `parts` (all of them, or all but the last), making folders.
FolderWriteResult Walk(const std::wstring& root,
                       const std::vector<std::string>& parts, size_t count,
                       std::wstring& folder) {
  folder = root;
  for (size_t i = 0; i < count; ++i) {
    std::wstring part;
    if (!Widen(parts[i], part)) {
      return Failure(FolderWriteStep::kFolder, EINVAL, i);
    }
    // For example, with root C:\out and parts {"DIR","SUB"}, this checks C:\out\DIR and then
    // C:\out\DIR\SUB. A failure at SUB returns partsDone 1.
    folder += L"\\" + part;
    const int error = EnterFolder(folder);
    if (error != 0) return Failure(FolderWriteStep::kFolder, error, i);
  }
  return {true, FolderWriteStep::kDone, 0, count};
}

int CreateTemp(const std::wstring& folder, const std::wstring& name,
               HANDLE& file, std::wstring& temp) {
  thread_local uint64_t counter = 0;
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  const uint64_t seed = static_cast<uint64_t>(GetCurrentProcessId()) << 32 ^
                        static_cast<uint64_t>(now.QuadPart) ^ ++counter;
  const std::wstring stem =
      folder + L"\\." + name.substr(0, kMaxNameInTemp) + L".";
  // The name is the folder, a dot, at most kMaxNameInTemp characters of the name, a dot, and eight
  // placeholder characters. The eight characters are the span handed to CreateUnderTempName.
  temp = stem + L"XXXXXXXX";
  // ErrnoOf says EEXIST for a name that is taken.
  return CreateUnderTempName(
      seed, kTempLettersOneCase, temp.data() + stem.size(), 8, [&] {
        // CREATE_NEW fails on any existing name, which makes the create exclusive. Share mode 0
        // keeps other openers out while the file is written.
        file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        return file != INVALID_HANDLE_VALUE ? 0 : ErrnoOf(GetLastError());
      });
}

int WriteAll(HANDLE file, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    const DWORD chunk = size < kMaxWrite ? static_cast<DWORD>(size) : kMaxWrite;
    DWORD wrote = 0;
    if (::WriteFile(file, bytes, chunk, &wrote, nullptr) == 0) {
      return ErrnoOf(GetLastError());
    }
    // A success that wrote nothing would otherwise loop forever.
    if (wrote == 0) return EIO;
    bytes += wrote;
    size -= wrote;
  }
  return 0;
}

}  // namespace

OutputFolder::~OutputFolder() = default;

int OutputFolder::Open(const char* path) {
  // Cleared first, so that a failed Open leaves the object unopened, and later calls fail with
  // EBADF.
  root.clear();
  if (path == nullptr || *path == '\0') return ENOENT;
  std::wstring wide;
  if (!Widen(path, wide)) return EINVAL;
  if (CreateDirectoryW(wide.c_str(), nullptr) == 0 &&
      GetLastError() != ERROR_ALREADY_EXISTS) {
    return ErrnoOf(GetLastError());
  }
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ErrnoOf(GetLastError());
  // Only being a folder is checked here: the root itself may be a reparse point.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return ENOTDIR;
  // Trailing separators are stripped so that Walk appends exactly one backslash. For example,
  // "out\" becomes "out", and then "out\DIR". The size check keeps a lone "\".
  while (wide.size() > 1 && (wide.back() == L'\\' || wide.back() == L'/')) {
    wide.pop_back();
  }
  root = wide;
  return 0;
}

FolderWriteResult OutputFolder::MakeFolders(
    const std::vector<std::string>& parts) {
  if (root.empty()) return Failure(FolderWriteStep::kFolder, EBADF, 0);
  std::wstring folder;
  return Walk(root, parts, parts.size(), folder);
}

FolderWriteResult OutputFolder::WriteFile(const std::vector<std::string>& parts,
                                          const uint8_t* bytes, size_t size,
                                          bool replace) {
  if (root.empty() || parts.empty()) {
    return Failure(FolderWriteStep::kFolder, root.empty() ? EBADF : ENOENT, 0);
  }
  const size_t last = parts.size() - 1;
  std::wstring folder;
  const FolderWriteResult walked = Walk(root, parts, last, folder);
  if (!walked.ok) return walked;
  std::wstring name;
  if (!Widen(parts[last], name)) {
    return Failure(FolderWriteStep::kTarget, EINVAL, last);
  }
  const std::wstring target = folder + L"\\" + name;
  // INVALID_FILE_ATTRIBUTES counts as a free name. The move below checks again, without replacing
  // unless asked.
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (!replace) return Failure(FolderWriteStep::kTarget, EEXIST, last);
    if ((attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY |
                       FILE_ATTRIBUTE_DEVICE)) != 0) {
      return Failure(FolderWriteStep::kTarget, EINVAL, last);
    }
  }

  HANDLE file = INVALID_HANDLE_VALUE;
  std::wstring temp;
  int error = CreateTemp(folder, name, file, temp);
  if (error != 0) return Failure(FolderWriteStep::kCreateTemp, error, last);
  const auto abandon = [&](FolderWriteStep step, int failed) {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    DeleteFileW(temp.c_str());
    return Failure(step, failed, last);
  };
  error = WriteAll(file, bytes, size);
  if (error != 0) return abandon(FolderWriteStep::kWrite, error);
  if (FlushFileBuffers(file) == 0) {
    return abandon(FolderWriteStep::kSync, ErrnoOf(GetLastError()));
  }
  const BOOL closed = CloseHandle(file);
  file = INVALID_HANDLE_VALUE;
  if (closed == 0) {
    return abandon(FolderWriteStep::kClose, ErrnoOf(GetLastError()));
  }
  // MOVEFILE_WRITE_THROUGH makes the move return only once it is on the disk, so there is no
  // separate folder sync here.
  const DWORD flags =
      MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExW(temp.c_str(), target.c_str(), flags) != 0) break;
    const DWORD code = GetLastError();
    // A name taken since the check above is refused and left alone, and this is not retried.
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) {
      return abandon(FolderWriteStep::kTarget, EEXIST);
    }
    // Only the two codes a briefly held file gives are retried. Anything else, or still failing on
    // the last try, ends as kRename.
    if (attempt == kMoveTries ||
        (code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION)) {
      return abandon(FolderWriteStep::kRename, ErrnoOf(code));
    }
    Sleep(20u << attempt);
  }
  return {true, FolderWriteStep::kDone, 0, parts.size()};
}

}  // namespace d88
