// Detection is strict: a disk that holds no file system, or one that only
// looks like one at a glance, lists nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "d88_filesystem.h"
#include "fs_image_writer.h"
#include "opened_disk.h"

namespace d88 {

namespace {

using d88image::Bytes;
using d88image::FileBytes;
using d88image::FsImage;
using d88image::FsKind;
using d88image::ImageBuilder;
using d88image::MakeFsFile;
using d88image::SectorRecord;

// A 2D disk whose every sector holds what `fill(track, r)` gives.
Bytes TwoDDisk(const std::function<Bytes(int, int)>& fill) {
  ImageBuilder builder;
  for (int t = 0; t < 80; ++t) {
    std::vector<SectorRecord> track = d88image::MakeTrack(t / 2, t % 2);
    for (SectorRecord& record : track) record.data = fill(t, record.r);
    builder.AddTrack(t, track);
  }
  return builder.Build();
}

struct NoneCase {
  const char* label;
  std::function<Bytes()> image;
};

class NoFileSystemTest : public testing::TestWithParam<NoneCase> {};

TEST_P(NoFileSystemTest, ListsNothing) {
  OpenedDisk disk(GetParam().image());
  EXPECT_EQ(disk.Kind(), "none");
  EXPECT_TRUE(disk.Files().empty());
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(disk.Disk().ReadFile(0, bytes).Damaged());
}

// A disk BASIC disk with an F-BASIC-looking table in its place: one of the
// layouts' signatures alone.
Bytes FBasicWithOneBadTableValue() {
  FsImage image(FsKind::kFBasic);
  image.AddFile(MakeFsFile("GAME", FileBytes(100, 1)));
  image.SetTableEntry(40, 0xA0);
  return image.Build();
}

Bytes FBasicWithBadEntry() {
  FsImage image(FsKind::kFBasic);
  image.AddFile(MakeFsFile("GAME", FileBytes(100, 1)));
  image.PatchEntry(0, 0x0B, {7});
  return image.Build();
}

Bytes HuSignatureOverJunk() {
  return TwoDDisk([](int t, int r) {
    Bytes data = FileBytes(256, t * 16 + r);
    if (t == 0 && r == 15) {
      data[0] = 0x01;
      data[1] = 0x8F;
    }
    return data;
  });
}

Bytes EmptyCpm() { return FsImage(FsKind::kCpm).Build(); }

Bytes CpmWithBadUser() {
  FsImage image(FsKind::kCpm);
  image.AddFile(MakeFsFile("A.COM", FileBytes(100, 2)));
  image.PatchEntry(0, 0, {0x20});
  return image.Build();
}

Bytes FatWithoutTableStart() {
  FsImage image(FsKind::kFat12);
  image.AddFile(MakeFsFile("A.TXT", FileBytes(100, 3)));
  image.SetTableEntry(1, 0x000);
  return image.Build();
}

Bytes FatWithBadSectorSize() {
  FsImage image(FsKind::kFat12);
  Bytes* boot = image.Sector(0, 1);
  (*boot)[0x0B] = 0x00;
  (*boot)[0x0C] = 0x01;  // 256, while the sectors hold 512
  return image.Build();
}

INSTANTIATE_TEST_SUITE_P(
    Images, NoFileSystemTest,
    testing::Values(
        NoneCase{"Sample2D", [] { return d88image::Make2DImage().Build(); }},
        NoneCase{"RandomBytes",
                 [] {
                   return TwoDDisk([](int t, int r) {
                     return FileBytes(256, 1000 + t * 16 + r);
                   });
                 }},
        NoneCase{
            "ZeroScreen",
            [] { return TwoDDisk([](int, int) { return Bytes(256, 0); }); }},
        NoneCase{
            "FullScreen",
            [] { return TwoDDisk([](int, int) { return Bytes(256, 0xFF); }); }},
        NoneCase{"StripedScreen",
                 [] {
                   return TwoDDisk([](int t, int) {
                     Bytes data(256);
                     for (size_t i = 0; i < data.size(); ++i) {
                       data[i] = static_cast<uint8_t>(i % 4 == 0 ? 0xFF : t);
                     }
                     return data;
                   });
                 }},
        NoneCase{"HuSignatureOverJunk", HuSignatureOverJunk},
        NoneCase{"FBasicWithOneBadTableValue", FBasicWithOneBadTableValue},
        NoneCase{"FBasicWithBadEntry", FBasicWithBadEntry},
        NoneCase{"EmptyCpm", EmptyCpm},
        NoneCase{"CpmWithBadUser", CpmWithBadUser},
        NoneCase{"FatWithoutTableStart", FatWithoutTableStart},
        NoneCase{"FatWithBadSectorSize", FatWithBadSectorSize},
        NoneCase{"NoTracks", [] { return ImageBuilder().Build(); }},
        NoneCase{"ShortHeader", [] { return Bytes(100, 0); }}),
    [](const testing::TestParamInfo<NoneCase>& info) {
      return std::string(info.param.label);
    });

// Each kind is itself and no other, also where its disk would pass
// another's looser test: every formatted disk, empty but for a file, is
// detected as what it is.
TEST(FileSystemDetectTest, EachKindIsNoOther) {
  const std::vector<std::pair<FsKind, std::string>> kinds = {
      {FsKind::kHuBasic, "hubasic"},     {FsKind::kN88Basic2D, "n88basic"},
      {FsKind::kN88Basic1D, "n88basic"}, {FsKind::kN88Basic2HD, "n88basic"},
      {FsKind::kFBasic, "fbasic"},       {FsKind::kCpm, "cpm"},
      {FsKind::kFat12, "fat12"},         {FsKind::kFat12Pc98, "fat12"},
      {FsKind::kFatWide, "fat12"}};
  for (const auto& [kind, word] : kinds) {
    FsImage image(kind);
    ASSERT_GE(image.AddFile(MakeFsFile("ONE.TXT", FileBytes(5000, 4))), 0);
    EXPECT_EQ(OpenedDisk(image.Build()).Kind(), word);
  }
}

// An F-BASIC disk whose track 0 happens to hold Hu-BASIC's table start is
// Hu-BASIC only if its directory track reads as one; a Hu-BASIC disk never
// reads as F-BASIC, whose table would be Hu-BASIC data.
TEST(FileSystemDetectTest, HuBasicAndFBasicApart) {
  FsImage hu(FsKind::kHuBasic);
  // Track 2 is Hu-BASIC's cluster 2: put an F-BASIC table there.
  FsImage fb(FsKind::kFBasic);
  Bytes fbTable = *fb.Sector(2, 1);
  Bytes huFile = fbTable;
  huFile.resize(size_t{16} * 256, 0xFF);
  ASSERT_GE(hu.AddFile(MakeFsFile("TABLE.BIN", huFile)), 0);
  EXPECT_EQ(OpenedDisk(hu.Build()).Kind(), "hubasic");

  ASSERT_GE(fb.AddFile(MakeFsFile("GAME", FileBytes(100, 5))), 0);
  OpenedDisk disk(fb.Build());
  EXPECT_EQ(disk.Kind(), "fbasic");
  ASSERT_EQ(disk.Files().size(), 1u);
}

// IDs that do not follow the track's place are still found by R.
TEST(FileSystemDetectTest, SectorsAreFoundByRAlone) {
  FsImage image(FsKind::kHuBasic);
  const Bytes data = FileBytes(5000, 6);
  ASSERT_GE(image.AddFile(MakeFsFile("A.BIN", data)), 0);
  ImageBuilder builder = image.Builder();
  Bytes built = builder.Build();
  // Change every record's C, H and N on the file's track (cluster 2).
  OpenedDisk plain(built);
  ASSERT_EQ(plain.Kind(), "hubasic");
  const std::vector<FileSector>& sectors = plain.Files()[0].sectors;
  ASSERT_FALSE(sectors.empty());
  D88Reader reader;
  ASSERT_TRUE(reader.OpenMemory(built.data(), built.size()));
  ASSERT_TRUE(reader.SelectImage(0));
  D88RecordHeader headers[16];
  const int32_t count = reader.ReadRecordHeaders(2, headers, 16);
  ASSERT_EQ(count, 16);
  for (int32_t i = 0; i < count; ++i) {
    const auto at = static_cast<size_t>(headers[i].offset);
    built[at] = 77;
    built[at + 1] = 5;
    built[at + 3] = 7;
  }
  OpenedDisk odd(built);
  ASSERT_EQ(odd.Kind(), "hubasic");
  EXPECT_EQ(odd.Read(0), data);
}

}  // namespace

}  // namespace d88
