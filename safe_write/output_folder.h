// OutputFolder: writes new files into one folder and the folders below it,
// never anywhere else, each file whole or not at all.
//
//   OutputFolder folder;
//   int error = folder.Open("out");
//   const FolderWriteResult result =
//       folder.WriteFile({"DIR", "NAME.TXT"}, bytes, size, false);
//
// The caller hands each path as its parts, every part one plain name (no
// '/', no "." or ".."; the caller makes names safe first), and this never
// resolves a part through a symbolic link:
// - The folder given to Open is the caller's choice and may be a link.
// - Below it, a part that is a symbolic link (Windows: any reparse point,
//   a junction included) is refused, whoever made it and wherever it
//   leads, with ELOOP; a part that is no folder, with ENOTDIR. POSIX walks
//   down with openat(O_NOFOLLOW) from the folder's descriptor, so a link
//   swapped in meanwhile cannot redirect a write; Windows looks at each
//   part just before the write, which leaves that moment open.
// - The file itself goes to a temporary file ".NAME.XXXXXX" in its folder,
//   created exclusively, written, synced and closed, and then takes its
//   name in one step. Without `replace`, it takes the name only if the name
//   is free (POSIX: a hard link, which fails on an existing name, or a
//   rename that refuses to replace; Windows: a move without replacing):
//   an existing file, link or anything else fails with EEXIST and is left
//   alone, even one that appears while the file is written. With `replace`,
//   an existing regular file is replaced by the rename; a symbolic link,
//   a folder or anything else there fails with EINVAL and is left alone
//   (nothing is ever written through a link).
// After any failure the temporary file is removed.
#ifndef D88CUT_SAFE_WRITE_OUTPUT_FOLDER_H_
#define D88CUT_SAFE_WRITE_OUTPUT_FOLDER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace d88 {

enum class FolderWriteStep {
  kDone,
  kFolder,  // Making or entering a folder on the way: error names why.
  kTarget,  // The name is taken (EEXIST) or is no regular file (EINVAL).
  kCreateTemp,
  kWrite,
  kSync,
  kClose,
  kRename,  // Giving the file its name.
  // The file has its name and its contents; whether the name is on the
  // disk yet is not known (POSIX: syncing the folder failed).
  kSyncFolder,
};

struct FolderWriteResult {
  bool ok = true;
  FolderWriteStep step = FolderWriteStep::kDone;
  // An errno value when !ok (Windows codes mapped as the C library does).
  int error = 0;
  // How many parts of the path exist as they should: for kFolder, the
  // part that failed is parts[partsDone].
  size_t partsDone = 0;
};

class OutputFolder {
 public:
  OutputFolder() = default;
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;
  ~OutputFolder();

  // Opens the folder at `path` (UTF-8 on Windows), making it first if it
  // does not exist (its parent must). 0, or an errno value.
  int Open(const char* path);

  // Makes the folders `parts` names, one inside the other, where they are
  // not there yet.
  FolderWriteResult MakeFolders(const std::vector<std::string>& parts);

  // Writes the `size` bytes at `bytes` as the file `parts` names: all but
  // the last part are folders (made where missing), the last the file.
  FolderWriteResult WriteFile(const std::vector<std::string>& parts,
                              const uint8_t* bytes, size_t size, bool replace);

 private:
#ifdef _WIN32
  std::wstring root;
#else
  int rootFd = -1;
#endif
};

}  // namespace d88

#endif  // D88CUT_SAFE_WRITE_OUTPUT_FOLDER_H_
