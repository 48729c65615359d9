// Each file system formatted by the image writer, files stored in it, then
// detected, listed and read back by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d88_filesystem.h"
#include "fs_image_writer.h"
#include "opened_disk.h"

namespace d88 {

namespace {

using d88image::Bytes;
using d88image::FileBytes;
using d88image::FsFile;
using d88image::FsImage;
using d88image::FsKind;
using d88image::MakeFsFile;

// One row per format: the word Kind() must return, the layout string from Info().layout, and the
// names the two files are listed with.
struct KindCase {
  const char* label;
  FsKind kind;
  const char* word;
  const char* layout;
  // The names the two stored files are listed with.
  const char* first;
  const char* second;
};

// Holds no state: every row goes through DetectsListsAndReadsBack.
class KindTest : public testing::TestWithParam<KindCase> {};

// Two files, one over several clusters, each read back whole.
TEST_P(KindTest, DetectsListsAndReadsBack) {
  const KindCase& c = GetParam();
  FsImage image(c.kind);
  const Bytes small = FileBytes(300, 1);
  const Bytes large = FileBytes(9000, 2);
  // A negative index means the file was not stored, so only an index of 0 or more is accepted.
  ASSERT_GE(image.AddFile(MakeFsFile("FIRST.BIN", small)), 0);
  ASSERT_GE(image.AddFile(MakeFsFile("SECOND.DAT", large)), 0);
  OpenedDisk disk(image.Build());
  EXPECT_EQ(disk.Kind(), c.word);
  // layout is a C string, hence STREQ.
  EXPECT_STREQ(disk.Disk().Info().layout, c.layout);
  ASSERT_EQ(disk.Files().size(), 2u);
  EXPECT_EQ(disk.Files()[0].name, c.first);
  EXPECT_EQ(disk.Files()[1].name, c.second);
  for (int i = 0; i < 2; ++i) {
    const DiskFile& file = disk.Files()[static_cast<size_t>(i)];
    SCOPED_TRACE(file.name);
    FileDamage damage;
    // Read fills `damage`; both it and the listing's damage must be clear.
    const Bytes bytes = disk.Read(i, &damage);
    EXPECT_FALSE(file.damage.Damaged()) << DescribeDamage(file.damage);
    EXPECT_FALSE(damage.Damaged()) << DescribeDamage(damage);
    // The bytes read match the listed size exactly, not the stored length.
    ASSERT_EQ(static_cast<int64_t>(bytes.size()), file.size);
    const Bytes& stored = i == 0 ? small : large;
    // Sizes by sectors or records carry the rest of the last one.
    ASSERT_GE(bytes.size(), stored.size());
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), bytes.begin()));
    // The space given to a file is never below its listed size.
    EXPECT_GE(file.allocated, file.size);
  }
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, KindTest,
    testing::Values(KindCase{"HuBasic", FsKind::kHuBasic, "hubasic", "2d",
                             "FIRST.BIN", "SECOND.DAT"},
                    KindCase{"N88Basic2D", FsKind::kN88Basic2D, "n88basic",
                             "2d", "FIRST.BIN", "SECOND.DAT"},
                    KindCase{"N88Basic1D", FsKind::kN88Basic1D, "n88basic",
                             "1d", "FIRST.BIN", "SECOND.DAT"},
                    KindCase{"N88Basic2HD", FsKind::kN88Basic2HD, "n88basic",
                             "2hd", "FIRST.BIN", "SECOND.DAT"},
                    // F-BASIC names have 8 bytes and no extension.
                    KindCase{"FBasic", FsKind::kFBasic, "fbasic", "2d", "FIRST",
                             "SECOND"},
                    KindCase{"Cpm", FsKind::kCpm, "cpm", "x1turbo-2d",
                             "FIRST.BIN", "SECOND.DAT"},
                    KindCase{"Fat12", FsKind::kFat12, "fat12", "bpb",
                             "FIRST.BIN", "SECOND.DAT"},
                    KindCase{"Fat12Pc98", FsKind::kFat12Pc98, "fat12",
                             "pc98-2hd", "FIRST.BIN", "SECOND.DAT"},
                    // 4,127 clusters: 16-bit table entries, still "fat12".
                    KindCase{"FatWide", FsKind::kFatWide, "fat12", "bpb",
                             "FIRST.BIN", "SECOND.DAT"}),
    [](const testing::TestParamInfo<KindCase>& info) {
      // The label is the test name, so it keeps to letters and digits.
      return std::string(info.param.label);
    });

