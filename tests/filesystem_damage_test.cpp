// Damage is told, never followed: each kind of damage, built into a disk
// that holds an intact file too, marks the damaged file with its kind and
// numbers, while the intact file still lists and reads.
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
using d88image::MakeFsFile;

// One row of the damage table: a format, a change made to the built FsImage before Build, and the
// FileDamage the reader must report for file 0. A field equal to kAny (-2) is skipped. Any other
// value, -1 included, is compared exactly, so the first-cluster cases really do expect cluster -1.
struct DamageCase {
  const char* label;
  FsKind kind;
  // Damages file 0 (stored first) of the image; file 1 stays intact.
  std::function<void(FsImage&)> damage;
  // Both the listing's damage on Files()[0] and the damage filled in by Read(0) must carry this
  // kind.
  FileDamageKind expected;
  // The numbers that matter for the kind; -1 where not checked.
  int32_t cluster;
  // The bad link or block number itself. In HuCycle it is 2, the value written into cluster 3's
  // entry.
  int32_t value;
  // Track and R locate the sector in the missing-sector and short-sector cases.
  int32_t track;
  int32_t r;
  // Bytes present against bytes needed. For a short sector they are its data length against the
  // sector size; for size-beyond-chain they are what the chain holds against the recorded size.
  int64_t have;
  int64_t want;
};

// Holds no state: every row is run through IsToldAndTheRestStillReads.
class DamageTest : public testing::TestWithParam<DamageCase> {};

// A number the case does not check.
constexpr int kAny = -2;

// At 9000 bytes, file 0 spans several clusters in every format, so there are middle links to
// break; the per-format comments in the table give which clusters it takes.
constexpr size_t kDamagedSize = 9000;
// Small enough to sit in clusters of its own after file 0, so none of the damage done to file 0
// reaches it.
constexpr size_t kIntactSize = 700;

// Stores file 0, then file 1, then applies the damage, opens the result and checks the damage in
// both the listing and the read of file 0. It then checks that file 1 still lists and reads
// unharmed.
TEST_P(DamageTest, IsToldAndTheRestStillReads) {
  const DamageCase& c = GetParam();
  FsImage image(c.kind);
  // AddFile returns the storage index. Pinning it to 0 and 1 fixes which file the damage lambdas
  // and Place() address.
  ASSERT_EQ(image.AddFile(MakeFsFile("HURT.BIN", FileBytes(kDamagedSize, 1))),
            0);
  const Bytes intact = FileBytes(kIntactSize, 2);
  ASSERT_EQ(image.AddFile(MakeFsFile("WHOLE.BIN", intact)), 1);
  // The damage is applied only after both files are stored, so the cluster numbers from
  // Clusters(0) are final.
  c.damage(image);
  OpenedDisk disk(image.Build());
  // A damaged disk must still be detected as its format; "none" would leave no files to check.
  ASSERT_NE(disk.Kind(), "none");
  ASSERT_EQ(disk.Files().size(), 2u);

  const DiskFile& hurt = disk.Files()[0];
  // On failure, the whole damage record is printed through DescribeDamage.
  EXPECT_EQ(hurt.damage.kind, c.expected) << DescribeDamage(hurt.damage);
  // Each number is compared only when the row sets it to something other than kAny.
  if (c.cluster != kAny) {
    EXPECT_EQ(hurt.damage.cluster, c.cluster);
  }
  if (c.value != kAny) {
    EXPECT_EQ(hurt.damage.value, c.value);
  }
  if (c.track != kAny) {
    EXPECT_EQ(hurt.damage.track, c.track);
  }
  if (c.r != kAny) {
    EXPECT_EQ(hurt.damage.r, c.r);
  }
  if (c.have != kAny) {
    EXPECT_EQ(hurt.damage.have, c.have);
  }
  if (c.want != kAny) {
    EXPECT_EQ(hurt.damage.want, c.want);
  }
  FileDamage read;
  // Read gathers what it can and fills `read` with the damage it meets; that must agree with the
  // listing.
  const Bytes partial = disk.Read(0, &read);
  EXPECT_EQ(read.kind, c.expected);
  // The partial read may fall short of the listed size but never exceed it.
  EXPECT_LE(static_cast<int64_t>(partial.size()), hurt.size);

  const DiskFile& whole = disk.Files()[1];
  EXPECT_FALSE(whole.damage.Damaged()) << DescribeDamage(whole.damage);
  FileDamage none;
  const Bytes bytes = disk.Read(1, &none);
  EXPECT_FALSE(none.Damaged());
  // The size is asserted first so that std::equal cannot run past the end of `bytes`.
  ASSERT_EQ(static_cast<int64_t>(bytes.size()), whole.size);
  EXPECT_TRUE(std::equal(intact.begin(), intact.end(), bytes.begin()));
}

