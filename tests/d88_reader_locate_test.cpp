// The reader against an independent model of its walks over the file's
// bytes (d88_reader_model.h): on images larger than its 64 KiB window,
// with records straddling the window's edges and files cut at its
// multiples, the reads and the maps of runs must be the model's, byte for
// byte. Then the reasons Locate gives, the header fields it names, and the
// 2 GiB bound every platform shares.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "d88_image_writer.h"
#include "d88_reader_model.h"
#include "d88reader/d88_reader.h"
#include "loaded_reader.h"
#include "sample_images.h"

namespace d88 {

namespace {

using d88image::Bytes;
using d88image::ImageBuilder;
using d88image::MakeTrack;
using d88image::SectorRecord;

class LocateTest : public d88test::LoadedReaderTest {
 protected:
  // Every sector read, and a set of runs, by the reader and by the model;
  // false at the first difference.
  void SameAsModel(const Bytes& file, const std::string& what) {
    SCOPED_TRACE(what);
    Load(file);
    d88test::ReaderModel model(file);
    for (int32_t track = 0; track < 8; ++track) {
      for (int32_t r = 0; r <= 18; ++r) {
        for (const int32_t length : {1, 128, 256, 70000}) {
          std::vector<uint8_t> got(70000, 0xA5);
          std::vector<uint8_t> expected(70000, 0xA5);
          const int32_t c = track / 2;
          const int32_t h = track % 2;
          ASSERT_EQ(
              reader.ReadSector(track, c, h, r, 1, got.data(), length),
              model.ReadSector(track, c, h, r, 1, expected.data(), length))
              << track << " R" << r << " " << length;
          ASSERT_EQ(got, expected) << track << " R" << r << " " << length;
        }
      }
    }
    for (const int32_t track : {0, 1, 3}) {
      for (const int32_t r : {1, 7, 16}) {
        for (const int32_t length : {256, 4000, 40 * 256, 200 * 256 + 3}) {
          SameRun(model, track, r, length);
        }
      }
    }
  }