// The type byte is handed to MakeFsFile; `stored` is the length written, and `size` and `rule` are
// what the listing must report.
struct SizeCase {
  const char* label;
  FsKind kind;
  uint8_t type;
  size_t stored;
  int64_t size;
  FileSizeRule rule;
};

class SizeTest : public testing::TestWithParam<SizeCase> {};

// The recorded length where there is one, CP/M's records, else whole
// sectors up to the last used one.
TEST_P(SizeTest, FollowsTheFormatsRule) {
  const SizeCase& c = GetParam();
  FsImage image(c.kind);
  ASSERT_GE(image.AddFile(MakeFsFile("F.X", FileBytes(c.stored, 3), c.type)),
            0);
  OpenedDisk disk(image.Build());
  ASSERT_EQ(disk.Files().size(), 1u);
  const DiskFile& file = disk.Files()[0];
  EXPECT_EQ(file.size, c.size);
  EXPECT_EQ(file.sizeRule, c.rule);
  EXPECT_FALSE(file.damage.Damaged()) << DescribeDamage(file.damage);
  EXPECT_EQ(static_cast<int64_t>(disk.Read(0).size()), c.size);
}

// Types 0x01 and 0x02 on Hu-BASIC, and the FAT rows, keep the recorded length exactly. The rest
// round up: 1000 bytes take 4 sectors (1024); 2049 = 8 × 256 + 1 takes 9 (2304); 26 × 256 + 1
// takes 27; 3000 takes 12 (3072). CP/M counts 128-byte records: 1000 → 8 records (1024), and 40000
// → 313 records (40064). Empty files stay at 0.
INSTANTIATE_TEST_SUITE_P(
    Rules, SizeTest,
    testing::Values(
        SizeCase{"HuBinaryRecorded", FsKind::kHuBasic, 0x01, 1000, 1000,
                 FileSizeRule::kRecorded},
        SizeCase{"HuBasicRecordedOverClusters", FsKind::kHuBasic, 0x02, 5000,
                 5000, FileSizeRule::kRecorded},
        SizeCase{"HuAsciiToLastSector", FsKind::kHuBasic, 0x04, 1000, 1024,
                 FileSizeRule::kSectors},
        SizeCase{"HuAsciiFullCluster", FsKind::kHuBasic, 0x04, 4096, 4096,
                 FileSizeRule::kSectors},
        SizeCase{"N88ToLastSector", FsKind::kN88Basic2D, 0x80, 1000, 1024,
                 FileSizeRule::kSectors},
        SizeCase{"N88SecondCluster", FsKind::kN88Basic2D, 0x01, 2049, 2304,
                 FileSizeRule::kSectors},
        SizeCase{"N88TwoHundredSixtySixSectors", FsKind::kN88Basic2HD, 0x00,
                 26 * 256 + 1, int64_t{27} * 256, FileSizeRule::kSectors},
        SizeCase{"FBasicToLastSector", FsKind::kFBasic, 0x02, 3000, 3072,
                 FileSizeRule::kSectors},
        SizeCase{"CpmRecords", FsKind::kCpm, 0, 1000, 1024,
                 FileSizeRule::kRecords},
        SizeCase{"CpmSecondEntry", FsKind::kCpm, 0, 40000, 40064,
                 FileSizeRule::kRecords},
        SizeCase{"CpmEmpty", FsKind::kCpm, 0, 0, 0, FileSizeRule::kRecords},
        SizeCase{"FatRecorded", FsKind::kFat12, 0x20, 1000, 1000,
                 FileSizeRule::kRecorded},
        SizeCase{"FatEmpty", FsKind::kFat12, 0x20, 0, 0,
                 FileSizeRule::kRecorded},
        SizeCase{"Pc98Recorded", FsKind::kFat12Pc98, 0x20, 5000, 5000,
                 FileSizeRule::kRecorded}),
    [](const testing::TestParamInfo<SizeCase>& info) {
      return std::string(info.param.label);
    });

// Text files keep their end-of-file mark and what follows it in the last
// sector: nothing is cut at 0x1A.
TEST(FileSystemSizeTest, TextIsNotCutAtItsEndMark) {
  FsImage image(FsKind::kHuBasic);
  Bytes text = {'1', '0', ' ', 'P', 'R', 'I', 'N', 'T', 0x0D, 0x1A};
  // Type 0x04 is the sector-rule type from the size table, so these 10 bytes list as one whole
  // sector.
  ASSERT_GE(image.AddFile(MakeFsFile("LIST.ASC", text, 0x04)), 0);
  OpenedDisk disk(image.Build());
  const Bytes bytes = disk.Read(0);
  // The 0x1A at index 9 survives, along with the rest of the sector after it.
  ASSERT_EQ(bytes.size(), 256u);
  EXPECT_EQ(bytes[9], 0x1A);
}