// The sector of file 0's cluster index `n`, sector k.
d88image::FsSectorPlace Place(const FsImage& image, size_t n, int k) {
  // Clusters(0) gives file 0's clusters in chain order. at() throws std::out_of_range when n is
  // past the end, so a row that asks for a cluster the file lacks fails instead of reading
  // garbage.
  return image.ClusterSector(image.Clusters(0).at(n), k);
}

// The lambdas change the image only through FsImage calls. For example, HuCycle points cluster 3
// back at 2, the chain's start, so following 2→3→2 would repeat. FatEndsEarly writes the end mark
// 0xFFF at cluster 5, leaving clusters 2 to 5 (4 × 1024 = 4096) against a recorded 9000.
// CpmRecordsBeyondBlocks claims 128 records of 128 bytes (16384) over five 2048-byte blocks
// (10240).
INSTANTIATE_TEST_SUITE_P(
    Kinds, DamageTest,
    testing::Values(
        // Hu-BASIC: 9000 bytes take clusters 2 and 3; the intact file 4.
        DamageCase{"HuCycle", FsKind::kHuBasic,
                   [](FsImage& image) { image.SetTableEntry(3, 2); },
                   FileDamageKind::kCycle, 3, 2, kAny, kAny, kAny, kAny},
        DamageCase{"HuOutOfRange", FsKind::kHuBasic,
                   [](FsImage& image) { image.SetTableEntry(2, 0x60); },
                   FileDamageKind::kOutOfRange, 2, 0x60, kAny, kAny, kAny,
                   kAny},
        DamageCase{"HuFreeCluster", FsKind::kHuBasic,
                   [](FsImage& image) { image.SetTableEntry(2, 9); },
                   FileDamageKind::kFreeCluster, 2, 9, kAny, kAny, kAny, kAny},
        DamageCase{"HuReservedCluster", FsKind::kHuBasic,
                   [](FsImage& image) { image.SetTableEntry(2, 1); },
                   FileDamageKind::kReservedCluster, 2, 1, kAny, kAny, kAny,
                   kAny},
        DamageCase{"HuFirstClusterFree", FsKind::kHuBasic,
                   [](FsImage& image) {
                     // Overwrites two bytes at 0x1E of file 0's entry. The expected value 20 with
                     // cluster -1 shows that they are read as the start cluster. The start cluster
                     // is free, so the fault is found before any table link is followed, and no
                     // cluster holds it.
                     image.PatchEntry(0, 0x1E, {20, 0});
                   },
                   FileDamageKind::kFreeCluster, -1, 20, kAny, kAny, kAny,
                   kAny},
        DamageCase{"HuMissingSector", FsKind::kHuBasic,
                   [](FsImage& image) { image.RemoveSector(3, 2); },
                   FileDamageKind::kMissingSector, kAny, kAny, 3, 2, kAny,
                   kAny},
        DamageCase{"HuShortSector", FsKind::kHuBasic,
                   [](FsImage& image) { image.ShortenSector(2, 5, 100); },
                   FileDamageKind::kShortSector, kAny, kAny, 2, 5, 100, 256},
        DamageCase{"HuSizeBeyondChain", FsKind::kHuBasic,
                   [](FsImage& image) {
                     // The bytes 0x00 0xF0, read little-endian, make the recorded size 0xF000 =
                     // 61440. The 9000 bytes fill 36 sectors of 256 (35 full sectors plus 1
                     // partial sector), so `have` is 9216.
                     image.PatchEntry(0, 0x12, {0x00, 0xF0});
                   },
                   FileDamageKind::kSizeBeyondChain, kAny, kAny, kAny, kAny,
                   int64_t{36} * 256, 0xF000},
        // Disk BASIC 2D: 9000 bytes take clusters 0 to 4.
        DamageCase{"N88Cycle", FsKind::kN88Basic2D,
                   [](FsImage& image) { image.SetTableEntry(4, 1); },
                   FileDamageKind::kCycle, 4, 1, kAny, kAny, kAny, kAny},
        DamageCase{"N88BadEndMark", FsKind::kN88Basic2D,
                   [](FsImage& image) { image.SetTableEntry(4, 0xC9); },
                   FileDamageKind::kBadTableValue, 4, 0xC9, kAny, kAny, kAny,
                   kAny},
        DamageCase{"N88OutOfRangeFromDirectory", FsKind::kN88Basic2D,
                   [](FsImage& image) { image.PatchEntry(0, 0x0A, {200}); },
                   FileDamageKind::kOutOfRange, -1, 200, kAny, kAny, kAny,
                   kAny},
        DamageCase{"N88SystemTrack", FsKind::kN88Basic2D,
                   [](FsImage& image) { image.SetTableEntry(0, 74); },
                   FileDamageKind::kReservedCluster, 0, 74, kAny, kAny, kAny,
                   kAny},
        DamageCase{"N88MissingSector1D", FsKind::kN88Basic1D,
                   [](FsImage& image) {
                     // Sector 3 of file 0's second cluster on the 1D layout. The row expects it to
                     // be reported at track 0, R 12.
                     const auto place = Place(image, 1, 3);
                     image.RemoveSector(place.track, place.r);
                   },
                   FileDamageKind::kMissingSector, kAny, kAny, 0, 12, kAny,
                   kAny},
        // F-BASIC: every table value stays one the format uses.
        DamageCase{"FBasicCycle", FsKind::kFBasic,
                   [](FsImage& image) { image.SetTableEntry(4, 0); },
                   FileDamageKind::kCycle, 4, 0, kAny, kAny, kAny, kAny},
        DamageCase{"FBasicFree", FsKind::kFBasic,
                   [](FsImage& image) { image.SetTableEntry(1, 50); },
                   FileDamageKind::kFreeCluster, 1, 50, kAny, kAny, kAny, kAny},
        DamageCase{"FBasicReserved", FsKind::kFBasic,
                   [](FsImage& image) {
                     // Cluster 50 gets 0xFD and cluster 1 links to it, so the reader meets a
                     // cluster it classes as reserved. FBasicFree makes the same link without the
                     // mark and gets kFreeCluster instead.
                     image.SetTableEntry(50, 0xFD);
                     image.SetTableEntry(1, 50);
                   },
                   FileDamageKind::kReservedCluster, 1, 50, kAny, kAny, kAny,
                   kAny},
        DamageCase{"FBasicShortSector", FsKind::kFBasic,
                   [](FsImage& image) {
                     // The first sector of file 0's third cluster is cut to 0 bytes. It is
                     // reported at track 5, R 1, with have 0 and want 256.
                     const auto place = Place(image, 2, 0);
                     image.ShortenSector(place.track, place.r, 0);
                   },
                   FileDamageKind::kShortSector, kAny, kAny, 5, 1, 0, 256},
        // CP/M: blocks listed in the directory, no table.
        DamageCase{"CpmBlockOutOfRange", FsKind::kCpm,
                   [](FsImage& image) { image.PatchEntry(0, 0x11, {200}); },
                   FileDamageKind::kOutOfRange, kAny, 200, kAny, kAny, kAny,
                   kAny},
        DamageCase{"CpmBlockTwice", FsKind::kCpm,
                   [](FsImage& image) { image.PatchEntry(0, 0x12, {1}); },
                   FileDamageKind::kCycle, kAny, 1, kAny, kAny, kAny, kAny},
        DamageCase{"CpmRecordsBeyondBlocks", FsKind::kCpm,
                   [](FsImage& image) { image.PatchEntry(0, 0x0F, {0x80}); },
                   FileDamageKind::kSizeBeyondChain, kAny, kAny, kAny, kAny,
                   int64_t{5} * 2048, int64_t{128} * 128},
        DamageCase{"CpmMissingSector", FsKind::kCpm,
                   [](FsImage& image) { image.RemoveSector(4, 9); },
                   FileDamageKind::kMissingSector, kAny, kAny, 4, 9, kAny,
                   kAny},
        // FAT12: 9000 bytes take clusters 2 to 10 (1 KiB clusters).
        DamageCase{"FatCycle", FsKind::kFat12,
                   [](FsImage& image) { image.SetTableEntry(6, 3); },
                   FileDamageKind::kCycle, 6, 3, kAny, kAny, kAny, kAny},
        DamageCase{"FatFree", FsKind::kFat12,
                   [](FsImage& image) { image.SetTableEntry(3, 600); },
                   FileDamageKind::kFreeCluster, 3, 600, kAny, kAny, kAny,
                   kAny},
        DamageCase{"FatOutOfRange", FsKind::kFat12,
                   [](FsImage& image) { image.SetTableEntry(3, 0xEEE); },
                   FileDamageKind::kOutOfRange, 3, 0xEEE, kAny, kAny, kAny,
                   kAny},
        DamageCase{"FatBadCluster", FsKind::kFat12,
                   [](FsImage& image) {
                     // The same pattern as FBasicReserved: 0xFF7 on cluster 600 turns FatFree's
                     // free-cluster case into a reserved-cluster case, with the same cluster 3 and
                     // value 600.
                     image.SetTableEntry(600, 0xFF7);
                     image.SetTableEntry(3, 600);
                   },
                   FileDamageKind::kReservedCluster, 3, 600, kAny, kAny, kAny,
                   kAny},
        DamageCase{"FatEndsEarly", FsKind::kFat12,
                   [](FsImage& image) { image.SetTableEntry(5, 0xFFF); },
                   FileDamageKind::kSizeBeyondChain, kAny, kAny, kAny, kAny,
                   4096, 9000},
        DamageCase{"FatSizeBeyondChain", FsKind::kFat12,
                   [](FsImage& image) {
                     // Four bytes, read little-endian, make the recorded size 0x00010000 = 65536.
                     // The chain still holds 9 clusters of 1024, so `have` is 9216.
                     image.PatchEntry(0, 0x1C, {0x00, 0x00, 0x01, 0x00});
                   },
                   FileDamageKind::kSizeBeyondChain, kAny, kAny, kAny, kAny,
                   int64_t{9} * 1024, 65536},
        DamageCase{"FatWideCycle", FsKind::kFatWide,
                   [](FsImage& image) { image.SetTableEntry(40, 3); },
                   FileDamageKind::kCycle, 40, 3, kAny, kAny, kAny, kAny},
        DamageCase{"FatWideOutOfRange", FsKind::kFatWide,
                   [](FsImage& image) { image.SetTableEntry(3, 0xF000); },
                   FileDamageKind::kOutOfRange, 3, 0xF000, kAny, kAny, kAny,
                   kAny},
        DamageCase{"FatMissingSector", FsKind::kFat12Pc98,
                   [](FsImage& image) {
                     // The first sector of file 0's fifth cluster on the PC-98 layout, which the
                     // row expects at track 1, R 8.
                     const auto place = Place(image, 4, 0);
                     image.RemoveSector(place.track, place.r);
                   },
                   FileDamageKind::kMissingSector, kAny, kAny, 1, 8, kAny,
                   kAny}),
    [](const testing::TestParamInfo<DamageCase>& info) {
      // The label becomes the test name. gtest accepts only letters, digits and underscores there,
      // so every label keeps to those.
      return std::string(info.param.label);
    });

