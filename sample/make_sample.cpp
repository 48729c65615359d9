// Writes a synthetic sample image to try d88cut on: one double-sided disk of
// 40 cylinders x 2 heads x 16 sectors of 256 bytes, track index 2 x C + H.
// Each sector starts with its ID as text ("C09 H1 R01 ").
//
// With --damaged, the same disk with the kinds of damage old media show,
// where d88cut's runs stop and d88ls tells why:
// - track 20 (in PROG): sector 3 was imaged with a data CRC error;
// - track 21 (in PROG): sector 9 holds only 128 bytes;
// - track 27 (in PROG2): absent from the track table;
// - track 44 (MUSIC): sector 1 is stored with size code 2;
// - track 60: its table entry points into the image header.
//
// With --marked, a disk the drive read with trouble, in a header that says
// more than the usual: write-protected, a media type byte the format does
// not define, a track table of 160 entries; in PROG, track 20's sector 3
// has a data CRC error; in PROG2, track 26's sector 5 is marked deleted.
// Every file is cut whole all the same.
//
// With --2hd, a high-density disk of 1.2 MB: 77 cylinders x 2 heads of 8
// sectors of 1024 bytes (media type 0x20), except the tracks d88cut cuts
// from, which hold 16 sectors of 256 bytes.
//
// With --filesystem, a 720 KB FAT12 disk for d88get's check on Windows: a
// folder, names in half-width katakana and in Shift-JIS, and a name Windows
// keeps for a device. With --fat12, the page's disk with a FAT file system of
// its own, to list and read files from: README.TXT (a line of text), the folder
// GAMES, GAMES/SAVE.DAT (3,000 bytes, byte i being i mod 256) and BROKEN.BIN,
// whose first cluster the table marks free, so that it cannot be read.
#include <cstdio>
#include <cstring>

#include "d88_image_writer.h"
#include "fs_image_writer.h"

using namespace d88;  // NOLINT(google-build-using-namespace)