  void SameRun(const d88test::ReaderModel& model, int32_t track, int32_t r,
               int32_t length) {
    const int32_t c = track / 2;
    const int32_t h = track % 2;
    std::vector<uint8_t> got(static_cast<size_t>(length), 0x5A);
    std::vector<uint8_t> expected(static_cast<size_t>(length), 0x5A);
    std::vector<D88Chunk> modelChunks;
    std::vector<D88WalkRange> searches;
    D88Stop modelStop = D88Stop::kNone;
    int32_t modelStopR = 0;
    const int32_t total =
        model.ReadSectors(track, c, h, r, 1, expected.data(), length,
                          &modelChunks, &modelStop, &modelStopR, &searches);
    ASSERT_EQ(reader.ReadSectors(track, c, h, r, 1, got.data(), length), total);
    ASSERT_EQ(got, expected);

    std::vector<D88Chunk> chunks(static_cast<size_t>(length / 256 + 2));
    std::vector<D88WalkRange> walks(chunks.size());
    D88RunMap map{};
    map.chunks = chunks.data();
    map.capacity = static_cast<int32_t>(chunks.size());
    map.walks = walks.data();
    map.walkCapacity = static_cast<int32_t>(walks.size());
    ASSERT_EQ(reader.LocateSectors(track, c, h, r, 1, length, map), total);
    // Every header a search of the run reads, the one it stops at
    // included, lies in a walk the map reports from the same track start,
    // and every walk starts at its track's first record.
    ASSERT_LE(map.walkCount, map.walkCapacity);
    for (const D88WalkRange& search : searches) {
      bool covered = false;
      for (int32_t w = 0; w < map.walkCount; ++w) {
        covered = covered || (walks[w].first == search.first &&
                              walks[w].end >= search.end);
      }
      EXPECT_TRUE(covered) << "track " << search.track << " search to "
                           << search.end;
    }
    for (int32_t w = 0; w < map.walkCount; ++w) {
      D88SectorLocation where;
      reader.LocateTrack(walks[w].track, where);
      EXPECT_EQ(walks[w].first, where.trackStart);
      EXPECT_LE(walks[w].first, walks[w].end);
    }
    EXPECT_EQ(map.total, total);
    EXPECT_EQ(map.stop, modelStop);
    if (modelStop != D88Stop::kNone) {
      EXPECT_EQ(map.r, modelStopR);
    }
    ASSERT_EQ(map.count, static_cast<int32_t>(modelChunks.size()));
    for (size_t i = 0; i < modelChunks.size(); ++i) {
      EXPECT_EQ(chunks[i].offset, modelChunks[i].offset) << i;
      EXPECT_EQ(chunks[i].length, modelChunks[i].length) << i;
      EXPECT_EQ(chunks[i].whole, modelChunks[i].whole) << i;
      EXPECT_EQ(chunks[i].record, modelChunks[i].record) << i;
      EXPECT_EQ(chunks[i].recordOffset, modelChunks[i].recordOffset) << i;
    }
  }
};

// Eight tracks of sectors whose sizes push record headers across the
// window's edges: a raw track of `pad` bytes first shifts them all.
Bytes LargeImage(int pad) {
  ImageBuilder image;
  image.AddRawTrack(100, Bytes(static_cast<size_t>(pad), 0xEE));
  for (int t = 0; t < 8; ++t) {
    std::vector<SectorRecord> records = MakeTrack(t / 2, t % 2, 16, 1);
    for (size_t k = 0; k < records.size(); ++k) {
      // Sizes from 0 to a whole 8 KiB: some records are larger than a run's
      // chunk, some shorter, and the track sizes are no multiple of 16.
      records[k].data.resize((k * 1531 + static_cast<size_t>(t) * 977) % 8193);
    }
    image.AddTrack(t, records);
  }
  return image.Build();
}

TEST_F(LocateTest, ReadsAndMapsAreTheModelsAcrossTheWindowsEdges) {
  for (const int pad : {0, 7, 65536 - 688 - 8, 65536 - 688 + 3, 131072 - 700}) {
    const Bytes whole = LargeImage(pad);
    ASSERT_GT(whole.size(), 3u * 65536);
    SameAsModel(whole, "pad " + std::to_string(pad));
    // Files cut at and around the window's multiples, inside headers and
    // inside data.
    for (const size_t edge : {65536u, 131072u, 196608u}) {
      for (const int delta : {-17, -1, 0, 1, 9}) {
        Bytes cut = whole;
        cut.resize(edge + static_cast<size_t>(static_cast<int64_t>(delta)));
        SameAsModel(cut, "pad " + std::to_string(pad) + ", cut at " +
                             std::to_string(cut.size()));
      }
    }
  }
}

TEST_F(LocateTest, RandomDamageAgreesWithTheModel) {
  std::mt19937 random(151612);
  auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int imageNumber = 0; imageNumber < 40; ++imageNumber) {
    ImageBuilder image;
    for (int t = 0; t < 6; ++t) {
      std::vector<SectorRecord> records = MakeTrack(t / 2, t % 2, pick(1, 30));
      for (int d = pick(0, 5); d > 0; --d) {
        SectorRecord& record = records[static_cast<size_t>(
            pick(0, static_cast<int>(records.size() - 1)))];
        switch (pick(0, 4)) {
          case 0:
            record.sectorCount = static_cast<uint16_t>(pick(0, 60));
            break;
          case 1:
            record.data.resize(static_cast<size_t>(pick(0, 9000)));
            break;
          case 2:
            record.r = static_cast<uint8_t>(pick(0, 20));
            break;
          case 3:
            record.n = static_cast<uint8_t>(pick(0, 2));
            break;
          default:
            std::swap(record, records.back());
            break;
        }
      }
      image.AddTrack(t, records);
    }
    Bytes file = image.Build();
    if (pick(0, 2) == 0) {
      file.resize(
          static_cast<size_t>(pick(688, static_cast<int>(file.size()))));
    }
    SameAsModel(file, "image " + std::to_string(imageNumber));
  }
}

TEST_F(LocateTest, SaysWhyASectorIsNotThere) {
  std::vector<SectorRecord> zero = MakeTrack(0, 1, 4);
  zero[2].sectorCount = 0;
  std::vector<SectorRecord> runsOut = MakeTrack(1, 0, 4);
  for (SectorRecord& record : runsOut) record.sectorCount = 9;
  ImageBuilder image;
  image.AddTrack(0, MakeTrack(0, 0, 4))
      .AddTrack(1, zero)
      .AddTrack(2, runsOut)
      .SetTrackOffset(3, 1u << 31)
      .SetTrackOffset(4, 5000000)
      .SetTrackOffset(5, 688 + 4 * 272 * 3 - 8);
  Bytes file = image.Build();
  // Track 2's walk runs on into the end of the file; track 5's entry
  // points 8 bytes before the end.
  file.resize(688 + 3 * 4 * 272);
  Load(file);
  // Where each track starts; -1 where its lookup fails.
  const int64_t start[] = {
      688, 688 + 4 * 272, 688 + 8 * 272, -1, -1, 688 + 4 * 272 * 3 - 8, -1};
  struct Case {
    int32_t track, c, h, r;
    D88Stop stop;
    int32_t records;
  };
  const Case cases[] = {
      {0, 0, 0, 3, D88Stop::kNone, 3},
      {0, 0, 0, 9, D88Stop::kLastRecord, 4},
      {1, 0, 1, 2, D88Stop::kNone, 2},
      {1, 0, 1, 4, D88Stop::kZeroCount, 3},
      {2, 1, 0, 9, D88Stop::kFileEndsInWalk, 4},
      {3, 1, 1, 1, D88Stop::kTrackUnreachable, 0},
      {4, 2, 0, 1, D88Stop::kTrackPastImage, 0},
      {5, 2, 1, 1, D88Stop::kFileEndsBeforeTrack, 0},
      {6, 3, 0, 1, D88Stop::kTrackAbsent, 0},
      {164, 0, 0, 1, D88Stop::kTrackOutsideTable, 0},
      {-1, 0, 0, 1, D88Stop::kTrackOutsideTable, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.track);
    D88SectorLocation where;
    EXPECT_EQ(reader.LocateSector(test.track, test.c, test.h, test.r, 1, where),
              test.stop == D88Stop::kNone);
    EXPECT_EQ(where.stop, test.stop);
    EXPECT_EQ(where.records, test.records);
    EXPECT_EQ(where.trackStart,
              test.track >= 0 && test.track <= 6 ? start[test.track] : -1);
  }
  // LocateTrack: the track's first record, or why there is none.
  for (int32_t track = 0; track <= 6; ++track) {
    SCOPED_TRACE(track);
    D88SectorLocation where;
    const bool found = reader.LocateTrack(track, where);
    EXPECT_EQ(found, track <= 2);
    EXPECT_EQ(where.stop, track <= 2   ? D88Stop::kNone
                          : track == 3 ? D88Stop::kTrackUnreachable
                          : track == 4 ? D88Stop::kTrackPastImage
                          : track == 5 ? D88Stop::kFileEndsBeforeTrack
                                       : D88Stop::kTrackAbsent);
    EXPECT_EQ(where.trackStart, start[track]);
    EXPECT_EQ(where.recordOffset, start[track] < 0 ? 0 : start[track]);
    EXPECT_EQ(where.sectorCount, found ? (track == 2 ? 9 : 4) : 0);
    EXPECT_EQ(where.dataSize, found ? 256 : 0);
  }
  D88SectorLocation found;
  ASSERT_TRUE(reader.LocateSector(0, 0, 0, 3, 1, found));
  EXPECT_EQ(found.trackStart, 688);
  EXPECT_EQ(found.recordOffset, 688 + 2 * 272);
  EXPECT_EQ(found.dataSize, 256);
  EXPECT_EQ(found.sectorCount, 4);

  // A disk size of 2 GiB or more hides every track.
  Bytes huge = ImageBuilder().AddTrack(0, MakeTrack(0, 0, 4)).Build();
  d88image::PutLe32(huge, 28, 0x80000000u);
  Load(huge);
  D88SectorLocation where;
  EXPECT_FALSE(reader.LocateTrack(0, where));
  EXPECT_EQ(where.stop, D88Stop::kDiskSizeUnusable);
  // A disk size of 0 puts every track past the image's end.
  Bytes none = ImageBuilder().AddTrack(0, MakeTrack(0, 0, 4)).Build();
  d88image::PutLe32(none, 28, 0);
  Load(none);
  EXPECT_FALSE(reader.LocateTrack(0, where));
  EXPECT_EQ(where.stop, D88Stop::kTrackPastImage);
  // A track right at the 2 GiB mark: the mark cuts its header, as the end
  // of a file does.
  Bytes mark = ImageBuilder().Build();
  d88image::PutLe32(mark, 28, 0x7FFFFFFF);
  d88image::PutLe32(mark, 32, 0x7FFFFFFF);
  Load(mark);
  EXPECT_FALSE(reader.LocateTrack(0, where));
  EXPECT_EQ(where.stop, D88Stop::kFileEndsBeforeTrack);
  EXPECT_EQ(where.trackStart, 0x7FFFFFFF);
  // Before any selection, and after one that failed, no image is there.
  D88Reader fresh;
  EXPECT_FALSE(fresh.LocateTrack(0, where));
  EXPECT_EQ(where.stop, D88Stop::kNoImage);
  EXPECT_FALSE(reader.SelectImage(5));
  EXPECT_FALSE(reader.LocateSector(0, 0, 0, 1, 1, where));
  EXPECT_EQ(where.stop, D88Stop::kNoImage);
}

TEST_F(LocateTest, MapsTheRunAndWhereItStops) {
  std::vector<SectorRecord> shortOne = MakeTrack(0, 1);
  shortOne[4].data.resize(100);
  Load(ImageBuilder()
           .AddTrack(0, MakeTrack(0, 0))
           .AddTrack(1, shortOne)
           .Build());
  // Every field of a chunk is written: none keeps what was there.
  D88Chunk stale{};
  stale.c = stale.h = stale.r = stale.n = 0xEE;
  stale.track = stale.record = stale.length = -5;
  stale.offset = -5;
  std::vector<D88Chunk> chunks(40, stale);
  D88RunMap map{};
  map.chunks = chunks.data();
  map.capacity = 40;
  EXPECT_EQ(reader.LocateSectors(0, 0, 0, 15, 1, 10 * 256, map), 6 * 256);
  EXPECT_EQ(map.stop, D88Stop::kShortData);
  EXPECT_EQ(map.track, 1);
  EXPECT_EQ(map.c, 0);
  EXPECT_EQ(map.h, 1);
  EXPECT_EQ(map.r, 5);
  EXPECT_EQ(map.where.dataSize, 100);
  EXPECT_EQ(map.where.records, 5);
  EXPECT_EQ(map.where.trackStart, 688 + 16 * 272);
  EXPECT_EQ(map.where.recordOffset, 688 + 16 * 272 + 4 * 272);
  EXPECT_EQ(map.where.sectorCount, 16);
  // R 15 and 16 of track 0, R 1 to 4 of track 1, and the short part.
  ASSERT_EQ(map.count, 7);
  EXPECT_EQ(chunks[0].offset, 688 + 14 * 272 + 16);
  EXPECT_EQ(chunks[1].r, 16);
  EXPECT_EQ(chunks[2].track, 1);
  EXPECT_EQ(
      std::vector<int>({chunks[2].c, chunks[2].h, chunks[2].r, chunks[2].n}),
      std::vector<int>({0, 1, 1, 1}));
  EXPECT_EQ(chunks[2].record, 0);
  EXPECT_EQ(chunks[2].length, 256);
  EXPECT_TRUE(chunks[5].whole);
  EXPECT_FALSE(chunks[6].whole);
  EXPECT_EQ(chunks[6].length, 100);
  EXPECT_EQ(chunks[6].record, 4);
  // Too little room: the chunks are counted, the first ones kept, and
  // nothing is written past the room.
  std::fill(chunks.begin(), chunks.end(), stale);
  map.capacity = 2;
  EXPECT_EQ(reader.LocateSectors(0, 0, 0, 15, 1, 10 * 256, map), 6 * 256);
  EXPECT_EQ(map.count, 7);
  EXPECT_EQ(chunks[1].r, 16);
  EXPECT_EQ(chunks[2].offset, -5);
  // A whole run stops nowhere; a bad size code before anything.
  map.capacity = 40;
  EXPECT_EQ(reader.LocateSectors(0, 0, 0, 1, 1, 16 * 256, map), 16 * 256);
  EXPECT_EQ(map.stop, D88Stop::kNone);
  EXPECT_EQ(reader.LocateSectors(0, 0, 0, 1, 24, 256, map), 0);
  EXPECT_EQ(map.stop, D88Stop::kBadSizeCode);
  EXPECT_EQ(map.count, 0);

  // A run past R 16 of a track that holds 16: the walk ends at the record
  // whose count names it the last, which the map names.
  reader.SetSectorRange(1, 20);
  EXPECT_EQ(reader.LocateSectors(0, 0, 0, 15, 1, 3 * 256, map), 2 * 256);
  EXPECT_EQ(map.stop, D88Stop::kLastRecord);
  EXPECT_EQ(map.r, 17);
  EXPECT_EQ(map.where.trackStart, 688);
  EXPECT_EQ(map.where.records, 16);
  EXPECT_EQ(map.where.recordOffset, 688 + 15 * 272);
  EXPECT_EQ(map.where.sectorCount, 16);
  EXPECT_EQ(map.where.dataSize, 256);

  // A file that ends inside R 4's header: the walk ends there, at no
  // record.
  Bytes cut = ImageBuilder().AddTrack(0, MakeTrack(0, 0)).Build();
  cut.resize(688 + 3 * 272 + 8);
  Load(cut);
  EXPECT_EQ(reader.LocateSectors(0, 0, 0, 1, 1, 8 * 256, map), 3 * 256);
  EXPECT_EQ(map.stop, D88Stop::kFileEndsInWalk);
  EXPECT_EQ(map.r, 4);
  EXPECT_EQ(map.where.records, 3);
  EXPECT_EQ(map.where.recordOffset, 688 + 3 * 272);
  EXPECT_EQ(map.where.sectorCount, 0);
  EXPECT_EQ(map.where.dataSize, 0);
}

TEST_F(LocateTest, HeaderFieldsAndWhatTheImageSays) {
  std::vector<SectorRecord> records = MakeTrack(0, 0, 3, 0);
  records[1].flags = {0x40, 0x10, 0xB0, 1, 2, 3, 4, 5};
  Bytes file =
      ImageBuilder().SetWriteProtect(0x10).AddTrack(0, records).Build();
  const size_t imageSize = file.size();
  d88image::Append(file, Bytes(7, 0x33));
  Load(file);
  EXPECT_EQ(reader.GetWriteProtect(), 0x10);
  EXPECT_EQ(reader.GetImageOffset(), 0);
  EXPECT_EQ(reader.GetFileSize(), static_cast<int64_t>(imageSize + 7));
  D88RecordHeader headers[4];
  ASSERT_EQ(reader.ReadRecordHeaders(0, headers, 4), 3);
  EXPECT_EQ(headers[0].Density(), kDensityDouble);
  EXPECT_EQ(headers[1].Density(), kDensitySingle);
  EXPECT_EQ(headers[1].DeletedMark(), kDeletedMark);
  EXPECT_EQ(headers[1].Status(), kStatusDataCrcError);
  EXPECT_EQ(headers[1].Reserved()[0], 1);
  EXPECT_EQ(headers[1].Reserved()[4], 5);
  uint8_t data[200] = {};
  EXPECT_EQ(reader.ReadRecordData(headers[2], data, 200), 128);
  EXPECT_EQ(Bytes(data, data + 128), d88image::SectorData(0, 0, 3, 128));
  EXPECT_EQ(reader.ReadRecordData(headers[2], data, 10), 10);
  // A header past the file's end, as one listed for another file may be:
  // nothing arrives, though the window holds the file's last bytes.
  D88RecordHeader beyond = headers[2];
  beyond.offset = static_cast<int64_t>(imageSize) + 100;
  EXPECT_EQ(reader.ReadRecordData(beyond, data, 200), 0);
  // Nor does one before the image's start.
  beyond.offset = -16;
  EXPECT_EQ(reader.ReadRecordData(beyond, data, 200), 0);

  // Nothing is selected after a failed selection, and nothing is open
  // after a close.
  EXPECT_FALSE(reader.SelectImage(1));
  EXPECT_EQ(reader.GetWriteProtect(), -1);
  EXPECT_EQ(reader.GetImageOffset(), -1);
  EXPECT_EQ(reader.ReadRecordData(headers[2], data, 200), 0);
  reader.Open(nullptr);
  EXPECT_EQ(reader.GetFileSize(), -1);
}

// The window reads on from where the stream stands. Whatever else moves the
// stream, a selection or a look at the file's size, drops the window, so
// that a walk past its end reads the bytes that follow it, not those after
// the stream's new place.
// Track 0 (C 0, H 0): R 1, then 240 records no run asks for, then R 2
// exactly one window after R 1's header: a walk to R 2 reads on from the
// window's end.
Bytes ReadOnTrack() {
  return ImageBuilder()
      .AddTrack(0, d88test::AcrossTheWindow(MakeTrack(0, 0, 2)))
      .Build();
}

TEST_F(LocateTest, WalksReadOnFromTheWindowAfterOtherUsesOfTheFile) {
  Load(ReadOnTrack());
  const std::pair<const char*, std::function<void()>> uses[] = {
      {"nothing", [] {}},
      {"SelectImage", [this] { ASSERT_TRUE(reader.SelectImage(0)); }},
      {"GetFileSize", [this] { ASSERT_GT(reader.GetFileSize(), 65536); }},
  };
  for (const auto& [what, use] : uses) {
    SCOPED_TRACE(what);
    uint8_t data[256] = {};
    ASSERT_EQ(reader.ReadSector(0, 0, 0, 1, 1, data, 256), 256);
    use();
    ASSERT_EQ(reader.ReadSector(0, 0, 0, 2, 1, data, 256), 256);
    EXPECT_EQ(Bytes(data, data + 256), d88image::SectorData(0, 0, 2, 256));
  }
}

// A header that ends where the file ends is read whole, whether the window
// reads on to it or holds it already; one byte less, and it is not there.
TEST_F(LocateTest, AHeaderThatEndsTheFileIsThere) {
  const Bytes readOn = ReadOnTrack();
  const auto cut = [](const Bytes& file, size_t size) {
    return Bytes(file.begin(), file.begin() + static_cast<ptrdiff_t>(size));
  };
  // R 1, then R 2 with no data, stored last.
  std::vector<SectorRecord> small = MakeTrack(0, 0, 2);
  small[1].data.clear();
  const Bytes inWindow = ImageBuilder().AddTrack(0, small).Build();
  struct Case {
    const char* what;
    Bytes file;
    int32_t records;
  };
  const Case cases[] = {
      {"read on to", cut(readOn, 688 + 65536 + 16), 242},
      {"read on to, one byte short", cut(readOn, 688 + 65536 + 15), 241},
      {"in the window", inWindow, 2},
      {"in the window, one byte short", cut(inWindow, inWindow.size() - 1), 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    Load(test.file);
    std::vector<uint8_t> ids(size_t{4} * 300);
    EXPECT_EQ(reader.ReadSectorIds(0, ids.data(), 4 * 300), 4 * test.records);
    std::vector<D88RecordHeader> headers(300);
    EXPECT_EQ(reader.ReadRecordHeaders(0, headers.data(), 300), test.records);
    D88SectorLocation where;
    EXPECT_EQ(reader.LocateSector(0, 0, 0, 2, 1, where), test.records % 2 == 0);
  }
}

// A sector that holds a single byte: the byte is its data, though it ends a
// run as a short sector.
TEST_F(LocateTest, ASingleByteIsData) {
  std::vector<SectorRecord> records = MakeTrack(0, 0, 3);
  records[1].data.resize(1);
  Load(ImageBuilder().AddTrack(0, records).Build());
  uint8_t data[256] = {};
  EXPECT_EQ(reader.ReadSector(0, 0, 0, 2, 1, data, 256), 1);
  EXPECT_EQ(data[0], d88image::SectorData(0, 0, 2, 1)[0]);
  std::vector<D88Chunk> chunks(4);
  D88RunMap map{};
  map.chunks = chunks.data();
  map.capacity = 4;
  EXPECT_EQ(reader.LocateSectors(0, 0, 0, 1, 1, 3 * 256, map), 256);
  EXPECT_EQ(map.stop, D88Stop::kShortData);
  ASSERT_EQ(map.count, 2);
  EXPECT_EQ(chunks[1].length, 1);
  EXPECT_FALSE(chunks[1].whole);
  D88RecordHeader headers[3];
  ASSERT_EQ(reader.ReadRecordHeaders(0, headers, 3), 3);
  EXPECT_EQ(headers[1].dataSize, 1);
  for (const int32_t length : {1, 256}) {
    EXPECT_EQ(reader.ReadRecordData(headers[1], data, length), 1) << length;
  }
}

// The size is the file's, up to the first byte the reader never reads.
TEST_F(LocateTest, FileSizeStopsAt2GiB) {
  constexpr int64_t kMax = D88Reader::kMaxFileSize;
  for (const int64_t size :
       {int64_t{0}, int64_t{1}, kMax - 1, kMax, kMax + 1}) {
    SCOPED_TRACE(size);
    const std::string path = dir.File("sized");
    { std::ofstream create(path, std::ios::binary); }
    std::filesystem::resize_file(path, static_cast<uintmax_t>(size));
    ASSERT_TRUE(reader.Open(path.c_str()));
    EXPECT_EQ(reader.GetFileSize(), size < kMax ? size : kMax);
    ASSERT_TRUE(reader.Open(nullptr));
    std::filesystem::remove(path);
  }
}

TEST_F(LocateTest, NoByteAtOrPast2GiBIsReadOnAnyPlatform) {
  // A sparse file a little over 2 GiB: track 0 starts 64 KiB before the
  // 2 GiB mark with a sector whose data crosses it, and the next record
  // lies past it. Where a long is 32 bits a seek cannot get there while a
  // read could go on; every platform must give the same answer.
  const std::string path = dir.File("large.d88");
  const int64_t entry = 0x7FFF0000;
  const int64_t size = entry + int64_t{2} * 65536;
  Bytes header = ImageBuilder().Build();
  d88image::PutLe32(header, 28, 0x7FFFFFFF);
  d88image::PutLe32(header, 32, static_cast<uint32_t>(entry));
  Bytes records;
  for (int r = 1; r <= 2; ++r) {
    SectorRecord record = MakeTrack(0, 0, 1)[0];
    record.r = static_cast<uint8_t>(r);
    record.sectorCount = 2;
    record.data.assign(65535 - 16, static_cast<uint8_t>(r));
    Bytes one = ImageBuilder().AddTrack(0, {record}).Build();
    records.insert(records.end(), one.begin() + 688, one.end());
  }
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()),
              static_cast<std::streamsize>(header.size()));
  }
  std::filesystem::resize_file(path, static_cast<uintmax_t>(size));
  {
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(entry);
    out.write(reinterpret_cast<const char*>(records.data()),
              static_cast<std::streamsize>(records.size()));
    ASSERT_TRUE(out.good());
  }
  ASSERT_TRUE(reader.Open(path.c_str()));
  ASSERT_TRUE(reader.SelectImage(0));
  EXPECT_EQ(reader.GetFileSize(), D88Reader::kMaxFileSize);
  std::vector<uint8_t> data(65535);
  // R 1's data ends just before the bound; R 2's header straddles it.
  EXPECT_EQ(reader.ReadSector(0, 0, 0, 1, 1, data.data(), 65535), 65535 - 16);
  D88SectorLocation where;
  EXPECT_FALSE(reader.LocateSector(0, 0, 0, 2, 1, where));
  EXPECT_EQ(where.stop, D88Stop::kFileEndsInWalk);
  EXPECT_EQ(reader.ReadSectors(0, 0, 0, 1, 1, data.data(), 512), 256);
}