// Two files whose chains meet: the one listed first keeps the clusters,
// the later one is marked, and each cluster is followed once.
TEST(FileSystemDamageTest, CrossLinkedChains) {
  // Both formats link clusters through a table, so one SetTableEntry call can join two chains.
  for (const FsKind kind : {FsKind::kHuBasic, FsKind::kFat12}) {
    FsImage image(kind);
    const Bytes first = FileBytes(kDamagedSize, 1);
    ASSERT_EQ(image.AddFile(MakeFsFile("FIRST.BIN", first)), 0);
    ASSERT_EQ(image.AddFile(MakeFsFile("SECOND.BIN", FileBytes(300, 2))), 1);
    ASSERT_EQ(image.AddFile(MakeFsFile("THIRD.BIN", FileBytes(5000, 3))), 2);
    // The third file's second cluster is the first file's second one.
    image.SetTableEntry(image.Clusters(2)[0], image.Clusters(0)[1]);
    // The link set just above makes file 2 run from its own first cluster into file 0's second
    // cluster.
    OpenedDisk disk(image.Build());
    ASSERT_EQ(disk.Files().size(), 3u);
    // File 0 is listed first, so it keeps the shared clusters: it is not marked, and it reads back
    // byte for byte.
    EXPECT_FALSE(disk.Files()[0].damage.Damaged());
    EXPECT_EQ(disk.Read(0), first);
    EXPECT_FALSE(disk.Files()[1].damage.Damaged());
    // File 2 is marked at its own first cluster, and the cluster it ran into is the value.
    const FileDamage& damage = disk.Files()[2].damage;
    EXPECT_EQ(damage.kind, FileDamageKind::kCrossLinked);
    EXPECT_EQ(damage.cluster, image.Clusters(2)[0]);
    EXPECT_EQ(damage.value, image.Clusters(0)[1]);
  }
}

