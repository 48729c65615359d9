// ReadSectors walks each track once for all the sectors a run wants there.
// It must give exactly what a separate search from the track's first record
// for every sector gives: the same count and the same bytes in the buffer,
// on damaged tracks above all.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "d88_image_writer.h"
#include "d88_reader_model.h"
#include "d88reader/d88_reader.h"
#include "loaded_reader.h"

namespace d88 {

namespace {

using d88image::Bytes;
using d88image::ImageBuilder;
using d88image::MakeTrack;
using d88image::SectorRecord;

// A run as a separate search per sector: ReadSector from the track's first
// record each time, stepping with NextSector.
int32_t RunBySeparateSearches(D88Reader& reader, int32_t track, int32_t c,
                              int32_t h, int32_t r, int32_t n, uint8_t* buffer,
                              int32_t length) {
  if (n < 0 || n > 23) return 0;
  int32_t chunk = 128 << n;
  int32_t total = 0;
  while (total < length) {
    if (length - total < chunk) chunk = length - total;
    if (reader.ReadSector(track, c, h, r, n, buffer + total, chunk) < chunk) {
      return total;
    }
    total += chunk;
    reader.NextSector(track, c, h, r);
  }
  return total;
}

struct RunArgs {
  int32_t first, last;  // sector range
  int32_t track, c, h, r, n, length;
};

std::string Describe(const RunArgs& run) {
  return "range " + std::to_string(run.first) + "-" + std::to_string(run.last) +
         ", track " + std::to_string(run.track) + " C" + std::to_string(run.c) +
         " H" + std::to_string(run.h) + " R" + std::to_string(run.r) + " N" +
         std::to_string(run.n) + ", length " + std::to_string(run.length);
}

class RunTest : public d88test::LoadedReaderTest {
 protected:
  // Runs `run` both ways into buffers that start alike; true when the
  // counts and every byte of the buffers agree.
  bool SameBothWays(const RunArgs& run) {
    reader.SetSectorRange(run.first, run.last);
    const size_t size = static_cast<size_t>(run.length > 0 ? run.length : 0);
    std::vector<uint8_t> single(size + 64, 0xA5);
    std::vector<uint8_t> separate(size + 64, 0xA5);
    const int32_t got = reader.ReadSectors(run.track, run.c, run.h, run.r,
                                           run.n, single.data(), run.length);
    const int32_t expected =
        RunBySeparateSearches(reader, run.track, run.c, run.h, run.r, run.n,
                              separate.data(), run.length);
    EXPECT_EQ(got, expected) << Describe(run);
    EXPECT_EQ(single, separate) << Describe(run);
    // And what the model, which searches from the first record every time
    // and keeps nothing between searches, reads: the reader's note of how
    // far its last walk got must never change an answer.
    d88test::ReaderModel model(Loaded());
    model.SetSectorRange(run.first, run.last);
    std::vector<uint8_t> modelled(size + 64, 0xA5);
    const int32_t fromModel = model.ReadSectors(
        run.track, run.c, run.h, run.r, run.n, modelled.data(), run.length);
    EXPECT_EQ(got, fromModel) << Describe(run);
    EXPECT_EQ(single, modelled) << Describe(run);
    return got == expected && single == separate && got == fromModel &&
           single == modelled;
  }
};

TEST_F(RunTest, OneWalkPerTrackReadsWhatSeparateSearchesRead) {
  // Named kinds of damage, each on the tracks of a run from track 0.
  auto track = [](int t, int count = 16, int n = 1) {
    return MakeTrack(t / 2, t % 2, count, n);
  };
  struct Case {
    const char* what;
    std::vector<std::vector<SectorRecord>> tracks;
    size_t truncateTo = 0;  // 0: the whole file
  };
  std::vector<Case> cases;
  {
    // The first record of an ID wins; a later one with other data never
    // shows.
    auto t0 = track(0);
    SectorRecord copy = t0[8];
    copy.data = d88image::SectorData(99, 9, 9, 256);
    t0.insert(t0.begin() + 3, copy);
    for (SectorRecord& record : t0) record.sectorCount = 17;
    cases.push_back({"duplicate IDs", {t0, track(1)}});
  }
  {
    auto t0 = track(0);
    t0[6].sectorCount = 0;
    cases.push_back({"count 0 mid-track", {t0, track(1)}});
  }
  {
    // The walk runs past the track into the next stored one, which holds
    // sectors the run wants next, and more of this track's IDs.
    auto t0 = track(0, 10);
    for (SectorRecord& record : t0) record.sectorCount = 40;
    auto t1 = track(1);
    auto extra = track(0, 16);
    t1.insert(t1.end(), extra.begin() + 10, extra.end());
    cases.push_back({"counts that run past the track", {t0, t1}});
  }
  {
    auto t0 = track(0);
    t0[5].data.resize(100);
    t0[9].data.clear();
    cases.push_back({"short data", {t0, track(1)}});
  }
  {
    auto t0 = track(0);
    t0[4].n = 2;
    std::swap(t0[1], t0[12]);
    cases.push_back({"another size code, stored out of order", {t0, track(1)}});
  }
  cases.push_back({"a file that ends inside a sector",
                   {track(0), track(1)},
                   688 + 16 * 272 + 5 * 272 + 16 + 77});
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    ImageBuilder image;
    for (size_t t = 0; t < test.tracks.size(); ++t) {
      image.AddTrack(static_cast<int>(t), test.tracks[t]);
    }
    Bytes file = image.Build();
    if (test.truncateTo != 0) file.resize(test.truncateTo);
    Load(file);
    for (const int32_t r : {1, 2, 5, 9, 16}) {
      for (const int32_t length : {256, 300, 4096, 8192, 16 * 256 + 1}) {
        SameBothWays({1, 16, 0, 0, 0, r, 1, length});
      }
    }
  }
}

TEST_F(RunTest, TracksThatShareAnEntryShareAWalk) {
  // Tracks 0 to 5 all point at one store of records: a run across them
  // walks it once for all of them, and must still read what a search from
  // the first record for every sector reads, wherever the walk ends.
  auto held = [](int count = 16) {
    std::vector<SectorRecord> records;
    for (int t = 0; t < 6; ++t) {
      const std::vector<SectorRecord> track = MakeTrack(t / 2, t % 2, count);
      records.insert(records.end(), track.begin(), track.end());
    }
    for (SectorRecord& record : records) record.sectorCount = 200;
    return records;
  };
  struct Case {
    const char* what;
    std::vector<SectorRecord> records;
  };
  std::vector<Case> cases;
  cases.push_back({"every sector there", held()});
  {
    auto records = held();
    records.erase(records.begin() + 16 + 7);  // track 1's R 8
    cases.push_back({"a sector of the second track missing", records});
  }
  {
    auto records = held();
    records[40].sectorCount = 0;  // in track 2's sectors
    cases.push_back({"a record claiming 0 in the third track", records});
  }
  {
    auto records = held();
    for (SectorRecord& record : records) record.sectorCount = 30;
    cases.push_back(
        {"counts that end the walk inside the second track", records});
  }
  {
    // Track 3's R 5 stored first: found by the walk before any other.
    auto records = held();
    SectorRecord early = records[48 + 4];
    early.data = d88image::SectorData(50, 5, 5, 256);
    records.insert(records.begin(), early);
    cases.push_back({"a later track's sector stored first", records});
  }
  {
    auto records = held();
    records[70].data.resize(100);
    cases.push_back({"short data in the fifth track", records});
  }
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    ImageBuilder image;
    image.AddTrack(0, test.records);
    for (int t = 1; t < 6; ++t) image.SetTrackOffset(t, 688);
    Load(image.Build());
    for (const auto& [first, last] :
         std::vector<std::pair<int32_t, int32_t>>{{1, 16}, {1, 10}, {3, 16}}) {
      for (const int32_t r : {1, 9, 16}) {
        for (const int32_t length : {16 * 256, 40 * 256, 96 * 256 + 7}) {
          SameBothWays({first, last, 0, 0, 0, r, 1, length});
          SameBothWays({first, last, 1, 0, 1, r, 1, length});
        }
      }
    }
  }
}

