// Putting files back: cut then put gives the same file, new content put
// and cut again gives that content, only the cut sectors' data changes,
// and each refusal is the right one, shown on a small image.
#include "put_plan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cut_runs.h"
#include "cut_table.h"
#include "d88_image_writer.h"
#include "sample_images.h"
#include "scratch_dir.h"

namespace d88 {

namespace {

using d88image::Bytes;
using d88image::ImageBuilder;
using d88image::MakeTrack;
using d88image::SectorRecord;

class PutPlanTest : public testing::Test {
 protected:
  // Takes `file` as the image to put into.
  void Load(const Bytes& file) {
    image = file;
    ASSERT_TRUE(reader.OpenMemory(image.data(), image.size()));
  }

  // The files d88cut writes for the loaded image, as it reads them.
  std::vector<PutFile> Cut() {
    reader.SelectImage(kCutImage);
    reader.SetSectorRange(kCutFirstSector, kCutLastSector);
    std::vector<PutFile> cut;
    for (const CutEntry& entry : kCutTable) {
      PutFile file{entry.name, Bytes(static_cast<size_t>(entry.length), 0)};
      if (reader.ReadSectors(entry.track, entry.c, entry.h, entry.r, entry.n,
                             file.bytes.data(), entry.length) > 0) {
        cut.push_back(file);
      }
    }
    return cut;
  }

  PutPlan Plan(const std::vector<PutFile>& put, bool force = false) {
    return PlanPut(reader, image, put, force);
  }

  // Puts `put` and loads the result.
  void PutAndReload(const std::vector<PutFile>& put) {
    const PutPlan plan = Plan(put);
    ASSERT_FALSE(plan.Refused()) << static_cast<int>(plan.problem.refusal);
    Bytes result = image;
    ApplyPut(plan, result);
    Load(result);
  }

