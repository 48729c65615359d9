// Reads the disk's own file system the way d88ls and d88get will, on two
// kinds of input:
// - shorter than an image header: a recipe. The image writer formats the
//   file system it names and stores the files it describes; that image
//   must list every file undamaged and read each back as stored. Then the
//   recipe's damage (table entries, directory bytes, sectors taken away or
//   cut short) is done to it, and the damaged image is read as below.
// - anything else: a D88 file, read as it is.
// On every image: nothing crashes or hangs, every file listed undamaged
// reads back exactly its listed size, a damaged one reads no more than
// that and says why, and names hold no control bytes. The image is opened
// in memory from a buffer of exactly its size, so AddressSanitizer sees
// any read outside it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "d88_filesystem.h"
#include "d88reader/d88_reader.h"
#include "fs_image_writer.h"
#include "fuzz_support.h"

using namespace d88;  // NOLINT(google-build-using-namespace)

using d88fuzz::Check;
using d88image::Bytes;
using d88image::FsImage;
using d88image::FsKind;

namespace {

D88Reader reader;

// The recipe's bytes from the front; 0 once they run out.
class Recipe {
 public:
  Recipe(const uint8_t* data, size_t size) : data(data), size(size) {}
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  int Word() { return Byte() | (Byte() << 8); }
  bool Left() const { return at < size; }