TEST_F(RunTest, ARunFromATrackOutsideTheTableReadsNothing) {
  // A run that starts outside the table, below it or at the largest index,
  // must not look at the table, nor count past the index's range.
  Load(d88image::Make2DImage().Build());
  for (const RunArgs& run :
       {RunArgs{1, 16, -1, 0, 0, 16, 1, 2 * 256},
        RunArgs{1, 16, -1000000000, 0, 0, 16, 1, 512},
        RunArgs{1, 16, kTrackCount - 1, 81, 1, 16, 1, 3 * 256},
        RunArgs{1, 16, INT32_MAX, 0, 0, 16, 1, 3 * 256},
        RunArgs{1, 16, INT32_MAX - 1, 0, 0, 16, 1, 3 * 256}}) {
    EXPECT_TRUE(SameBothWays(run));
  }
}

TEST_F(RunTest, AgreesOnRandomlyDamagedImages) {
  // Random damage of every kind above, random runs, random sector ranges,
  // tracks longer than one walk looks for at once.
  std::mt19937 random(20261212);
  auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  int runs = 0;
  for (int imageNumber = 0; imageNumber < 150; ++imageNumber) {
    ImageBuilder image;
    for (int t = 0; t < 6; ++t) {
      const int n = pick(0, 4) == 0 ? pick(0, 2) : 1;
      std::vector<SectorRecord> records =
          MakeTrack(t / 2, t % 2, pick(1, 45), n);
      const int damages = pick(0, 4);
      for (int d = 0; d < damages; ++d) {
        SectorRecord& record = records[static_cast<size_t>(
            pick(0, static_cast<int>(records.size() - 1)))];
        switch (pick(0, 6)) {
          case 0:
            record.sectorCount = 0;
            break;
          case 1:
            record.sectorCount = static_cast<uint16_t>(pick(1, 80));
            break;
          case 2:
            record.data.resize(static_cast<size_t>(pick(0, 300)));
            break;
          case 3:
            record.r = static_cast<uint8_t>(pick(0, 50));
            break;
          case 4:
            record.n = static_cast<uint8_t>(pick(0, 3));
            break;
          case 5: {
            SectorRecord copy = record;
            copy.data = d88image::SectorData(77, 7, imageNumber, 256);
            records.push_back(copy);
            break;
          }
          default:
            std::swap(record, records.front());
            break;
        }
      }
      image.AddTrack(t, records);
    }
    // Tracks that point where another one starts share its walk.
    if (pick(0, 2) == 0) {
      const int from = pick(1, 5);
      for (int t = from; t < from + pick(1, 3) && t < 6; ++t) {
        image.SetTrackOffset(t, 688);
      }
    }
    Bytes file = image.Build();
    if (pick(0, 3) == 0) {
      file.resize(
          static_cast<size_t>(pick(688, static_cast<int>(file.size()))));
    }
    Load(file);
    const std::pair<int32_t, int32_t> ranges[] = {{1, 16}, {1, 10},  {0, 9},
                                                  {1, 40}, {1, 100}, {5, 3}};
    for (int k = 0; k < 20; ++k) {
      const auto [first, last] = ranges[pick(0, 5)];
      const int32_t t = pick(0, 6);
      const int32_t n = pick(0, 3) == 0 ? pick(-1, 3) : 1;
      const int32_t lengths[] = {pick(0, 60 * 512), pick(-5, 600),
                                 128 << (n > 0 && n < 4 ? n : 0)};
      const RunArgs run = {first, last,         t, t / 2 + (pick(0, 9) == 0),
                           t % 2, pick(-1, 50), n, lengths[pick(0, 2)]};
      if (!SameBothWays(run)) {
        FAIL() << "image " << imageNumber;
      }
      ++runs;
    }
  }
  EXPECT_EQ(runs, 150 * 20);
}

}  // namespace

}  // namespace d88