// Raw name and extension bytes go in. `listed` is the expected text, `decoded` says a non-ASCII
// byte was converted, and `escaped` says a byte was shown as \xNN.
struct NameCase {
  const char* label;
  FsKind kind;
  Bytes name;
  Bytes extension;
  const char* listed;
  bool decoded;
  bool escaped;
};

class NameTest : public testing::TestWithParam<NameCase> {};

TEST_P(NameTest, ShowsTheNameAsText) {
  const NameCase& c = GetParam();
  FsImage image(c.kind);
  // Built with an empty name, then given raw bytes the string form of MakeFsFile cannot carry.
  FsFile file = MakeFsFile("", FileBytes(10, 4));
  file.name = c.name;
  file.extension = c.extension;
  // FAT entries get attribute byte 0x20, the archive bit, as the other FAT tests here do.
  if (c.kind == FsKind::kFat12) file.type = 0x20;
  ASSERT_GE(image.AddFile(file), 0);
  OpenedDisk disk(image.Build());
  ASSERT_EQ(disk.Files().size(), 1u) << disk.Kind();
  const DiskFile& listed = disk.Files()[0];
  EXPECT_EQ(listed.name, c.listed);
  EXPECT_EQ(listed.nameDecoded, c.decoded);
  EXPECT_EQ(listed.nameEscaped, c.escaped);
  // The raw fields keep every byte, padding included.
  ASSERT_GE(listed.rawName.size(), c.name.size());
  EXPECT_TRUE(std::equal(c.name.begin(), c.name.end(), listed.rawName.begin()));
}

// Control bytes, unmapped bytes, '/' and '\' are shown as \x with two uppercase hex digits, so a
// listed name never holds a path separator. A plain ".." is kept. In Shift-JIS the 0x5C trail byte
// is part of a two-byte character and is not escaped. 0x95 followed by a space is no valid pair,
// so only 0x95 is escaped. CP/M's extension high bits are attribute flags and are cleared before
// display.
INSTANTIATE_TEST_SUITE_P(
    Names, NameTest,
    testing::Values(
        NameCase{"Ascii",
                 FsKind::kHuBasic,
                 {'G', 'A', 'M', 'E'},
                 {'B', 'I', 'N'},
                 "GAME.BIN",
                 false,
                 false},
        NameCase{"NoExtension",
                 FsKind::kHuBasic,
                 {'G', 'A', 'M', 'E'},
                 {},
                 "GAME",
                 false,
                 false},
        NameCase{"InnerSpacesKept",
                 FsKind::kHuBasic,
                 {'A', ' ', 'B'},
                 {'X', ' '},
                 "A B.X",
                 false,
                 false},
        // ｹﾞｰﾑ: half-width katakana and its sound mark.
        NameCase{"Katakana",
                 FsKind::kHuBasic,
                 {0xB9, 0xDE, 0xB0, 0xD1},
                 {},
                 "\xEF\xBD\xB9\xEF\xBE\x9E\xEF\xBD\xB0\xEF\xBE\x91",
                 true,
                 false},
        NameCase{"KatakanaN88",
                 FsKind::kN88Basic2D,
                 {0xB1, 'B'},
                 {0xB2},
                 "\xEF\xBD\xB1"
                 "B.\xEF\xBD\xB2",
                 true,
                 false},
        NameCase{"ControlAndHighBytes",
                 FsKind::kHuBasic,
                 {'A', 0x01, 0x80, 0xE0},
                 {},
                 "A\\x01\\x80\\xE0",
                 false,
                 true},
        NameCase{"SlashEscaped",
                 FsKind::kHuBasic,
                 {'.', '.', '/', 'X'},
                 {},
                 "..\\x2FX",
                 false,
                 true},
        NameCase{"BackslashEscaped",
                 FsKind::kN88Basic2D,
                 {'A', '\\', 'B'},
                 {},
                 "A\\x5CB",
                 false,
                 true},
        NameCase{
            "DotDotKept", FsKind::kHuBasic, {'.', '.'}, {}, "..", false, false},
        // 表示 in Shift-JIS, whose second byte of 表 is 0x5C.
        NameCase{"ShiftJisInFat",
                 FsKind::kFat12,
                 {0x95, 0x5C, 0x8E, 0xA6},
                 {'T', 'X', 'T'},
                 "\xE8\xA1\xA8\xE7\xA4\xBA.TXT",
                 true,
                 false},
        NameCase{"KatakanaInFat",
                 FsKind::kFat12,
                 {0xB1, 0xB2},
                 {},
                 "\xEF\xBD\xB1\xEF\xBD\xB2",
                 true,
                 false},
        NameCase{"BrokenShiftJisInFat",
                 FsKind::kFat12,
                 {0x95, 0x20, 'A'},
                 {},
                 "\\x95 A",
                 false,
                 true},
        NameCase{"CpmAttributeBitsStripped",
                 FsKind::kCpm,
                 {'A', 'B'},
                 {0x80 | 'C', 0x80 | 'O', 'M'},
                 "AB.COM",
                 false,
                 false}),
    [](const testing::TestParamInfo<NameCase>& info) {
      return std::string(info.param.label);
    });

