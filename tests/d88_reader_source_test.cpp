// Where the reader's bytes come from: a file it opens by name, refused at
// once when it is no regular file, or bytes the caller holds in memory.
// Then the walks that say what they read: a track's listing walk as an
// iterator, and the record header a run's chunk points at.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "d88_image_writer.h"
#include "d88reader/d88_reader.h"
#include "loaded_reader.h"
#include "scratch_dir.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#endif

namespace d88 {

namespace {

using d88image::Bytes;
using d88image::ImageBuilder;
using d88image::MakeTrack;
using d88image::SectorRecord;

TEST(ReaderMemoryTest, OpensWhatTheCallerHolds) {
  auto reader = std::make_unique<D88Reader>();
  const Bytes sample = d88image::Make2DImage().SetName("MEM").Build();
  struct Case {
    const char* what;
    const uint8_t* data;
    size_t size;
    bool opens;
    int32_t images;
  };
  const Bytes shortFile(687, 0);
  const Case cases[] = {
      {"no bytes at all", nullptr, 0, true, 0},
      {"a size without bytes", nullptr, 10, false, 0},
      {"less than a header", shortFile.data(), shortFile.size(), true, 0},
      {"an image", sample.data(), sample.size(), true, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(reader->OpenMemory(test.data, test.size), test.opens);
    EXPECT_EQ(reader->GetImageCount(), test.images);
    EXPECT_EQ(reader->SelectImage(0), test.images > 0);
    EXPECT_EQ(reader->GetFileSize(),
              test.opens ? static_cast<int64_t>(test.size) : -1);
  }
  ASSERT_TRUE(reader->OpenMemory(sample.data(), sample.size()));
  ASSERT_TRUE(reader->SelectImage(0));
  EXPECT_STREQ(reader->GetDiskName(), "MEM");
  std::vector<uint8_t> prog(24576);
  EXPECT_EQ(reader->ReadSectors(19, 9, 1, 1, 1, prog.data(), 24576), 24576);
  EXPECT_EQ(Bytes(prog.begin(), prog.begin() + 256),
            d88image::SectorData(9, 1, 1, 256));

  // Closing forgets the bytes: nothing is read from them afterwards.
  ASSERT_TRUE(reader->Open(nullptr));
  EXPECT_EQ(reader->GetFileSize(), -1);
  EXPECT_FALSE(reader->SelectImage(0));
  EXPECT_EQ(reader->ReadSectors(19, 9, 1, 1, 1, prog.data(), 256), 0);
}

TEST(ReaderMemoryTest, ReadsNothingPastTheEndOfTheBytes) {
  // Each copy is exactly as long as its bytes, so a read past the end is a
  // heap overflow the sanitizers see; the answers are the file's.
  const Bytes whole = d88image::Make2DImage().Build();
  d88test::ScratchDir dir;
  for (const size_t size :
       {size_t{688}, size_t{688 + 16 * 272 * 19 + 5},
        size_t{688 + 16 * 272 * 19 + 16 + 100}, whole.size() - 1}) {
    SCOPED_TRACE(size);
    const Bytes bytes(whole.begin(), whole.begin() + static_cast<long>(size));
    auto exact = std::make_unique<uint8_t[]>(size);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    const std::string path = dir.File("cut" + std::to_string(size));
    ASSERT_TRUE(d88image::WriteFile(path, bytes));
    auto fromFile = std::make_unique<D88Reader>();
    auto fromMemory = std::make_unique<D88Reader>();
    ASSERT_TRUE(fromFile->Open(path.c_str()));
    ASSERT_TRUE(fromMemory->OpenMemory(exact.get(), size));
    ASSERT_TRUE(fromFile->SelectImage(0));
    ASSERT_TRUE(fromMemory->SelectImage(0));
    d88test::ExpectSameReads(*fromFile, *fromMemory);
  }
}

#ifndef _WIN32
// Opens `path` on another thread; the result, or a failure when the open
// has not returned within a few seconds (a writer then unblocks it).
void ExpectRefusedAtOnce(const std::string& path, int error) {
  auto reader = std::make_unique<D88Reader>();
  int seen = 0;
  auto opened = std::async(std::launch::async, [&] {
    errno = 0;
    const bool result = reader->Open(path.c_str());
    seen = errno;
    return result;
  });
  if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    ADD_FAILURE() << path << ": Open is still waiting";
    const int unblock = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    opened.wait();
    if (unblock >= 0) close(unblock);
    return;
  }
  EXPECT_FALSE(opened.get()) << path;
  EXPECT_EQ(seen, error) << path;
  EXPECT_EQ(reader->GetImageCount(), 0);
}

TEST(ReaderOpenTest, RefusesWhatIsNoRegularFileWithoutWaiting) {
  d88test::ScratchDir dir;
  const std::string fifo = dir.File("img");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Nobody writes to the pipe: opening it to read would wait forever.
  ExpectRefusedAtOnce(fifo, ESPIPE);
  ExpectRefusedAtOnce("/dev/zero", ENODEV);
  ExpectRefusedAtOnce(dir.Path().string(), EISDIR);
}
#endif

// A table entry of 2 GiB or more (negative as a signed value) ends no
// table, and reading it as one must not overflow.
TEST(ReaderTableTest, AHugeFirstEntryKeepsTheWholeTable) {
  for (const uint32_t entry : {0x80000000u, 0xFFFFFFFFu, 0x7FFFFFFFu}) {
    SCOPED_TRACE(entry);
    Bytes file = d88image::Make2DImage().Build();
    d88image::PutLe32(file, 32, entry);
    auto reader = std::make_unique<D88Reader>();
    ASSERT_TRUE(reader->OpenMemory(file.data(), file.size()));
    ASSERT_TRUE(reader->SelectImage(0));
    EXPECT_EQ(reader->TableEntries(), kTrackCount);
  }
}

class TrackWalkTest : public d88test::LoadedReaderTest {};

TEST_F(TrackWalkTest, SaysWhereAndWhyItEnded) {
  auto track = [](int t, int count = 16) {
    return MakeTrack(t / 2, t % 2, count);
  };
  struct Case {
    const char* what;
    std::vector<SectorRecord> records;
    size_t truncateBy;  // bytes cut off the end of the file
    int32_t listed;
    D88Stop stop;
  };
  std::vector<SectorRecord> zeroMidway = track(0);
  zeroMidway[3].sectorCount = 0;
  std::vector<SectorRecord> runsOn = track(0, 4);
  for (SectorRecord& record : runsOn) record.sectorCount = 9;
  const Case cases[] = {
      {"the last record its count names", track(0), 0, 16,
       D88Stop::kLastRecord},
      // Unlike a search, the listing goes on past a record claiming 0.
      {"a record claiming 0 midway", zeroMidway, 0, 16, D88Stop::kLastRecord},
      {"counts that run past the file", runsOn, 0, 4, D88Stop::kFileEndsInWalk},
      {"a file that ends in a header", track(0), 272 + 8, 15,
       D88Stop::kFileEndsInWalk},
      {"a file that ends where the track starts", track(0), size_t{16} * 272, 0,
       D88Stop::kFileEndsBeforeTrack},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    Bytes file = ImageBuilder().AddTrack(0, test.records).Build();
    file.resize(file.size() - test.truncateBy);
    Load(file);
    D88TrackWalk walk;
    ASSERT_TRUE(reader.StartTrackWalk(0, walk));
    D88RecordHeader header;
    int32_t listed = 0;
    while (reader.NextRecord(walk, header)) {
      EXPECT_EQ(header.r, test.records[static_cast<size_t>(listed)].r);
      EXPECT_EQ(header.offset, 688 + 272 * listed);
      ++listed;
    }
    EXPECT_EQ(listed, test.listed);
    EXPECT_EQ(walk.stop, test.stop);
    // An ended walk stays ended.
    EXPECT_FALSE(reader.NextRecord(walk, header));
  }
  // A track that cannot be walked says why at the start.
  D88TrackWalk walk;
  EXPECT_FALSE(reader.StartTrackWalk(1, walk));
  EXPECT_EQ(walk.stop, D88Stop::kTrackAbsent);
  EXPECT_FALSE(reader.StartTrackWalk(kTrackCount, walk));
  EXPECT_EQ(walk.stop, D88Stop::kTrackOutsideTable);
}

TEST_F(TrackWalkTest, ARunsChunksLeadToTheirRecordHeaders) {
  std::vector<SectorRecord> records = MakeTrack(9, 1);
  std::swap(records[0], records[5]);
  ImageBuilder image = d88image::Make2DImage();
  image.ReplaceTrack(19, records);
  Load(image.Build());
  D88Chunk chunks[20];
  D88RunMap map{};
  map.chunks = chunks;
  map.capacity = 20;
  ASSERT_EQ(reader.LocateSectors(19, 9, 1, 1, 1, 16 * 256, map), 16 * 256);
  for (int32_t k = 0; k < map.count; ++k) {
    D88RecordHeader header;
    ASSERT_TRUE(reader.ReadRecordHeaderAt(chunks[k].recordOffset, header));
    EXPECT_EQ(header.r, k + 1);
    EXPECT_EQ(chunks[k].offset, chunks[k].recordOffset + kSectorHeaderSize);
    EXPECT_EQ(header.offset + reader.GetImageOffset(), chunks[k].recordOffset);
  }
  D88RecordHeader header;
  EXPECT_FALSE(reader.ReadRecordHeaderAt(reader.GetFileSize() - 15, header));
  EXPECT_FALSE(reader.ReadRecordHeaderAt(-1, header));
}

// The reader notes how far its last search got and which cylinders and
// heads it passed, bit 2C + H mod 64 each. A search from the same record
// that wants none of them goes on from there; one that wants a passed bit
// starts again, even when the cylinder differs (C 0 and C 32 share bit 0).
TEST_F(TrackWalkTest, ASearchGoesOnWhereTheLastOneEndedOnlyWhenThatIsSafe) {
  std::vector<SectorRecord> records;
  for (const int c : {32, 5, 0}) {
    const std::vector<SectorRecord> held = MakeTrack(c, 0, 4);
    records.insert(records.end(), held.begin(), held.end());
  }
  for (SectorRecord& record : records) record.sectorCount = 12;
  ImageBuilder image;
  image.AddTrack(0, records);
  image.SetTrackOffset(1, 688);
  Load(image.Build());
  struct Step {
    int32_t track, c, r;
    int32_t records;  // where a search from the first record finds it
  };
  // C 5 first: the walk passes C 32's records (bit 0). C 0 then wants bit
  // 0 and must start again; had it gone on, it would still find C 0, so
  // the next step asks for C 32, which lies before where the walk ended.
  const Step steps[] = {
      {0, 5, 2, 6}, {1, 0, 4, 12}, {0, 32, 3, 3}, {1, 5, 4, 8}, {0, 0, 1, 9}};
  for (const Step& step : steps) {
    SCOPED_TRACE("C" + std::to_string(step.c) + " R" + std::to_string(step.r));
    D88SectorLocation where;
    ASSERT_TRUE(reader.LocateSector(step.track, step.c, 0, step.r, 1, where));
    EXPECT_EQ(where.records, step.records);
    uint8_t data[256];
    ASSERT_EQ(reader.ReadSector(step.track, step.c, 0, step.r, 1, data, 256),
              256);
    EXPECT_EQ(Bytes(data, data + 256),
              d88image::SectorData(step.c, 0, step.r, 256));
  }
}

}  // namespace

}  // namespace d88