// A CP/M file whose first directory entry is gone starts at its second
// logical extent: the bytes before it are not there.
TEST(FileSystemDamageTest, CpmMissingExtent) {
  // 40000 bytes take more than one directory entry; CpmSecondEntry in the listing tests shows them
  // spanning a second entry.
  FsImage image(FsKind::kCpm);
  ASSERT_EQ(image.AddFile(MakeFsFile("BIG.DAT", FileBytes(40000, 3))), 0);
  // 0xE5 in byte 0 is CP/M's unused-entry mark, so the entry holding the file's first extent no
  // longer counts. Only the later entry is left.
  image.PatchEntry(0, 0, {0xE5});
  OpenedDisk disk(image.Build());
  ASSERT_EQ(disk.Kind(), "cpm");
  ASSERT_EQ(disk.Files().size(), 1u);
  EXPECT_EQ(disk.Files()[0].damage.kind, FileDamageKind::kMissingExtent);
  EXPECT_EQ(disk.Files()[0].damage.value, 0);
}

// A folder that holds itself is read once: the loop is told on the
// folder, and nothing is listed twice.
TEST(FileSystemDamageTest, FatFolderLoop) {
  FsImage image(FsKind::kFat12);
  // LOOP is allocated before IN.TXT, and the hard-coded folderCluster below relies on LOOP getting
  // cluster 2, the first FAT data cluster.
  ASSERT_TRUE(image.AddFolder("LOOP"));
  d88image::FsFile inner = MakeFsFile("IN.TXT", FileBytes(10, 4));
  inner.folder = "LOOP";
  ASSERT_GE(image.AddFile(inner), 0);
  // A second entry in the folder, a folder pointing back at it.
  const int folderCluster = 2;
  Bytes* sector = image.Sector(image.ClusterSector(folderCluster, 0).track,
                               image.ClusterSector(folderCluster, 0).r);
  ASSERT_NE(sector, nullptr);
  // A 32-byte FAT directory entry: the name 'B' padded with spaces, attribute 0x10 (directory),
  // everything from 0x0C zeroed, and the start cluster at 0x1A set to LOOP's own cluster.
  Bytes entry(32, 0x20);
  entry[0] = 'B';
  entry[0x0B] = 0x10;
  std::fill(entry.begin() + 0x0C, entry.end(), 0);
  entry[0x1A] = static_cast<uint8_t>(folderCluster);
  // Written at byte 96, the fourth 32-byte slot of LOOP's first sector.
  std::copy(entry.begin(), entry.end(), sector->begin() + 96);
  OpenedDisk disk(image.Build());
  ASSERT_EQ(disk.Kind(), "fat12");
  // LOOP, IN.TXT and B, each once: B is not followed back into LOOP.
  ASSERT_EQ(disk.Files().size(), 3u);
  EXPECT_EQ(disk.Files()[0].name, "LOOP");
  EXPECT_EQ(disk.Files()[1].name, "LOOP/IN.TXT");
  EXPECT_EQ(disk.Files()[2].name, "LOOP/B");
  // The loop is reported on the entry that points back, while LOOP itself stays undamaged.
  EXPECT_EQ(disk.Files()[2].damage.kind, FileDamageKind::kFolderLoop);
  EXPECT_FALSE(disk.Files()[0].damage.Damaged());
}

