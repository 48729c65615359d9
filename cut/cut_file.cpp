#include "cut_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "output_target.h"
#include "temp_name.h"

namespace d88 {

uint8_t cutBuffer[kCutBufferSize];
std::FILE* outFile = nullptr;

namespace {

// Set by a cut whose output file could not be written.
bool writeFailed = false;

void ReportWriteError(const char* name, int error) {
  std::fprintf(stderr, "cannot write %s: %s\n", name,
               std::strerror(error != 0 ? error : EIO));
  writeFailed = true;
}

// ".", the name, "." and six letters.
constexpr size_t kTempSuffix = 8;

// The target and its temporary file. Static: a path is 4 KiB.
OutputTarget target;
char tempPath[kOutputPathSize + kMaxNameInTemp];

// Creates a file that did not exist, beside `path` and named after it:
// ".NAME.XXXXXX" for the file NAME. The exclusive create makes a taken name
// harmless, another is tried; the letters need only make that unlikely.
// Sets `outFile` and `tempPath`. 0, or an errno value.
int CreateTemp(const char* path, bool replaces) {
  static uint64_t counter = 0;
  // Where the stack lies differs from one process to the next.
  const uint64_t seed =
      TempNameSeed() ^ reinterpret_cast<uintptr_t>(&path) ^ (++counter << 56);
  const size_t folder = FolderLength(path);
  const size_t nameLength = std::strlen(path + folder);
  const size_t kept = nameLength < kMaxNameInTemp ? nameLength : kMaxNameInTemp;
  if (folder + kept + kTempSuffix >= sizeof tempPath) {
    return ENAMETOOLONG;
  }
  std::memcpy(tempPath, path, folder);
  char* name = tempPath + folder;
  *name++ = '.';
  std::memcpy(name, path + folder, kept);
  name += kept;
  *name++ = '.';
  name[6] = '\0';
  return CreateUnderTempName(seed, kTempLetters, name, 6, [replaces] {
    outFile = CreateNewFile(tempPath, replaces);
    return outFile != nullptr ? 0 : errno;
  });
}

// Writes `size` bytes to `outFile` and closes it. 0, or the errno value of
// the first step that failed.
int WriteAndClose(const uint8_t* bytes, size_t size) {
  errno = 0;
  const bool written = std::fwrite(bytes, 1, size, outFile) == size;
  const int writeError = errno;
  // A buffered write may only fail when the close flushes it.
  errno = 0;
  const bool closed = std::fclose(outFile) == 0;
  const int closeError = errno;
  outFile = nullptr;
  if (written && closed) return 0;
  const int error = !written ? writeError : closeError;
  return error != 0 ? error : EIO;
}

// Writes the file `name` where it is, as a plain fopen would.
int WriteInPlace(const char* name, const uint8_t* bytes, size_t size) {
  outFile = std::fopen(name, "wb");
  return outFile == nullptr ? errno : WriteAndClose(bytes, size);
}

// Gives the file `name` these `size` bytes. A regular file, or a new one,
// is written whole to a temporary file beside it, which only then is
// renamed over it: a failure (a full disk, a file size limit) leaves the
// old file as it was and no temporary file. The replacement keeps the old
// file's mode, and its owner and group where this process may give them.
// 0, or an errno value.
int WriteOutputFile(const char* name, const uint8_t* bytes, size_t size) {
  int error = FindOutputTarget(name, target);
  if (error != 0) return error;
  if (target.exists && !target.regular) {
    // A device or a pipe has no contents a failure could destroy, and
    // cannot be renamed over; a folder fails to open, as before.
    return WriteInPlace(name, bytes, size);
  }
  // A file that cannot be written is not replaced either.
  if (target.exists) {
    error = CheckTargetWritable(target);
    if (error != 0) return error;
  }
  // A file with other names (hard links) is written where it is, so that
  // every name holds the new bytes, as before: a new file would split them.
  if (target.exists && target.links > 1) {
    return WriteInPlace(target.path, bytes, size);
  }
  error = CreateTemp(target.path, target.exists);
  if ((error == EACCES || error == EROFS || error == EPERM) && target.exists) {
    // The folder takes no new file, but the file itself may be written:
    // written in place, as before, since nothing else can give it the bytes.
    return WriteInPlace(target.path, bytes, size);
  }
  if (error != 0) return error;
  // The bytes are all in memory: one write, and no buffer to set up.
  std::setvbuf(outFile, nullptr, _IONBF, 0);
  if (target.exists) {
    error = KeepTargetAttributes(outFile, target);
    if (error != 0) {
      std::fclose(outFile);
      outFile = nullptr;
      std::remove(tempPath);
      return error;
    }
  }
  error = WriteAndClose(bytes, size);
  if (error == 0) error = RenameOver(tempPath, target.path);
  if (error != 0) std::remove(tempPath);
  return error;
}

}  // namespace

bool CutFile(D88Reader& reader, const char* name, int32_t track, int32_t c,
             int32_t h, int32_t r, int32_t n, int32_t skip, int32_t length) {
  if (skip < 0 || length < 0 || length > kCutBufferSize - skip) {
    return false;
  }
  // A run that stops part way leaves the rest of its range as it was; clear
  // it so that an earlier cut's data never ends up in this file.
  const int32_t wanted = skip + length;
  std::memset(cutBuffer, 0, static_cast<size_t>(wanted));
  if (!CutWritesFile(
          reader.ReadSectors(track, c, h, r, n, cutBuffer, wanted))) {
    return false;
  }
  std::printf("cutting ... %s\n", name);
  // The announcement comes before any error about this file.
  std::fflush(stdout);

  const int error =
      WriteOutputFile(name, cutBuffer + skip, static_cast<size_t>(length));
  if (error != 0) {
    ReportWriteError(name, error);
    return false;
  }
  return true;
}

bool RunCutStep(D88Reader& reader) {
  reader.SelectImage(kCutImage);
  reader.SetSectorRange(kCutFirstSector, kCutLastSector);
  writeFailed = false;
  for (const CutEntry& cut : kCutTable) {
    CutFile(reader, cut.name, cut.track, cut.c, cut.h, cut.r, cut.n, cut.skip,
            cut.length);
  }
  return !writeFailed;
}

}  // namespace d88