 private:
  const uint8_t* data;
  size_t size;
  size_t at = 0;
};

constexpr FsKind kKinds[] = {
    FsKind::kHuBasic,     FsKind::kN88Basic2D, FsKind::kN88Basic1D,
    FsKind::kN88Basic2HD, FsKind::kFBasic,     FsKind::kCpm,
    FsKind::kFat12,       FsKind::kFat12Pc98,  FsKind::kFatWide};

bool IsFat(FsKind kind) {
  return kind == FsKind::kFat12 || kind == FsKind::kFat12Pc98 ||
         kind == FsKind::kFatWide;
}

// A type byte each format lists as a plain file.
uint8_t TypeFor(FsKind kind, uint8_t pick) {
  switch (kind) {
    case FsKind::kHuBasic:
      return static_cast<uint8_t>(1 << (pick % 3));
    case FsKind::kFBasic:
      return pick % 3;
    case FsKind::kFat12:
    case FsKind::kFat12Pc98:
    case FsKind::kFatWide:
      return (pick & 1) != 0 ? 0x20 : 0x21;
    default:
      return pick;
  }
}

// A name byte: printable ASCII but the separators, or katakana; CP/M's
// have no high bit.
uint8_t NameByte(FsKind kind, uint8_t pick) {
  if (kind != FsKind::kCpm && pick >= 0x80) {
    return static_cast<uint8_t>(0xA1 + pick % 63);
  }
  const auto c = static_cast<uint8_t>(0x30 + pick % 43);  // 0-9, A-Z, ...
  return c;
}

// Lists the image and checks every promise; the image stays alive while
// the reader reads it.
void CheckImage(const Bytes& image, const std::vector<Bytes>* stored,
                FsKind kind) {
  // Exactly the image's bytes, so that a read past them is caught.
  const std::unique_ptr<uint8_t[]> exact(new uint8_t[image.size()]);
  std::copy(image.begin(), image.end(), exact.get());
  Check(reader.OpenMemory(exact.get(), image.size()));
  if (!reader.SelectImage(0)) {
    Check(stored == nullptr);
    reader.Open(nullptr);
    return;
  }
  DiskFileSystem disk(reader);
  size_t plainFiles = 0;
  for (size_t i = 0; i < disk.Files().size(); ++i) {
    const DiskFile& file = disk.Files()[i];
    for (const char c : file.name) {
      const auto byte = static_cast<unsigned char>(c);
      Check(byte >= 0x20 && byte != 0x7F);
    }
    std::vector<uint8_t> bytes;
    const FileDamage damage = disk.ReadFile(i, bytes);
    if (file.isFolder) {
      Check(bytes.empty());
      continue;
    }
    if (file.damage.Damaged()) {
      Check(damage.Damaged());
      Check(static_cast<int64_t>(bytes.size()) <= file.size);
    } else {
      Check(!damage.Damaged());
      Check(static_cast<int64_t>(bytes.size()) == file.size);
      int64_t placed = 0;
      for (const FileSector& sector : file.sectors) placed += sector.bytes;
      Check(placed == file.size);
    }
    if (stored != nullptr) {
      // The undamaged image gives back what was stored, in order; sizes
      // by sectors and records carry the rest of the last one.
      Check(!file.damage.Damaged());
      Check(plainFiles < stored->size());
      const Bytes& expected = (*stored)[plainFiles];
      Check(bytes.size() >= expected.size());
      Check(std::equal(expected.begin(), expected.end(), bytes.begin()));
      // FAT records every file's length.
      Check(!IsFat(kind) || bytes.size() == expected.size());
    }
    ++plainFiles;
  }
  if (stored != nullptr) {
    Check(plainFiles == stored->size());
    // Empty CP/M and F-BASIC disks go unrecognised; every other disk is
    // what it was formatted as.
    const bool mayBeNone =
        stored->empty() && (kind == FsKind::kCpm || kind == FsKind::kFBasic);
    Check(disk.Kind() != FileSystemKind::kNone || mayBeNone);
  }
  reader.Open(nullptr);
}

void Damage(Recipe& recipe, FsImage& image, int files) {
  for (int step = 0; step < 12 && recipe.Left(); ++step) {
    const uint8_t op = recipe.Byte() % 6;
    const int file = files > 0 ? recipe.Byte() % files : 0;
    switch (op) {
      case 0:
        image.SetTableEntry(recipe.Word() % 4096, recipe.Word());
        break;
      case 1:
        if (files > 0) {
          image.PatchEntry(file, recipe.Byte() % 32, {recipe.Byte()});
        }
        break;
      case 2:
      case 3:
      case 4: {
        // A sector of one of the file's clusters, or of the system area.
        d88image::FsSectorPlace place{recipe.Byte() % 8,
                                      1 + recipe.Byte() % 26};
        if (files > 0 && !image.Clusters(file).empty()) {
          const std::vector<int>& clusters = image.Clusters(file);
          place =
              image.ClusterSector(clusters[recipe.Byte() % clusters.size()],
                                  recipe.Byte() % image.SectorsPerCluster());
        }
        if (op == 2) {
          image.RemoveSector(place.track, place.r);
        } else if (op == 3) {
          image.ShortenSector(place.track, place.r, recipe.Byte());
        } else if (Bytes* sector = image.Sector(place.track, place.r);
                   sector != nullptr && !sector->empty()) {
          (*sector)[recipe.Byte() % sector->size()] = recipe.Byte();
        }
        break;
      }
      default:
        if (files > 0) {
          image.PatchEntry(file, recipe.Byte() % 32,
                           {recipe.Byte(), recipe.Byte()});
        }
        break;
    }
  }
}

void RunRecipe(const uint8_t* data, size_t size) {
  Recipe recipe(data, size);
  const FsKind kind = kKinds[recipe.Byte() % std::size(kKinds)];
  FsImage image(kind);
  const int count = recipe.Byte() % 7;
  const bool folder = IsFat(kind) && (recipe.Byte() & 1) != 0;
  if (folder) Check(image.AddFolder("SUB"));
  // The files in the order the listing gives them: a FAT folder's files
  // (the odd ones) come right after the folder, which is the root's first
  // entry.
  std::vector<Bytes> inFolder;
  std::vector<Bytes> stored;
  for (int i = 0; i < count; ++i) {
    d88image::FsFile file;
    const int length = recipe.Word() % 20000;
    file.type = TypeFor(kind, recipe.Byte());
    // A first byte of its own keeps names apart (CP/M joins entries of one
    // name into one file).
    file.name = {static_cast<uint8_t>('A' + i), NameByte(kind, recipe.Byte()),
                 NameByte(kind, recipe.Byte())};
    file.extension = {NameByte(kind, recipe.Byte())};
    file.data = d88image::FileBytes(static_cast<size_t>(length), i);
    if (folder && i % 2 == 1) file.folder = "SUB";
    if (image.AddFile(file) < 0) continue;
    (file.folder.empty() ? stored : inFolder).push_back(file.data);
  }
  stored.insert(stored.begin(), inFolder.begin(), inFolder.end());
  CheckImage(image.Builder(true).Build(), &stored, kind);
  Damage(recipe, image, static_cast<int>(stored.size()));
  CheckImage(image.Builder(true).Build(), nullptr, kind);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < static_cast<size_t>(kImageHeaderSize)) {
    RunRecipe(data, size);
    return 0;
  }
  // A D88 file, read where the fuzzer holds it.
  Check(reader.OpenMemory(data, size));
  for (int32_t image = 0; image < reader.GetImageCount() && image < 4;
       ++image) {
    if (!reader.SelectImage(image)) continue;
    DiskFileSystem disk(reader);
    for (size_t i = 0; i < disk.Files().size(); ++i) {
      const DiskFile& file = disk.Files()[i];
      std::vector<uint8_t> bytes;
      const FileDamage damage = disk.ReadFile(i, bytes);
      Check(damage.Damaged() == file.damage.Damaged());
      Check(static_cast<int64_t>(bytes.size()) <= file.size);
      Check(file.damage.Damaged() || file.isFolder ||
            static_cast<int64_t>(bytes.size()) == file.size);
    }
  }
  reader.Open(nullptr);
  return 0;
}
