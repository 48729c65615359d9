// The pieces of d88ls's text output: folded and wrapped ID lists, notes,
// escaped names, media types.
#include "text_listing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Record {
  uint8_t c, h, r, n;
  int32_t dataSize = -1;  // 128 << n unless given
  uint8_t flag6 = 0;
};

std::vector<D88RecordHeader> Records(const std::vector<Record>& records) {
  std::vector<D88RecordHeader> headers;
  for (const Record& record : records) {
    D88RecordHeader header{};
    header.c = record.c;
    header.h = record.h;
    header.r = record.r;
    header.n = record.n;
    header.sectorCount = static_cast<int32_t>(records.size());
    header.dataSize = record.dataSize >= 0 ? record.dataSize : 128 << record.n;
    header.flags[0] = record.flag6;
    headers.push_back(header);
  }
  return headers;
}

std::string Joined(const std::vector<std::string>& groups) {
  std::string text;
  for (const std::string& group : groups) {
    text += (text.empty() ? "" : ", ") + group;
  }
  return text;
}

TEST(TextListingTest, IdGroupsFoldConsecutiveAndRepeatedIds) {
  std::vector<Record> full;
  for (uint8_t r = 1; r <= 16; ++r) full.push_back({9, 1, r, 1});
  std::vector<Record> zeros(212, Record{0, 0, 0, 0});
  std::vector<Record> zerosThenTrack = zeros;
  for (uint8_t r = 1; r <= 3; ++r) zerosThenTrack.push_back({1, 0, r, 1});
  struct Case {
    std::vector<Record> records;
    std::string groups;
  };
  const Case cases[] = {
      {full, "C9 H1 R1-16 N1"},
      {{{9, 1, 5, 1}}, "C9 H1 R5 N1"},
      {{{9, 1, 1, 1}, {9, 1, 3, 1}, {9, 1, 2, 1}},
       "C9 H1 R1 N1, C9 H1 R3 N1, C9 H1 R2 N1"},
      // A change of N, C or H starts a new group even when R goes on.
      {{{9, 1, 1, 1},
        {9, 1, 2, 1},
        {9, 1, 3, 2},
        {9, 1, 4, 2},
        {9, 0, 5, 2},
        {8, 0, 6, 2}},
       "C9 H1 R1-2 N1, C9 H1 R3-4 N2, C9 H0 R5 N2, C8 H0 R6 N2"},
      // R does not wrap from 255 to 0.
      {{{0, 0, 254, 0}, {0, 0, 255, 0}, {0, 0, 0, 0}},
       "C0 H0 R254-255 N0, C0 H0 R0 N0"},
      // One ID repeated folds into a count; a run of R ends where it does.
      {zeros, "C0 H0 R0 N0 x212"},
      {zerosThenTrack, "C0 H0 R0 N0 x212, C1 H0 R1-3 N1"},
      {{{5, 0, 1, 1}, {5, 0, 1, 1}, {5, 0, 2, 1}, {5, 0, 3, 1}},
       "C5 H0 R1 N1 x2, C5 H0 R2-3 N1"},
      // A data size other than 128 << N, and flag bytes, go with the group
      // and split it from records that differ.
      {{{9, 1, 1, 1}, {9, 1, 2, 1}, {9, 1, 3, 1, 128}, {9, 1, 4, 1}},
       "C9 H1 R1-2 N1, C9 H1 R3 N1 (128 bytes), C9 H1 R4 N1"},
      {{{0, 0, 1, 0, -1, 0x40}, {0, 0, 2, 0, -1, 0x40}},
       "C0 H0 R1-2 N0 [flags 40 00 00 00 00 00 00 00]"},
      {{{0, 0, 1, 200, 512}}, "C0 H0 R1 N200 (512 bytes)"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(Joined(IdGroups(Records(test.records))), test.groups);
  }
}

TEST(TextListingTest, LongTracksWrapAndNotesFollow) {
  TrackFacts track;
  track.track = 155;
  std::vector<Record> records;
  records.reserve(20);
  for (int i = 0; i < 20; ++i) {
    records.push_back({static_cast<uint8_t>(i), 0, 1, 1});
  }
  track.records = Records(records);
  track.truncated = true;
  track.notes.push_back({"list-cut", "the list stops here"});
  const std::vector<std::string> lines = TrackLines(track);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("155  20+ sectors  C0 H0 R1 N1, C1 H0 R1 N1,", 0),
            0u)
      << lines[0];
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), kLineWidth) << lines[i];
    if (i > 0) {
      EXPECT_EQ(lines[i].rfind("       ", 0), 0u) << lines[i];
    }
  }
  EXPECT_EQ(lines.back(), "       note: the list stops here");
  // Every group is there once, in order, across the lines.
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  size_t at = 0;
  for (int c = 0; c < 20; ++c) {
    at = all.find("C" + std::to_string(c) + " H0 R1 N1", at);
    ASSERT_NE(at, std::string::npos) << c << "\n" << all;
  }
}

TEST(TextListingTest, CutLinesSayHowFarAndWhy) {
  CutFacts whole;
  whole.name = "PROG";
  whole.sectors = whole.of = 96;
  whole.written = true;
  EXPECT_EQ(CutLines(whole),
            std::vector<std::string>{"  PROG  96 of 96 sectors, written"});

  CutFacts stopped;
  stopped.name = "PROG2";
  stopped.sectors = 32;
  stopped.of = 96;
  stopped.written = true;
  stopped.stopped = true;
  stopped.stop = {27,
                  13,
                  1,
                  1,
                  1,
                  StopReason::kTrackAbsent,
                  "the track is absent (its table entry is 0)",
                  "track-absent"};
  EXPECT_EQ(CutLines(stopped),
            (std::vector<std::string>{
                "  PROG2  32 of 96 sectors, written; stops at track 27, C13 "
                "H1 R1 N1: the track",
                "    is absent (its table entry is 0)"}));

  CutFacts none;
  none.name = "MUSIC";
  none.of = 12;
  none.stopped = true;
  none.stop.reason = StopReason::kNoImage;
  none.stop.text = "the file holds no complete disk image";
  EXPECT_EQ(CutLines(none),
            std::vector<std::string>{"  MUSIC  0 of 12 sectors, not written: "
                                     "the file holds no complete disk image"});
}

TEST(TextListingTest, NamesShowNonPrintableBytesAsHex) {
  EXPECT_EQ(EscapeName("GAME DISK 1"), "GAME DISK 1");
  EXPECT_EQ(EscapeName(""), "");
  EXPECT_EQ(EscapeName("\x83\x51\x81\x5B\x83\x80"), "\\x83Q\\x81[\\x83\\x80");
  EXPECT_EQ(EscapeName("A\tB\x7F\"\\~"), "A\\x09B\\x7F\\x22\\x5C~");
}

TEST(TextListingTest, MediaTypes) {
  EXPECT_STREQ(MediaTypeName(0x00), "2D");
  EXPECT_STREQ(MediaTypeName(0x10), "2DD");
  EXPECT_STREQ(MediaTypeName(0x20), "2HD");
  EXPECT_STREQ(MediaTypeName(0x30), "unknown");
  EXPECT_STREQ(MediaTypeName(0xFF), "unknown");
}

}  // namespace