// An image cut off inside a file's sector: that sector is short, the read
// stops before it, and no byte past the image is read (ASan builds check
// that on the exact buffer).
TEST(FileSystemDamageTest, ImageEndingInsideAFile) {
  FsImage image(FsKind::kHuBasic);
  ASSERT_EQ(image.AddFile(MakeFsFile("A.BIN", FileBytes(300, 5))), 0);
  ASSERT_EQ(image.AddFile(MakeFsFile("LAST.BIN", FileBytes(5000, 6))), 1);
  // Leave out the empty tracks after the last file, then cut.
  Bytes built = image.Builder(true).Build();
  // Drops 4096 bytes, then adds 100 back: the image loses 3996 bytes and ends 100 bytes into what
  // was its last 4096. Where that falls relative to a sector header depends on the layout, which
  // is why either short or missing is accepted.
  built.resize(built.size() - 4096 + 100);
  OpenedDisk disk(built);
  ASSERT_EQ(disk.Kind(), "hubasic");
  ASSERT_EQ(disk.Files().size(), 2u);
  EXPECT_FALSE(disk.Files()[0].damage.Damaged());
  const FileDamage& damage = disk.Files()[1].damage;
  EXPECT_TRUE(damage.kind == FileDamageKind::kShortSector ||
              damage.kind == FileDamageKind::kMissingSector)
      << DescribeDamage(damage);
  FileDamage read;
  // The read must report the same kind as the listing.
  disk.Read(1, &read);
  EXPECT_EQ(read.kind, damage.kind);
}