namespace {

constexpr uint8_t kWriteProtected = 0x10;
constexpr uint8_t kDeletedMark = 0x10;
constexpr uint8_t kStatusDeletedData = 0x10;
constexpr uint8_t kStatusDataCrcError = 0xB0;
// SectorRecord::flags starts at record header byte 6: byte 7 is the deleted
// mark, byte 8 the status.
constexpr size_t kDeletedFlag = 1;
constexpr size_t kStatusFlag = 2;

d88image::ImageBuilder Damaged() {
  d88image::ImageBuilder image = d88image::Make2DImage();
  image.SetName("DAMAGED 2D");
  std::vector<d88image::SectorRecord> crcError = d88image::MakeTrack(10, 0);
  crcError[2].flags[2] = 0xB0;  // header byte 8: data CRC error
  image.ReplaceTrack(20, crcError);
  std::vector<d88image::SectorRecord> shortSector = d88image::MakeTrack(10, 1);
  shortSector[8].data.resize(128);
  image.ReplaceTrack(21, shortSector);
  image.SetTrackOffset(27, 0);
  std::vector<d88image::SectorRecord> music = d88image::MakeTrack(22, 0);
  music[0].n = 2;
  image.ReplaceTrack(44, music);
  image.SetTrackOffset(60, 160);
  return image;
}

d88image::ImageBuilder Marked() {
  d88image::ImageBuilder image = d88image::Make2DImage();
  image.SetName("MARKED 2D").SetMediaType(0x05);
  image.SetWriteProtect(kWriteProtected).SetTableEntries(160);
  std::vector<d88image::SectorRecord> crc = d88image::MakeTrack(10, 0);
  crc[2].flags[kStatusFlag] = kStatusDataCrcError;
  image.ReplaceTrack(20, crc);
  std::vector<d88image::SectorRecord> deleted = d88image::MakeTrack(13, 0);
  deleted[4].flags[kDeletedFlag] = kDeletedMark;
  deleted[4].flags[kStatusFlag] = kStatusDeletedData;
  image.ReplaceTrack(26, deleted);
  return image;
}

d88image::ImageBuilder HighDensity() {
  d88image::ImageBuilder image;
  image.SetName("SAMPLE 2HD").SetMediaType(0x20);
  for (int c = 0; c < 77; ++c) {
    for (int h = 0; h < 2; ++h) {
      const int index = 2 * c + h;
      const bool cut = (index >= 19 && index <= 30) || index == 44;
      image.AddTrack(index, cut ? d88image::MakeTrack(c, h)
                                : d88image::MakeTrack(c, h, 8, 3));
    }
  }
  return image;
}

d88image::ImageBuilder FileSystem() {
  using d88image::FsFile;
  using d88image::MakeFsFile;
  d88image::FsImage disk(d88image::FsKind::kFat12);
  disk.AddFolder("DIR");
  disk.AddFile(MakeFsFile("README.TXT", d88image::FileBytes(700, 1)));
  FsFile inner = MakeFsFile("DATA.BIN", d88image::FileBytes(5000, 2));
  inner.folder = "DIR";
  disk.AddFile(inner);
  // "ｱｲ.BIN" and "表示.TXT".
  FsFile katakana = MakeFsFile(".BIN", d88image::FileBytes(300, 3));
  katakana.name = {0xB1, 0xB2};
  disk.AddFile(katakana);
  FsFile kanji = MakeFsFile(".TXT", d88image::FileBytes(40, 4));
  kanji.name = {0x95, 0x5C, 0x8E, 0xA6};
  disk.AddFile(kanji);
  disk.AddFile(MakeFsFile("CON.TXT", d88image::FileBytes(10, 5)));
  return disk.Builder();
}

d88image::ImageBuilder WithFileSystem() {
  using d88image::Bytes;
  using d88image::MakeFsFile;
  d88image::FsImage disk(d88image::FsKind::kFat12);
  const char text[] = "This disk was made by make_sample.\r\n";
  disk.AddFile(MakeFsFile("README.TXT", Bytes(text, text + sizeof text - 1)));
  disk.AddFolder("GAMES");
  Bytes save(3000);
  for (size_t i = 0; i < save.size(); ++i) {
    save[i] = static_cast<uint8_t>(i & 0xFF);
  }
  d88image::FsFile saved = MakeFsFile("SAVE.DAT", save);
  saved.folder = "GAMES";
  disk.AddFile(saved);
  const int broken =
      disk.AddFile(MakeFsFile("BROKEN.BIN", d88image::FileBytes(2000, 1)));
  if (broken >= 0) {
    disk.SetTableEntry(disk.Clusters(broken).front(), 0);
  }
  return disk.Builder();
}

}  // namespace

int main(int argc, char* argv[]) {
  const char* kind = argc == 3 ? argv[1] : "";
  d88image::ImageBuilder image;
  if (argc == 2) {
    image = d88image::Make2DImage();
  } else if (std::strcmp(kind, "--damaged") == 0) {
    image = Damaged();
  } else if (std::strcmp(kind, "--marked") == 0) {
    image = Marked();
  } else if (std::strcmp(kind, "--2hd") == 0) {
    image = HighDensity();
  } else if (std::strcmp(kind, "--filesystem") == 0) {
    image = FileSystem();
  } else if (std::strcmp(kind, "--fat12") == 0) {
    image = WithFileSystem();
  } else {
    std::fprintf(stderr,
                 "Usage: %s [--damaged | --marked | --2hd | --filesystem | "
                 "--fat12] OUTPUT.d88\n",
                 argc > 0 && argv[0] != nullptr ? argv[0] : "make_sample");
    return 1;
  }
  const char* path = argv[argc - 1];
  if (!d88image::WriteFile(path, image.Build())) {
    std::fprintf(stderr, "cannot write %s\n", path);
    return 1;
  }
  return 0;
}