// A walk whose records lead past the 2 GiB mark ends there, where the file
// goes on: the header past it is neither read nor trusted, and a sector's
// data stops at the mark, wherever the window stood before.
TEST_F(LocateTest, WalksEndAtThe2GiBMarkWhereverTheirRecordsLead) {
  constexpr int64_t kMark = D88Reader::kMaxFileSize;
  const std::string path = dir.File("past.d88");
  // Track 0: R 1's header starts a whole window that ends before the mark;
  // R 2's header ends that window, and R 2's 65,535 bytes lead R 3's header
  // past the mark. 128 KiB of the file follow it.
  const int64_t entry = kMark - 65536 - 100;
  // Track 1 starts inside R 1's data, exactly one window before the mark,
  // with a sector whose data crosses it.
  const int64_t second = kMark - 65535;
  Bytes header = ImageBuilder().Build();
  d88image::PutLe32(header, 28, 0x7FFFFFFF);
  d88image::PutLe32(header, 32, static_cast<uint32_t>(entry));
  d88image::PutLe32(header, 36, static_cast<uint32_t>(second));
  std::vector<SectorRecord> records = MakeTrack(0, 0, 3);
  records[0].data.assign(65504, 1);
  records[1].data.assign(65535, 2);
  SectorRecord crossing = MakeTrack(0, 1, 1)[0];
  crossing.data.assign(65535, 3);
  const Bytes crossingHeader = ImageBuilder().AddTrack(1, {crossing}).Build();
  std::copy(crossingHeader.begin() + 688, crossingHeader.begin() + 688 + 16,
            records[0].data.begin() + (second - entry - 16));
  const Bytes track = ImageBuilder().AddTrack(0, records).Build();
  const int64_t third = entry + (16 + 65504) + (16 + 65535);
  ASSERT_EQ(third, kMark + 65435);
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()),
              static_cast<std::streamsize>(header.size()));
  }
  std::filesystem::resize_file(path, static_cast<uintmax_t>(third + 131072));
  {
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(entry);
    out.write(reinterpret_cast<const char*>(track.data() + 688),
              static_cast<std::streamsize>(track.size() - 688));
    ASSERT_TRUE(out.good());
  }
  ASSERT_TRUE(reader.Open(path.c_str()));
  ASSERT_TRUE(reader.SelectImage(0));
  D88SectorLocation where;
  EXPECT_FALSE(reader.LocateSector(0, 0, 0, 3, 1, where));
  EXPECT_EQ(where.stop, D88Stop::kFileEndsInWalk);
  EXPECT_EQ(where.records, 2);
  EXPECT_EQ(where.recordOffset, third);
  EXPECT_EQ(where.sectorCount, 0);
  EXPECT_EQ(where.dataSize, 0);
  std::vector<uint8_t> data(65535, 0);
  EXPECT_EQ(reader.ReadSector(0, 0, 0, 3, 1, data.data(), 256), 0);
  // R 2's data starts 100 bytes before the mark.
  EXPECT_EQ(reader.ReadSector(0, 0, 0, 2, 1, data.data(), 65535), 100);
  EXPECT_EQ(data[99], 2);
  uint8_t ids[12] = {};
  EXPECT_EQ(reader.ReadSectorIds(0, ids, 12), 8);
  // Track 1, from a window of its own that the mark cuts short: its sector's
  // bytes up to the mark, the last of them in R 2's data on track 0.
  ASSERT_GT(reader.GetFileSize(), 0);
  EXPECT_EQ(reader.ReadSector(1, 0, 1, 1, 1, data.data(), 65535), 65519);
  EXPECT_EQ(data[65518], 2);
}

}  // namespace

}  // namespace d88