// A directory sector that is missing: the files before it are listed and
// the loss is told.
TEST(FileSystemDamageTest, MissingDirectorySector) {
  // Twelve 10-byte files make the directory span more than one sector.
  FsImage image(FsKind::kHuBasic);
  for (int i = 0; i < 12; ++i) {
    ASSERT_GE(image.AddFile(MakeFsFile("F" + std::to_string(i) + ".BIN",
                                       FileBytes(10, i))),
              0);
  }
  // Removes a directory sector. Only the 8 files in the sectors before it are listed.
  image.RemoveSector(1, 2);
  OpenedDisk disk(image.Build());
  ASSERT_EQ(disk.Kind(), "hubasic");
  EXPECT_EQ(disk.Files().size(), 8u);
  // A directory loss is recorded once in the disk's info rather than on any file, with the removed
  // R.
  ASSERT_EQ(disk.Disk().Info().directoryDamage.size(), 1u);
  EXPECT_EQ(disk.Disk().Info().directoryDamage[0].kind,
            FileDamageKind::kMissingSector);
  EXPECT_EQ(disk.Disk().Info().directoryDamage[0].r, 2);
}

// Pins the exact words returned for a sample of kinds, so a changed spelling fails here.
TEST(FileSystemDamageTest, WordsAreStable) {
  EXPECT_STREQ(FileDamageWord(FileDamageKind::kCycle), "cycle");
  EXPECT_STREQ(FileDamageWord(FileDamageKind::kSizeBeyondChain),
               "size-beyond-chain");
  EXPECT_STREQ(FileSystemKindWord(FileSystemKind::kN88Basic), "n88basic");
  EXPECT_STREQ(FileSizeRuleWord(FileSizeRule::kRecords), "records");
}

}  // namespace

}  // namespace d88
