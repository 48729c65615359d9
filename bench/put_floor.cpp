// The floor d88put is measured against: the least putting the files back
// in place needs. It reads the image in one go and the three files, copies
// each file into its run of sectors in memory, and replaces the image as
// d88put does, so that a crash leaves the old file or the new one: a
// temporary file beside it, written, flushed to the disk and closed, renamed
// over the image, and the folder flushed. It trusts the image and the files
// (no damage handling, no refusals, no checks beyond its own buffers), so no
// real tool can be faster on a sound image. POSIX only, like the benchmark.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cut_table.h"
#include "floor_image.h"

using namespace d88;  // NOLINT(google-build-using-namespace)

namespace {

uint8_t file[327680];

bool WriteAll(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    const ssize_t wrote = write(fd, bytes, size);
    if (wrote <= 0) return false;
    bytes += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  size_t size = 0;
  if (!LoadImage(argc == 2 ? argv[1] : nullptr, size)) return 1;
  for (const CutEntry& cut : kCutTable) {
    std::FILE* edited = std::fopen(cut.name, "rb");
    if (edited == nullptr) return 1;
    const size_t length = std::fread(file, 1, sizeof file, edited);
    std::fclose(edited);
    if (length != static_cast<size_t>(cut.length)) return 1;
    std::printf("putting ... %s\n", cut.name);
    const int32_t chunk = 128 << cut.n;
    RunPlace at = {cut.track, cut.c, cut.h, cut.r};
    for (int32_t total = 0; total < cut.length; total += chunk, at.Next()) {
      uint8_t* data = FindSector(size, at.track, at.c, at.h, at.r, cut.n);
      if (data == nullptr) return 1;
      std::memcpy(data, file + total, static_cast<size_t>(chunk));
    }
  }
  std::fflush(stdout);

  // The temporary file goes beside the image, so that the rename stays on
  // one file system.
  const char* target = argv[1];
  const char* slash = std::strrchr(target, '/');
  const int folderLength =
      slash == nullptr ? 0 : static_cast<int>(slash - target + 1);
  char folder[4096];
  char temp[4096];
  const int folderSize =
      std::snprintf(folder, sizeof folder, "%.*s", folderLength, target);
  const int tempSize = std::snprintf(temp, sizeof temp, "%.*s.put_floor.tmp",
                                     folderLength, target);
  if (folderSize < 0 || tempSize < 0 ||
      tempSize >= static_cast<int>(sizeof temp)) {
    return 1;
  }
  const int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return 1;
  if (!WriteAll(fd, image, size) || fsync(fd) != 0 || close(fd) != 0 ||
      rename(temp, target) != 0) {
    unlink(temp);
    return 1;
  }
  const int dir =
      open(folderLength == 0 ? "." : folder, O_RDONLY | O_DIRECTORY);
  if (dir < 0 || fsync(dir) != 0) return 1;
  close(dir);
  return 0;
}