TEST(FileSystemEntryTest, HuBasicRecordsAddressesDateAndType) {
  FsImage image(FsKind::kHuBasic);
  // Type 0x01 is listed as "binary" and keeps the load and run addresses set below.
  FsFile file = MakeFsFile("PROG.BIN", FileBytes(100, 5), 0x01);
  file.loadAddress = 0x3000;
  file.runAddress = 0x3010;
  ASSERT_GE(image.AddFile(file), 0);
  // 0x44 joins the ascii type 0x04 with a bit the listing shows as the single attribute
  // "read-only".
  ASSERT_GE(image.AddFile(MakeFsFile("TEXT.ASC", FileBytes(10, 6), 0x44)), 0);
  OpenedDisk disk(image.Build());
  ASSERT_EQ(disk.Files().size(), 2u);
  const DiskFile& bin = disk.Files()[0];
  EXPECT_STREQ(bin.type, "binary");
  EXPECT_EQ(bin.typeRaw, 0x01);
  EXPECT_EQ(bin.loadAddress, 0x3000u);
  EXPECT_EQ(bin.runAddress, 0x3010u);
  // The date fields are the ones the image writer stores. twoDigitYear says that the year is kept
  // as two digits, not widened.
  ASSERT_TRUE(bin.date.has_value());
  EXPECT_EQ(bin.date->year, 86);
  EXPECT_TRUE(bin.date->twoDigitYear);
  EXPECT_EQ(bin.date->month, 3);
  EXPECT_EQ(bin.date->day, 21);
  EXPECT_EQ(bin.date->second, 56);
  // The first file on a Hu-BASIC disk starts at cluster 2, the same start the damage table
  // assumes.
  EXPECT_EQ(bin.firstCluster, 2);
  const DiskFile& text = disk.Files()[1];
  EXPECT_STREQ(text.type, "ascii");
  ASSERT_EQ(text.attributes.size(), 1u);
  EXPECT_STREQ(text.attributes[0], "read-only");
  // Ascii entries carry no load address.
  EXPECT_FALSE(text.loadAddress.has_value());
}

TEST(FileSystemEntryTest, FBasicTypesAndFlags) {
  FsImage image(FsKind::kFBasic);
  // Type 1 lists as "data"; the 0xFF ascii and random flags each add an attribute, in that order.
  FsFile data = MakeFsFile("SCORES", FileBytes(10, 7), 1);
  data.asciiFlag = 0xFF;
  data.randomFlag = 0xFF;
  ASSERT_GE(image.AddFile(data), 0);
  ASSERT_GE(image.AddFile(MakeFsFile("GAME", FileBytes(10, 8), 2)), 0);
  OpenedDisk disk(image.Build());
  ASSERT_EQ(disk.Files().size(), 2u);
  EXPECT_STREQ(disk.Files()[0].type, "data");
  ASSERT_EQ(disk.Files()[0].attributes.size(), 2u);
  EXPECT_STREQ(disk.Files()[0].attributes[0], "ascii");
  EXPECT_STREQ(disk.Files()[0].attributes[1], "random");
  EXPECT_STREQ(disk.Files()[1].type, "binary");
}