  d88test::ScratchDir dir;
  Bytes image;
  D88Reader reader;
};

// Where a track's first record lies in the 2D sample.
constexpr uint32_t TrackStart(int track) { return 688 + track * 16 * 272; }
constexpr uint32_t kTrack44 = TrackStart(44);

// A record header as stored: ID, the count it claims, its data size.
std::vector<uint8_t> Header(uint8_t c, uint8_t h, uint8_t r, uint16_t count,
                            uint16_t size) {
  std::vector<uint8_t> header(16, 0);
  header[0] = c;
  header[1] = h;
  header[2] = r;
  header[3] = 1;
  header[4] = static_cast<uint8_t>(count);
  header[5] = static_cast<uint8_t>(count >> 8);
  header[14] = static_cast<uint8_t>(size);
  header[15] = static_cast<uint8_t>(size >> 8);
  return header;
}

TEST_F(PutPlanTest, CutThenPutGivesTheSameFile) {
  for (const Bytes& file :
       {d88image::Make2DImage().Build(), d88test::ShortSectorSample()}) {
    Load(file);
    const std::vector<PutFile> cut = Cut();
    ASSERT_FALSE(cut.empty());
    const PutPlan plan = Plan(cut);
    ASSERT_FALSE(plan.Refused());
    Bytes result = image;
    ApplyPut(plan, result);
    EXPECT_EQ(result, file);
    for (const PutSummary& summary : plan.files) EXPECT_EQ(summary.changed, 0);
  }
}

TEST_F(PutPlanTest, NewContentComesBackAndOnlySectorDataChanges) {
  Load(d88test::ShortSectorSample());
  const Bytes before = image;
  std::mt19937 random(16);
  std::vector<PutFile> put = Cut();
  ASSERT_EQ(put.size(), 2u);  // MUSIC's track is absent
  // PROG holds 40 sectors and 128 bytes of the 41st; PROG2 is whole.
  const size_t covered[] = {40 * 256 + 128, 24576};
  for (size_t i = 0; i < put.size(); ++i) {
    for (size_t k = 0; k < covered[i]; ++k) {
      put[i].bytes[k] = static_cast<uint8_t>(random());
    }
  }
  PutAndReload(put);
  EXPECT_EQ(Cut()[0].bytes, put[0].bytes);
  EXPECT_EQ(Cut()[1].bytes, put[1].bytes);
  // Every byte that changed is sector data: the 16 bytes before each
  // 256-byte sector of the sample are its header, and the 688 the image's.
  size_t changed = 0;
  for (size_t at = 0; at < before.size(); ++at) {
    if (image[at] == before[at]) continue;
    ++changed;
    ASSERT_GE(at, 688u);
  }
  EXPECT_GT(changed, 34000u);
  std::vector<D88RecordHeader> headers(16);
  for (int32_t track = 0; track < 80; ++track) {
    if (track == 44) continue;
    ASSERT_EQ(reader.ReadRecordHeaders(track, headers.data(), 16), 16);
  }
}

// The 2D sample where PROG2's last track (30) points inside MUSIC's first
// sector, at a record header of its own 40 bytes into the data: one record
// C15 H0 R1 claiming 1 record, whose 200 bytes of data are the rest of
// MUSIC's sector. The two cuts share bytes, and PROG2's walk reads a header
// inside MUSIC's data.
Bytes Shared() {
  ImageBuilder shared = d88image::Make2DImage();
  std::vector<SectorRecord> music = MakeTrack(22, 0);
  const uint8_t embedded[16] = {15, 0, 1, 1, 1, 0, 0,   0,
                                0,  0, 0, 0, 0, 0, 200, 0};
  std::copy(embedded, embedded + 16, music[0].data.begin() + 40);
  shared.ReplaceTrack(44, music);
  shared.SetTrackOffset(30, kTrack44 + 16 + 40);
  return shared.Build();
}

TEST_F(PutPlanTest, RefusalsChangeNothing) {
  Load(Shared());
  std::vector<PutFile> cut = Cut();
  ASSERT_EQ(cut.size(), 3u);

  struct Case {
    const char* what;
    std::vector<PutFile> files;
    bool force;
    PutRefusal refusal;
  };
  std::vector<PutFile> wrongSize = {cut[2]};
  wrongSize[0].bytes.pop_back();
  std::vector<PutFile> header = {cut[2]};
  header[0].bytes[44] ^= 0xFF;  // the embedded header's count
  std::vector<PutFile> data = {cut[2]};
  data[0].bytes[10] ^= 0xFF;  // data no cut's walk reads as a header
  const Case cases[] = {
      {"nothing to put",
       {{"OTHER", Bytes(10, 1)}},
       false,
       PutRefusal::kNoFiles},
      {"a file of the wrong size", wrongSize, false, PutRefusal::kWrongSize},
      {"a change to a record header a walk reads", header, false,
       PutRefusal::kChangesHeader},
      {"a change to plain data", data, false, PutRefusal::kNone},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const PutPlan plan = Plan(test.files, test.force);
    EXPECT_EQ(plan.problem.refusal, test.refusal);
    if (test.refusal != PutRefusal::kNone) {
      EXPECT_TRUE(plan.writes.empty());
    }
  }
  const PutPlan refused = Plan(header);
  EXPECT_EQ(refused.problem.file, "MUSIC");
  EXPECT_EQ(refused.problem.track, 30);
  EXPECT_EQ(refused.problem.imageOffset, kTrack44 + 16 + 44);
}

TEST_F(PutPlanTest, WriteProtectionNeedsForce) {
  Load(d88image::Make2DImage().SetWriteProtect(0x10).Build());
  const std::vector<PutFile> cut = Cut();
  EXPECT_EQ(Plan(cut).problem.refusal, PutRefusal::kWriteProtected);
  EXPECT_FALSE(Plan(cut, true).Refused());
}

TEST_F(PutPlanTest, BytesWhereTheImageHasNoSectorAreRefused) {
  Load(d88test::ShortSectorSample());
  std::vector<PutFile> put = Cut();
  // Past the 128 bytes of the short sector, the file must be zeros.
  put[0].bytes[40 * 256 + 128] = 1;
  const PutPlan plan = Plan({put[0]});
  EXPECT_EQ(plan.problem.refusal, PutRefusal::kBytesWithoutSector);
  EXPECT_EQ(plan.problem.fileOffset, 40 * 256 + 128);
  EXPECT_EQ(plan.problem.covered, 40 * 256 + 128);
  EXPECT_EQ(plan.problem.run.map.stop, D88Stop::kShortData);
  // A file for a cut that reads nothing here.
  EXPECT_EQ(Plan({{"MUSIC", Bytes(3072, 0)}}).problem.refusal,
            PutRefusal::kNoSector);
  // A run that reads only part of its first sector cuts nothing (d88cut
  // writes no file for it), so nothing goes back through it either.
  ImageBuilder partial = d88image::Make2DImage();
  std::vector<SectorRecord> track44 = MakeTrack(22, 0);
  track44[0].data.resize(100);
  partial.ReplaceTrack(44, track44);
  Load(partial.Build());
  Bytes music(3072, 0);
  music[0] = 1;
  const PutPlan partialPlan = Plan({{"MUSIC", music}});
  EXPECT_EQ(partialPlan.problem.refusal, PutRefusal::kNoSector);
  EXPECT_EQ(partialPlan.problem.run.map.stop, D88Stop::kShortData);
  // No image at all.
  Load(Bytes(100, 0));
  EXPECT_EQ(Plan({{"PROG", Bytes(24576, 0)}}).problem.refusal,
            PutRefusal::kNoImage);
}

TEST_F(PutPlanTest, FilesThatShareASectorMustAgree) {
  Load(Shared());
  std::vector<PutFile> cut = Cut();
  ASSERT_EQ(cut.size(), 3u);
  // PROG2 reads tracks 25 to 29 whole and 200 bytes of track 30's sector.
  cut[1].bytes[5 * 4096 + 10] ^= 0x55;
  cut[2].bytes[56 + 10] ^= 0xAA;
  const PutPlan plan = Plan(cut);
  EXPECT_EQ(plan.problem.refusal, PutRefusal::kFilesDisagree);
  EXPECT_EQ(plan.problem.file, "PROG2");
  EXPECT_EQ(plan.problem.otherFile, "MUSIC");
  EXPECT_EQ(plan.problem.imageOffset, kTrack44 + 16 + 56 + 10);
  // The same change in both is no disagreement.
  cut[2].bytes[56 + 10] ^= 0xAA ^ 0x55;
  EXPECT_FALSE(Plan(cut).Refused());
}

TEST_F(PutPlanTest, BytesOutsideTheFirstImageStayAsTheyAre) {
  // MUSIC's track entry equals the disk size: its records are read from
  // the second image's header, whose name is made a record header C22 H0
  // R1 N1 claiming 1 record of 256 bytes.
  ImageBuilder first = d88image::Make2DImage();
  Bytes file = first.Build();
  const uint32_t size = static_cast<uint32_t>(file.size());
  d88image::PutLe32(file, 32 + 4 * 44, size);
  d88image::Append(file, ImageBuilder()
                             .SetName(std::string("\x16\x00\x01\x01\x01\x00"
                                                  "\x00\x00\x00\x00\x00\x00"
                                                  "\x00\x00\x00\x01",
                                                  16))
                             .Build());
  Load(file);
  std::vector<PutFile> cut = Cut();
  ASSERT_EQ(cut.size(), 3u);
  EXPECT_FALSE(Plan(cut).Refused());
  cut[2].bytes[0] ^= 1;
  const PutPlan plan = Plan({cut[2]});
  EXPECT_EQ(plan.problem.refusal, PutRefusal::kOutsideImage);
  EXPECT_EQ(plan.problem.imageOffset, size + 16);
}

// The image ends inside MUSIC's first sector (its disk size says so): the
// byte at its end is the first outside it.
TEST_F(PutPlanTest, TheImageEndsWhereItsDiskSizeSays) {
  Load(d88image::Make2DImage().SetDiskSize(kTrack44 + 16 + 100).Build());
  std::vector<PutFile> cut = Cut();
  ASSERT_EQ(cut.back().name, "MUSIC");
  EXPECT_FALSE(Plan(cut).Refused());
  PutFile inside = cut.back();
  inside.bytes[99] ^= 1;
  EXPECT_FALSE(Plan({inside}).Refused());
  PutFile outside = cut.back();
  outside.bytes[100] ^= 1;
  const PutPlan plan = Plan({outside});
  EXPECT_EQ(plan.problem.refusal, PutRefusal::kOutsideImage);
  EXPECT_EQ(plan.problem.imageOffset, kTrack44 + 16 + 100);
}

// The planner reads the bytes it is given and no others: the reader it is
// handed is opened on them, whatever the reader held before, so a file
// that grew or shrank after it was opened cannot mislead the plan.
TEST_F(PutPlanTest, ThePlanWalksTheBytesItChanges) {
  const Bytes sample = d88image::Make2DImage().Build();
  Load(sample);
  std::vector<PutFile> put = Cut();
  put[2].bytes[100] ^= 1;
  const PutPlan expected = Plan(put);
  ASSERT_FALSE(expected.Refused());
  Bytes shorter(sample.begin(), sample.begin() + kTrack44 + 100);
  Bytes longer = sample;
  longer.insert(longer.begin() + 700, 5000, 0xE5);
  for (const Bytes* other : {&shorter, &longer}) {
    ASSERT_TRUE(reader.OpenMemory(other->data(), other->size()));
    const PutPlan plan = PlanPut(reader, sample, put, false);
    ASSERT_FALSE(plan.Refused());
    ASSERT_EQ(plan.writes.size(), expected.writes.size());
    for (size_t i = 0; i < plan.writes.size(); ++i) {
      EXPECT_EQ(plan.writes[i].offset, expected.writes[i].offset);
      EXPECT_EQ(plan.writes[i].bytes, expected.writes[i].bytes);
    }
    // The reader is left on the planned bytes.
    EXPECT_EQ(reader.GetFileSize(), static_cast<int64_t>(sample.size()));
  }
}

// Tracks that are no cut's, whose table entries point inside PROG's
// sectors: track 50 (and 60, the same entry) 40 bytes into the first
// sector's data, where d88ls lists one record C25 H0 R1; track 52 at the
// sector's last byte; track 53 into the second record's header, reaching 8
// bytes into its data. A put that would change one of those headers is
// refused, naming the lowest track that reads it; other bytes go back.
TEST_F(PutPlanTest, AnotherTracksHeaderInsideACutsSectorIsKept) {
  ImageBuilder builder = d88image::Make2DImage();
  std::vector<SectorRecord> prog = MakeTrack(9, 1);
  const std::vector<uint8_t> header = Header(25, 0, 1, 1, 100);
  std::copy(header.begin(), header.end(), prog[0].data.begin() + 40);
  builder.ReplaceTrack(19, prog);
  const uint32_t data = TrackStart(19) + 16;
  builder.SetTrackOffset(50, data + 40);
  builder.SetTrackOffset(60, data + 40);
  builder.SetTrackOffset(52, data + 255);
  builder.SetTrackOffset(53, data + 256 + 8);
  Load(builder.Build());
  const std::vector<PutFile> cut = Cut();
  ASSERT_EQ(cut.size(), 3u);
  struct Case {
    const char* what;
    size_t at;      // the byte of PROG changed
    int32_t track;  // -1: accepted
    int64_t imageOffset;
  };
  const Case cases[] = {
      {"the header's first byte", 40, 50, data + 40},
      {"its last byte", 55, 50, data + 55},
      {"the byte before it", 39, -1, 0},
      {"the byte after it", 56, -1, 0},
      {"a header from the sector's last byte", 255, 52, data + 255},
      {"a header from before the sector", 256 + 7, 53, data + 272 + 7},
      {"another sector", 5000, -1, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    std::vector<PutFile> put = cut;
    put[0].bytes[test.at] ^= 0x80;
    const PutPlan plan = Plan(put);
    if (test.track < 0) {
      EXPECT_FALSE(plan.Refused());
      continue;
    }
    EXPECT_EQ(plan.problem.refusal, PutRefusal::kChangesHeader);
    EXPECT_EQ(plan.problem.file, "PROG");
    EXPECT_EQ(plan.problem.track, test.track);
    EXPECT_FALSE(plan.problem.cutWalk);
    EXPECT_EQ(plan.problem.imageOffset, test.imageOffset);
    EXPECT_TRUE(plan.writes.empty());
  }
}

// MUSIC's track entry points into the image header, 600 bytes in: its
// record header there is entries 142 to 145 of the table, and its sector's
// data runs on over the rest of the header and track 0's first record
// header. Neither may change; the data after them may.
TEST_F(PutPlanTest, TheImageHeaderAndTheFirstTracksHeaderAreKept) {
  Bytes file = d88image::Make2DImage().Build();
  d88image::PutLe32(file, 32 + 4 * 44, 600);
  const std::vector<uint8_t> header = Header(22, 0, 1, 1, 256);
  std::copy(header.begin(), header.end(), file.begin() + 600);
  Load(file);
  std::vector<PutFile> cut = Cut();
  ASSERT_EQ(cut.size(), 3u);
  ASSERT_EQ(cut[2].name, "MUSIC");
  EXPECT_FALSE(Plan(cut).Refused());
  struct Case {
    size_t at;  // the byte of MUSIC changed
    int32_t track;
    bool refused;
  };
  const Case cases[] = {
      {0, -1, true},    // image byte 616
      {71, -1, true},   // 687, the header's last
      {72, 0, true},    // 688, track 0's first record header
      {87, 0, true},    // 703, its last byte
      {88, -1, false},  // 704, track 0's first sector's data
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.at);
    PutFile music = cut[2];
    music.bytes[test.at] ^= 0x01;
    const PutPlan plan = Plan({music});
    if (!test.refused) {
      EXPECT_FALSE(plan.Refused());
      continue;
    }
    EXPECT_EQ(plan.problem.refusal, PutRefusal::kChangesHeader);
    EXPECT_EQ(plan.problem.track, test.track);
    EXPECT_EQ(plan.problem.imageOffset, static_cast<int64_t>(616 + test.at));
  }
}

// Headers in changed bytes are found wherever the other changes lie: two
// tracks that are no cut's point into PROG's and MUSIC's first sectors.
TEST_F(PutPlanTest, EveryChangedHeaderIsFoundAmongOtherChanges) {
  ImageBuilder builder = d88image::Make2DImage();
  std::vector<SectorRecord> prog = MakeTrack(9, 1);
  std::vector<SectorRecord> music = MakeTrack(22, 0);
  const std::vector<uint8_t> header = Header(25, 0, 1, 1, 100);
  std::copy(header.begin(), header.end(), prog[0].data.begin() + 40);
  std::copy(header.begin(), header.end(), music[0].data.begin() + 40);
  builder.ReplaceTrack(19, prog).ReplaceTrack(44, music);
  builder.SetTrackOffset(50, TrackStart(19) + 16 + 40);
  builder.SetTrackOffset(51, kTrack44 + 16 + 40);
  Load(builder.Build());
  const std::vector<PutFile> cut = Cut();
  ASSERT_EQ(cut.size(), 3u);
  struct Case {
    const char* what;
    std::vector<std::pair<size_t, size_t>> changes;  // (file, byte)
    int32_t track;                                   // -1: accepted
  };
  const Case cases[] = {
      {"data of both", {{0, 10}, {2, 10}, {0, 20000}}, -1},
      {"PROG's data, MUSIC's header", {{0, 10}, {2, 45}}, 51},
      {"PROG's header, MUSIC's data", {{0, 45}, {2, 100}}, 50},
      {"MUSIC's header, then PROG's far data", {{2, 41}, {0, 24575}}, 51},
      {"both headers", {{0, 50}, {2, 50}}, 50},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    std::vector<PutFile> put = cut;
    for (const auto& [file, at] : test.changes) put[file].bytes[at] ^= 1;
    const PutPlan plan = Plan(put);
    if (test.track < 0) {
      EXPECT_FALSE(plan.Refused());
    } else {
      EXPECT_EQ(plan.problem.refusal, PutRefusal::kChangesHeader);
      EXPECT_EQ(plan.problem.track, test.track);
    }
  }
}

// PROG2's run stops on track 30, whose entry points at a record header
// inside MUSIC's twelfth sector; MUSIC is the file's last track. Each way
// a walk can end, the headers the stopped walk read keep their bytes, and
// the bytes around them go back.
TEST_F(PutPlanTest, HeadersAStoppedWalkReadAreKeptForEveryEnd) {
  struct Case {
    const char* what;
    std::vector<uint8_t> header;  // at byte 40 of MUSIC's 12th sector
    // Where the file ends, from that header; 0: where the image does.
    size_t end;
    D88Stop stop;
  };
  const Case cases[] = {
      {"a record claiming 0 records", Header(15, 0, 1, 0, 200), 0,
       D88Stop::kZeroCount},
      {"the record its count names the last", Header(15, 0, 99, 1, 200), 0,
       D88Stop::kLastRecord},
      {"the file ends in the next header", Header(15, 0, 99, 5, 200),
       16 + 200 + 8, D88Stop::kFileEndsInWalk},
      {"short data", Header(15, 0, 1, 1, 100), 0, D88Stop::kShortData},
      {"the file ends in the data", Header(15, 0, 1, 1, 200), 16 + 100,
       D88Stop::kFileEndsInData},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    ImageBuilder builder = d88image::Make2DImage();
    std::vector<SectorRecord> music = MakeTrack(22, 0);
    std::copy(test.header.begin(), test.header.end(),
              music[11].data.begin() + 40);
    builder.ReplaceTrack(79, music);
    builder.SetTrackOffset(44, TrackStart(79));
    const uint32_t embedded = TrackStart(79) + 11 * 272 + 16 + 40;
    builder.SetTrackOffset(30, embedded);
    Bytes file = builder.Build();
    if (test.end != 0) file.resize(embedded + test.end);
    Load(file);
    std::vector<CutRun> runs;
    ASSERT_TRUE(MapCuts(reader, runs));
    ASSERT_EQ(runs[1].map.stop, test.stop);
    ASSERT_EQ(runs[1].map.track, 30);
    const std::vector<PutFile> cut = Cut();
    const PutFile* music12 = nullptr;
    for (const PutFile& cutFile : cut) {
      if (cutFile.name == "MUSIC") music12 = &cutFile;
    }
    ASSERT_NE(music12, nullptr);
    // Unchanged, everything goes back.
    EXPECT_FALSE(Plan(cut).Refused());
    for (const size_t at : {size_t{40}, size_t{47}, size_t{55}}) {
      SCOPED_TRACE(at);
      PutFile put = *music12;
      put.bytes[size_t{11} * 256 + at] ^= 0x40;
      const PutPlan plan = Plan({put});
      EXPECT_EQ(plan.problem.refusal, PutRefusal::kChangesHeader);
      EXPECT_EQ(plan.problem.track, 30);
      EXPECT_TRUE(plan.problem.cutWalk);
      EXPECT_EQ(plan.problem.imageOffset, embedded + at - 40);
    }
    PutFile before = *music12;
    before.bytes[11 * 256 + 39] ^= 0x40;
    EXPECT_FALSE(Plan({before}).Refused());
  }
}

}  // namespace

}  // namespace d88
