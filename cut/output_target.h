// What the cut step needs of the system to replace an output file without
// ever destroying it: where the file really is, whether it may be written,
// its permission bits, and a rename over it. The one place with code for
// one system or another; everything else the cut does is standard C.
#ifndef D88CUT_CUT_OUTPUT_TARGET_H_
#define D88CUT_CUT_OUTPUT_TARGET_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace d88 {

// The longest path the cut step handles, with its terminating zero.
inline constexpr int kOutputPathSize = 4096;

struct OutputTarget {
  // The file to replace: the output name itself or, when that is a symbolic
  // link, the file its chain of links leads to (which need not exist yet).
  char path[kOutputPathSize];
  // Whether `path` names something, and whether that is a regular file.
  bool exists;
  bool regular;
  // Its permission bits, when it exists (POSIX).
  unsigned mode;
  // Its names (hard links) and its owner and group, when it exists (POSIX;
  // one name and -1 elsewhere).
  unsigned links;
  long long owner;
  long long group;
};

// The length of the folder part of `path`, its last separator included; 0
// for a bare name.
size_t FolderLength(const char* path);

// Finds the file `name` stands for. 0, or an errno value.
int FindOutputTarget(const char* name, OutputTarget& target);

// 0 when an existing target may be written, as opening it for writing would
// need; otherwise the errno value that opening would give (EACCES, EROFS).
int CheckTargetWritable(const OutputTarget& target);

// Gives the open file `temp`, which is to replace the existing target, the
// target's permission bits, and its owner and group where this process may
// give them, so that replacing a file keeps them. 0, or an errno value.
int KeepTargetAttributes(std::FILE* temp, const OutputTarget& target);

// Renames `temp` over `target` in one step, replacing the file there.
// 0, or an errno value.
int RenameOver(const char* temp, const char* target);

// Something that differs from one call and one process to the next, to
// start the temporary files' names from; no system call where the clock
// needs none.
uint64_t TempNameSeed();

// Creates the file `path`, which must not exist yet, for binary writing:
// null with errno EEXIST when it does. A file that is to replace another
// starts readable by its owner alone (POSIX), until it is given the other's
// bits; any other gets the usual ones (0666 less the umask on POSIX).
std::FILE* CreateNewFile(const char* path, bool replaces);

// POSIX: a write past the file size limit fails with EFBIG, as any failed
// write does, instead of ending the process with SIGXFSZ.
void IgnoreFileSizeSignal();

}  // namespace d88

#endif  // D88CUT_CUT_OUTPUT_TARGET_H_