TEST(FileSystemEntryTest, FatDateAttributesAndUsers) {
  FsImage image(FsKind::kFat12);
  // 0x21 is FAT's read-only bit 0x01 plus the archive bit 0x20, listed in that order. Unlike
  // Hu-BASIC, FAT's year is full.
  ASSERT_GE(image.AddFile(MakeFsFile("A.TXT", FileBytes(10, 9), 0x21)), 0);
  OpenedDisk disk(image.Build());
  ASSERT_EQ(disk.Files().size(), 1u);
  const DiskFile& file = disk.Files()[0];
  ASSERT_TRUE(file.date.has_value());
  EXPECT_EQ(file.date->year, 1990);
  EXPECT_EQ(file.date->month, 5);
  EXPECT_EQ(file.date->day, 17);
  EXPECT_EQ(file.date->hour, 12);
  EXPECT_EQ(file.date->minute, 34);
  EXPECT_EQ(file.date->second, 56);
  ASSERT_EQ(file.attributes.size(), 2u);
  EXPECT_STREQ(file.attributes[0], "read-only");
  EXPECT_STREQ(file.attributes[1], "archived");

  // CP/M: one name under two users is two files.
  FsImage cpm(FsKind::kCpm);
  FsFile other = MakeFsFile("SAME.TXT", FileBytes(200, 10));
  ASSERT_GE(cpm.AddFile(other), 0);
  other.user = 3;
  ASSERT_GE(cpm.AddFile(other), 0);
  OpenedDisk cpmDisk(cpm.Build());
  ASSERT_EQ(cpmDisk.Files().size(), 2u);
  EXPECT_EQ(cpmDisk.Files()[0].user, 0);
  EXPECT_EQ(cpmDisk.Files()[1].user, 3);
}

// Folders are listed as folders, and their files as FOLDER/NAME.EXT right
// after them, at any depth.
TEST(FileSystemFolderTest, FatFoldersAndTheirFiles) {
  // The same tree is checked in all three FAT layouts.
  for (const FsKind kind :
       {FsKind::kFat12, FsKind::kFat12Pc98, FsKind::kFatWide}) {
    FsImage image(kind);
    ASSERT_GE(image.AddFile(MakeFsFile("ROOT.TXT", FileBytes(50, 11))), 0);
    ASSERT_TRUE(image.AddFolder("GAMES"));
    ASSERT_TRUE(image.AddFolder("GAMES/SAVE"));
    FsFile inner = MakeFsFile("DATA.BIN", FileBytes(3000, 12));
    inner.folder = "GAMES/SAVE";
    ASSERT_GE(image.AddFile(inner), 0);
    FsFile middle = MakeFsFile("RUN.COM", FileBytes(700, 13));
    middle.folder = "GAMES";
    ASSERT_GE(image.AddFile(middle), 0);
    OpenedDisk disk(image.Build());
    ASSERT_EQ(disk.Files().size(), 5u);
    // Each folder's entries are listed right after it, and a subfolder's contents come before its
    // later siblings: SAVE's file comes before GAMES/RUN.COM.
    const std::vector<std::string> names = {"ROOT.TXT", "GAMES", "GAMES/SAVE",
                                            "GAMES/SAVE/DATA.BIN",
                                            "GAMES/RUN.COM"};
    for (size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(disk.Files()[i].name, names[i]);
    }
    EXPECT_TRUE(disk.Files()[1].isFolder);
    EXPECT_STREQ(disk.Files()[1].type, "folder");
    EXPECT_TRUE(disk.Files()[2].isFolder);
    // parent is the index in Files() of the containing folder.
    EXPECT_EQ(disk.Files()[2].parent, 1);
    EXPECT_EQ(disk.Files()[3].parent, 2);
    EXPECT_EQ(disk.Files()[3].baseName, "DATA.BIN");
    EXPECT_EQ(disk.Files()[4].parent, 1);
    EXPECT_EQ(disk.Read(3), inner.data);
    EXPECT_EQ(disk.Read(4), middle.data);
    // Reading a folder gives no bytes.
    EXPECT_TRUE(disk.Read(1).empty());
  }
}

TEST(FileSystemListingTest, DeletedEntriesAreSkippedAndTheEndMarkEnds) {
  FsImage image(FsKind::kHuBasic);
  ASSERT_GE(image.AddFile(MakeFsFile("GONE.BIN", FileBytes(10, 14))), 0);
  ASSERT_GE(image.AddFile(MakeFsFile("KEPT.BIN", FileBytes(10, 15))), 0);
  // Byte 0 of entry 0 is set to 0x00, and only KEPT.BIN is listed.
  image.PatchEntry(0, 0, {0x00});
  OpenedDisk disk(image.Build());
  ASSERT_EQ(disk.Files().size(), 1u);
  EXPECT_EQ(disk.Files()[0].name, "KEPT.BIN");
  // `entry` keeps KEPT.BIN's directory slot, 1, even though it is listed first.
  EXPECT_EQ(disk.Files()[0].entry, 1);
}

}  // namespace

}  // namespace d88
