// What d88ls gathers from a file in-process: notes on damaged tracks, the
// list cap, images that cannot be read, and the JSON read back.
#include "listing_facts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "d88_image_writer.h"
#include "json_listing.h"
#include "listing_fixture.h"
#include "scratch_dir.h"
#include "text_listing.h"

namespace d88 {

namespace {

using d88image::Bytes;
using d88image::ImageBuilder;
using d88image::MakeTrack;
using d88image::SectorRecord;
using d88test::NoteKinds;

class ListingFactsTest : public d88test::ListingTest {};

TEST_F(ListingFactsTest, NotesTellDamagedTracksFromSoundOnes) {
  std::vector<SectorRecord> shortData = MakeTrack(1, 0, 4);
  shortData[2].data.resize(128);
  std::vector<SectorRecord> mixed = MakeTrack(1, 1, 3);
  mixed[2].n = 2;
  mixed[2].data.resize(512);
  std::vector<SectorRecord> gap = MakeTrack(2, 0, 4);
  gap[3].r = 9;
  std::vector<SectorRecord> flagged = MakeTrack(2, 1, 2);
  flagged[1].flags[2] = 0xA0;
  std::vector<SectorRecord> claimsMore = MakeTrack(3, 0, 2);
  for (SectorRecord& record : claimsMore) record.sectorCount = 0;
  std::vector<SectorRecord> shuffled = MakeTrack(3, 1, 4);
  std::swap(shuffled[0], shuffled[3]);
  ImageBuilder image;
  image.AddTrack(0, MakeTrack(0, 0, 4))
      .AddTrack(1, MakeTrack(0, 1, 4))
      .AddTrack(2, shortData)
      .AddTrack(3, mixed)
      .AddTrack(4, gap)
      .AddTrack(5, flagged)
      .AddTrack(6, shuffled)
      .AddTrack(7, claimsMore)
      .AddTrack(8, MakeTrack(4, 0, 1));
  // Entries that point into the header, into track 0's second record, at
  // track 1's first record, and past the image's end.
  image.SetTrackOffset(100, 16)
      .SetTrackOffset(101, 688 + 272 + 20)
      .SetTrackOffset(102, 688 + 4 * 272)
      .SetTrackOffset(103, 1000000);
  const ListingFacts facts = Gather(image.Build());
  ASSERT_EQ(facts.images.size(), 1u);
  std::map<int32_t, std::vector<std::string>> kinds =
      NoteKinds(facts.images[0]);
  // What the records of the misplaced entries show depends on the bytes
  // they point at; the entry's own note comes first (and alone for header
  // bytes).
  const std::map<int32_t, std::string> entryNotes = {{100, "inside-header"},
                                                     {101, "inside-track"},
                                                     {102, "same-as-track"},
                                                     {103, "outside-image"}};
  for (const auto& [track, kind] : entryNotes) {
    ASSERT_FALSE(kinds[track].empty()) << track;
    EXPECT_EQ(kinds[track][0], kind) << track;
    kinds.erase(track);
  }
  EXPECT_EQ(facts.images[0].tracks[9].track, 100);
  EXPECT_EQ(facts.images[0].tracks[9].notes.size(), 1u);
  const std::map<int32_t, std::vector<std::string>> expected = {
      {2, {"short-data"}},
      {3, {"mixed-sizes"}},
      {4, {"odd-ids"}},
      {5, {"status"}},
      // Counts of 0 never end the listing walk: it runs on into track 8,
      // whose records are then listed with track 8 alone.
      {7, {"runs-on"}},
  };
  EXPECT_EQ(kinds, expected);
  // The notes read as text under their track.
  const std::string text = Text(facts);
  EXPECT_NE(text.find("  2  4 sectors  C1 H0 R1-2 N1, C1 H0 R3 N1 (128 "
                      "bytes), C1 H0 R4 N1\n"
                      "       note: 1 sector holds less data than its size "
                      "code says\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("102  4 sectors  C0 H1 R1-4 N1\n"
                      "       note: starts where track 1 starts: the same "
                      "records\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("       note: starts inside track 0's records, at "
                      "offset 980\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("103  no records\n"
                      "       note: table entry 1000000 points past the "
                      "image's end (disk size "),
            std::string::npos)
      << text;
}

TEST_F(ListingFactsTest, ListsUpToTheCapWholeAndSaysWhenItIsCut) {
  for (const int records : {255, 256, 257, 300}) {
    SCOPED_TRACE(records);
    // Records claiming 0 never end the walk, which stops at the end of
    // the file or at the cap.
    std::vector<SectorRecord> track = MakeTrack(0, 0, records, 0);
    for (SectorRecord& record : track) record.sectorCount = 0;
    const ListingFacts facts =
        Gather(ImageBuilder().AddTrack(0, track).Build());
    const TrackFacts& listed = facts.images.at(0).tracks.at(0);
    const bool cut = records > kMaxListedRecords;
    EXPECT_EQ(listed.records.size(),
              static_cast<size_t>(cut ? kMaxListedRecords : records));
    EXPECT_EQ(listed.truncated, cut);
    ASSERT_FALSE(listed.notes.empty());
    EXPECT_EQ(std::string(NoteWord(listed.notes[0].kind)),
              cut ? "list-cut" : "claims-differ");
    const std::string first = TrackLines(Words::English(), listed)[0];
    EXPECT_EQ(
        first.rfind(cut ? "  0  256+ sectors  "
                        : "  0  " + std::to_string(records) + " sectors  ",
                    0),
        0u)
        << first;
  }
}

TEST_F(ListingFactsTest, ImageThatCannotBeReadAtSelectionIsSaidAndSkipped) {
  Bytes file = d88image::Make2DImage().Build();
  const size_t second = file.size();
  d88image::Append(file, ImageBuilder().SetName("SECOND").Build());
  path = dir.File("two.d88");
  ASSERT_TRUE(d88image::WriteFile(path, file));
  ASSERT_TRUE(reader.Open(path.c_str()));
  ASSERT_EQ(reader.GetImageCount(), 2);
  // The file loses the second image's header after it was indexed.
  std::filesystem::resize_file(path, second + 100);
  const ListingFacts facts = GatherFacts(reader);
  ASSERT_EQ(facts.images.size(), 2u);
  EXPECT_TRUE(facts.images[0].readable);
  EXPECT_FALSE(facts.images[1].readable);
  const std::string text = Text(facts);
  EXPECT_NE(text.find("80 tracks; 84 of the 164 table entries are unused\n"
                      "no file system recognised\n\nimage 1: "
                      "cannot be "
                      "read\n\nWhat d88cut does with image 0:\n"
                      "  PROG  96 of 96 sectors, written\n"),
            std::string::npos)
      << text;
}

TEST_F(ListingFactsTest, JsonReadsBackWithTheSameFacts) {
  ImageBuilder image = d88image::Make2DImage();
  // A Shift-JIS name that is not valid text in UTF-8, and damage for the
  // cut block: PROG2 stops where track 27 is absent, MUSIC's first sector
  // is stored with another size code.
  image.SetName("\x83\x51\x81\x5B\x83\x80\xFF");
  image.SetTrackOffset(27, 0);
  std::vector<SectorRecord> music = MakeTrack(22, 0);
  music[0].n = 2;
  image.AddTrack(44, music);
  Bytes file = image.Build();
  d88image::Append(file, ImageBuilder().SetName("PLAIN").Build());
  const ListingFacts facts = Gather(file);

  const nlohmann::json json =
      nlohmann::json::parse(ToJson(facts, Words::English()));
  ASSERT_EQ(json["images"].size(), 2u);
  const nlohmann::json& first = json["images"][0];
  EXPECT_TRUE(first.at("name").is_null());  // not printable ASCII
  EXPECT_EQ(first["name_hex"], "8351815b8380ff");
  EXPECT_EQ(first["media_type"], 0);
  EXPECT_EQ(first["disk_size"], facts.images[0].diskSize);
  EXPECT_EQ(json["images"][1]["name"], "PLAIN");
  EXPECT_EQ(json["images"][1]["tracks"].size(), 0u);

  const nlohmann::json& track19 = first["tracks"][19];
  EXPECT_EQ(track19["track"], 19);
  EXPECT_EQ(track19["ids"][0], nlohmann::json({9, 1, 1, 1}));
  EXPECT_EQ(track19["ids"].size(), 16u);
  EXPECT_EQ(track19["groups"], nlohmann::json({"C9 H1 R1-16 N1"}));
  EXPECT_EQ(track19["truncated"], false);
  EXPECT_EQ(track19["records"][0]["data_size"], 256);

  const nlohmann::json& cuts = json["cuts"];
  ASSERT_EQ(cuts.size(), 3u);
  EXPECT_EQ(cuts[0]["name"], "PROG");
  EXPECT_EQ(cuts[0]["sectors"], 96);
  EXPECT_TRUE(cuts[0]["stop"].is_null());
  EXPECT_EQ(cuts[0]["tracks"], nlohmann::json({19, 20, 21, 22, 23, 24}));
  EXPECT_EQ(cuts[1]["sectors"], 32);
  EXPECT_EQ(cuts[1]["written"], true);
  EXPECT_EQ(cuts[1]["stop"]["track"], 27);
  EXPECT_EQ(cuts[1]["stop"]["id"], nlohmann::json({13, 1, 1, 1}));
  EXPECT_EQ(cuts[1]["stop"]["reason"], "track-absent");
  EXPECT_EQ(cuts[2]["sectors"], 0);
  EXPECT_EQ(cuts[2]["written"], false);
  EXPECT_EQ(cuts[2]["stop"]["reason"], "no-such-record");
  EXPECT_NE(cuts[2]["stop"]["text"].get<std::string>().find(
                "C22 H0 R1 is there with N2"),
            std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(CutsJson(facts.cuts, Words::English())),
            nlohmann::json({{"cuts", cuts}}));
}

}  // namespace

}  // namespace d88
