// The pieces of d88ls's text output: folded and wrapped ID lists, notes,
// escaped names, media types, hex rows.
#include "text_listing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "id_groups.h"
#include "track_dump.h"
#include "words.h"

namespace d88 {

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

const Words kWords = Words::English();

std::string Joined(const std::vector<IdGroup>& groups) {
  std::string text;
  for (const IdGroup& group : groups) {
    text += (text.empty() ? "" : ", ") + kWords.Group(group);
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
      // A data size other than 128 << N, and a density other than double,
      // go with the group and split it from records that differ.
      {{{9, 1, 1, 1}, {9, 1, 2, 1}, {9, 1, 3, 1, 128}, {9, 1, 4, 1}},
       "C9 H1 R1-2 N1, C9 H1 R3 N1 (128 bytes), C9 H1 R4 N1"},
      {{{0, 0, 1, 0, -1, 0x40}, {0, 0, 2, 0, -1, 0x40}, {0, 0, 3, 0}},
       "C0 H0 R1-2 N0 FM, C0 H0 R3 N0"},
      {{{0, 0, 1, 0, -1, 0x21}}, "C0 H0 R1 N0 density 0x21"},
      {{{0, 0, 1, 200, 512}}, "C0 H0 R1 N200 (512 bytes)"},
      // A whole track stored interleaved folds into one group that says
      // how; an order no formatter makes does not.
      {{{3, 0, 1, 1}, {3, 0, 4, 1}, {3, 0, 2, 1}, {3, 0, 5, 1}, {3, 0, 3, 1}},
       "C3 H0 R1-5 N1, interleave 2"},
      {{{3, 0, 4, 1}, {3, 0, 2, 1}, {3, 0, 3, 1}, {3, 0, 1, 1}},
       "C3 H0 R4 N1, C3 H0 R2-3 N1, C3 H0 R1 N1"},
      // A track that only starts elsewhere than R 1 is in order.
      {{{3, 0, 3, 1}, {3, 0, 4, 1}, {3, 0, 1, 1}, {3, 0, 2, 1}},
       "C3 H0 R3-4 N1, C3 H0 R1-2 N1"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(Joined(FoldIds(Records(test.records))), test.groups);
  }
}

TEST(TextListingTest, InterleavedTracksOfRealFormatsFoldWhole) {
  // 26 sectors with interleave 2 (1, 14, 2, 15, ...), and 16 with
  // interleave 3, each starting anywhere on the track.
  for (const auto& [count, factor] : {std::pair{26, 2}, std::pair{16, 3}}) {
    const std::vector<int32_t> places = InterleavedPlaces(count, factor);
    for (const int32_t start : {0, 5}) {
      std::vector<Record> records(static_cast<size_t>(count));
      for (int32_t k = 0; k < count; ++k) {
        const auto at = static_cast<size_t>(
            (places[static_cast<size_t>(k)] + start) % count);
        records[at] = {0, 1, static_cast<uint8_t>(k + 1), 1};
      }
      EXPECT_EQ(Joined(FoldIds(Records(records))),
                "C0 H1 R1-" + std::to_string(count) + " N1, interleave " +
                    std::to_string(factor))
          << count << " " << factor << " " << start;
    }
  }
  EXPECT_EQ(InterleavedPlaces(26, 2)[13], 1);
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
  TrackNote cut(FactKind::kListCut);
  cut.count = 20;
  cut.claims = 0;
  track.notes.push_back(cut);
  const std::vector<std::string> lines = TrackLines(kWords, track);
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
  EXPECT_EQ(lines.back(), "       record claims 0)");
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
  EXPECT_EQ(CutLines(kWords, whole),
            std::vector<std::string>{"  PROG  96 of 96 sectors, written"});

  CutFacts stopped;
  stopped.name = "PROG2";
  stopped.sectors = 32;
  stopped.of = 96;
  stopped.written = true;
  stopped.stopped = true;
  stopped.stop.track = 27;
  stopped.stop.c = 13;
  stopped.stop.h = 1;
  stopped.stop.r = 1;
  stopped.stop.n = 1;
  stopped.stop.reason = FactKind::kTrackAbsent;
  EXPECT_EQ(CutLines(kWords, stopped),
            (std::vector<std::string>{
                "  PROG2  32 of 96 sectors, written; stops at track 27, C13 "
                "H1 R1 N1: the track",
                "    is absent (its table entry is 0)"}));

  CutFacts none;
  none.name = "MUSIC";
  none.of = 12;
  none.stopped = true;
  none.stop.reason = FactKind::kNoImage;
  EXPECT_EQ(CutLines(kWords, none),
            std::vector<std::string>{"  MUSIC  0 of 12 sectors, not written: "
                                     "the file holds no complete disk image"});
}

// The kinds a cut's run can stop for, and those a note on a track can be.
constexpr FactKind kStopKinds[] = {
    FactKind::kNoImage,           FactKind::kImageUnreadable,
    FactKind::kTrackOutsideTable, FactKind::kTrackAbsent,
    FactKind::kTrackPastImage,    FactKind::kDiskSizeUnusable,
    FactKind::kTrackUnreachable,  FactKind::kFileEndsBeforeTrack,
    FactKind::kLastRecord,        FactKind::kZeroCount,
    FactKind::kShortData,         FactKind::kFileEndsInData,
    FactKind::kFileEndsInWalk,
};
constexpr FactKind kNoteKinds[] = {
    FactKind::kListCut,          FactKind::kClaimsDiffer,
    FactKind::kRunsOn,           FactKind::kShortData,
    FactKind::kLongData,         FactKind::kMixedSizes,
    FactKind::kOddIds,           FactKind::kStatus,
    FactKind::kDeleted,          FactKind::kInsideHeader,
    FactKind::kSameAsTrack,      FactKind::kInsideTrack,
    FactKind::kTrackPastImage,   FactKind::kDiskSizeUnusable,
    FactKind::kTrackUnreachable, FactKind::kFileEndsBeforeTrack,
};

TEST(TextListingTest, EveryStopReasonAndNoteHasItsWordAndASentence) {
  std::set<std::string> stopWords;
  for (const FactKind reason : kStopKinds) {
    StopFacts stop;
    stop.reason = reason;
    stop.track = 164;
    const std::string word = KindWord(stop.reason);
    EXPECT_FALSE(word.empty()) << static_cast<int>(reason);
    EXPECT_TRUE(stopWords.insert(word).second) << word;
    EXPECT_FALSE(kWords.Stop(stop).empty()) << word;
  }
  // The run that leaves the table says where the table ends.
  StopFacts outside;
  outside.reason = FactKind::kTrackOutsideTable;
  outside.track = 164;
  EXPECT_EQ(kWords.Stop(outside),
            "track index 164 is past the track table, which ends at 163");
  std::set<std::string> noteWords;
  for (const FactKind kind : kNoteKinds) {
    const TrackNote note(kind);
    const std::string word = NoteWord(note.kind);
    EXPECT_FALSE(word.empty()) << static_cast<int>(kind);
    EXPECT_TRUE(noteWords.insert(word).second) << word;
    EXPECT_FALSE(kWords.Note(note).empty()) << word;
  }
}

// The words programs rely on: one per kind, a note's without "track-".
TEST(TextListingTest, KindsKeepTheirWords) {
  EXPECT_STREQ(KindWord(FactKind::kTrackPastImage), "track-outside-image");
  EXPECT_STREQ(NoteWord(FactKind::kTrackPastImage), "outside-image");
  EXPECT_STREQ(KindWord(FactKind::kFileEndsBeforeTrack), "track-unreadable");
  EXPECT_STREQ(NoteWord(FactKind::kFileEndsBeforeTrack), "unreadable");
  EXPECT_STREQ(NoteWord(FactKind::kTrackUnreachable), "unreachable");
  EXPECT_STREQ(KindWord(FactKind::kLastRecord), "no-such-record");
  EXPECT_STREQ(NoteWord(FactKind::kDiskSizeUnusable), "disk-size-too-large");
  EXPECT_STREQ(NoteWord(FactKind::kShortData), "short-data");
  EXPECT_EQ(KindOf(D88Stop::kFileEndsInData), FactKind::kFileEndsInData);
}

TEST(TextListingTest, NamesShowNonPrintableBytesAsHex) {
  EXPECT_EQ(EscapeName("GAME DISK 1"), "GAME DISK 1");
  EXPECT_EQ(EscapeName(""), "");
  EXPECT_EQ(EscapeName("\x83\x51\x81\x5B\x83\x80"), "\\x83Q\\x81[\\x83\\x80");
  EXPECT_EQ(EscapeName("A\tB\x7F\"\\~"), "A\\x09B\\x7F\\x22\\x5C~");
}

TEST(TextListingTest, MediaTypes) {
  EXPECT_EQ(kWords.MediaName(0x00), "2D");
  EXPECT_EQ(kWords.MediaName(0x10), "2DD");
  EXPECT_EQ(kWords.MediaName(0x20), "2HD");
  EXPECT_EQ(kWords.MediaName(0x30), "1D");
  EXPECT_EQ(kWords.MediaName(0x40), "1DD");
  EXPECT_EQ(kWords.MediaName(0x50), "unknown");
  EXPECT_EQ(kWords.MediaName(0xFF), "unknown");
}

TEST(TextListingTest, HexRowsAreThoseOfHexdumpC) {
  std::vector<uint8_t> bytes(21);
  for (size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<uint8_t>(0x19 + i);
  }
  bytes[20] = 0xFF;
  EXPECT_EQ(HexRows(bytes.data(), bytes.size()),
            (std::vector<std::string>{
                "00000000  19 1a 1b 1c 1d 1e 1f 20  21 22 23 24 25 26 27 28  "
                "|....... !\"#$%&'(|",
                "00000010  29 2a 2b 2c ff                                    "
                "|)*+,.|"}));
  EXPECT_TRUE(HexRows(bytes.data(), 0).empty());
  EXPECT_EQ(HexRows(bytes.data(), 16).size(), 1u);
}

// The page's text column: JIS X 0201's half-width katakana for 0xA1 to
// 0xDF, one column each, and '.' still for every other byte that is not
// printable ASCII (0xA0 and 0xE0 just outside, 0x80, 0xFF, controls).
TEST(TextListingTest, HexRowsShowHalfWidthKatakanaWhenAsked) {
  const std::vector<uint8_t> bytes = {0xB1, 0xB2, 0x41, 0xA0, 0xA1, 0xDF,
                                      0xE0, 0x80, 0xFF, 0x0D, 0xB3};
  const std::vector<std::string> rows =
      HexRows(bytes.data(), bytes.size(), TextColumn::kKatakana);
  ASSERT_EQ(rows.size(), 1u);
  // ｱ ｲ A . ｡ ﾟ . . . . ｳ
  EXPECT_EQ(rows[0],
            "00000000  b1 b2 41 a0 a1 df e0 80  ff 0d b3                 "
            "|\xEF\xBD\xB1\xEF\xBD\xB2"
            "A."
            "\xEF\xBD\xA1\xEF\xBE\x9F"
            "....\xEF\xBD\xB3|");
  EXPECT_EQ(HexRows(bytes.data(), bytes.size())[0].substr(60), "|..A........|");
}

}  // namespace

}  // namespace d88
