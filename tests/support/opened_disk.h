// An image built in a test, opened from memory and listed by the
// file-system layer.
#ifndef D88CUT_TESTS_SUPPORT_OPENED_DISK_H_
#define D88CUT_TESTS_SUPPORT_OPENED_DISK_H_

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "d88_filesystem.h"
#include "d88reader/d88_reader.h"

namespace d88 {

class OpenedDisk {
 public:
  explicit OpenedDisk(std::vector<uint8_t> bytes)
      : image(std::move(bytes)), reader(std::make_unique<D88Reader>()) {
    reader->OpenMemory(image.data(), image.size());
    reader->SelectImage(0);
    disk = std::make_unique<DiskFileSystem>(*reader);
  }

  DiskFileSystem& Disk() { return *disk; }
  const std::vector<DiskFile>& Files() const { return disk->Files(); }
  std::string Kind() const { return FileSystemKindWord(disk->Kind()); }

  // The index of the file listed as `name`; -1 when there is none.
  int Find(std::string_view name) const {
    for (size_t i = 0; i < disk->Files().size(); ++i) {
      if (disk->Files()[i].name == name) return static_cast<int>(i);
    }
    return -1;
  }

  std::vector<uint8_t> Read(int index, FileDamage* damage = nullptr) {
    std::vector<uint8_t> bytes;
    const FileDamage got = disk->ReadFile(static_cast<size_t>(index), bytes);
    if (damage != nullptr) *damage = got;
    return bytes;
  }

 private:
  std::vector<uint8_t> image;
  std::unique_ptr<D88Reader> reader;
  std::unique_ptr<DiskFileSystem> disk;
};

}  // namespace d88

#endif  // D88CUT_TESTS_SUPPORT_OPENED_DISK_H_
