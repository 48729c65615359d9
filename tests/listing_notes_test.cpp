// What d88ls says about disks as they really are, each shown on a small
// image: healthy disks of either density say nothing odd; marked sectors,
// write protection, short track tables, unformatted and interleaved tracks,
// trailing bytes and media types are told as people say them; and damage
// is blamed on the right track, for the right reason. Each case is checked
// in the text and in the JSON.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "d88_image_writer.h"
#include "json_listing.h"
#include "listing_facts.h"
#include "listing_fixture.h"
#include "scratch_dir.h"
#include "text_listing.h"
#include "words.h"

namespace d88 {

namespace {

using d88image::Bytes;
using d88image::ImageBuilder;
using d88image::MakeTrack;
using d88image::SectorRecord;
using d88test::NoteKinds;
using Json = nlohmann::json;

// The shared fixture supplies the reader and the scratch directory that the last test opens and
// shrinks a file with.
class ListingNotesTest : public d88test::ListingTest {};

using Notes = std::map<int32_t, std::vector<std::string>>;

// The 2D sample layout with `change` applied.
Bytes Sample(const std::function<void(ImageBuilder&)>& change) {
  // The change runs before Build, so whatever it sets is in the returned bytes.
  ImageBuilder image = d88image::Make2DImage();
  change(image);
  return image.Build();
}

// `count` tracks of `sectors` records of size code `n`, each record's
// header byte 6 set to `density`.
ImageBuilder Disk(int count, int sectors, int n, uint8_t density) {
  // Track t gets cylinder t / 2 and head t % 2, so track 5 is C2 H1 and 70 tracks make 35
  // cylinders of two sides.
  ImageBuilder image;
  for (int t = 0; t < count; ++t) {
    std::vector<SectorRecord> records = MakeTrack(t / 2, t % 2, sectors, n);
    for (SectorRecord& record : records) record.flags[0] = density;
    image.AddTrack(t, records);
  }
  return image;
}

// The same note on tracks 0 to count - 1.
Notes EveryTrack(int32_t count, const std::string& kind) {
  // Each track gets a one-element list, the shape NoteKinds gives for a track carrying exactly
  // that one note.
  Notes notes;
  for (int32_t track = 0; track < count; ++track) notes[track] = {kind};
  return notes;
}

struct Case {
  const char* what;
  // A function, so each case's bytes are built only when the loop reaches it.
  std::function<Bytes()> file;
  // The note kinds of image 0's tracks.
  Notes notes;
  // Lines, or parts of lines, the text holds.
  std::vector<std::string> text;
  // More to check in the JSON.
  std::function<void(const Json&)> json;
};

TEST_F(ListingNotesTest, RealDisksAreToldAsTheyAre) {
  const Case cases[] = {
      {"a healthy double-density disk",
       [] { return d88image::Make2DImage().Build(); },
       {},
       {" 19  16 sectors  C9 H1 R1-16 N1\n",
        "\n80 tracks; 84 of the 164 table entries are unused\n",
        "  PROG  96 of 96 sectors, written\n"},
       [](const Json& json) {
         const Json& image = json["images"][0];
         EXPECT_EQ(image["line"],
                   "image 0  \"SAMPLE 2D\"  media type 0x00 (2D)  disk size "
                   "348848 bytes");
         EXPECT_EQ(image["write_protected"], false);
         EXPECT_EQ(image["write_protect_text"], "not write-protected");
         // 164 entries with 80 tracks present leave the 84 unused that the text reports.
         EXPECT_EQ(image["table_entries"], 164);
         EXPECT_EQ(image["notes"], Json::array());
         EXPECT_EQ(json["trailing_bytes"], 0);
         // A clean file has no trailing or no-image text at all, rather than an empty string.
         EXPECT_FALSE(json.contains("trailing_text"));
         EXPECT_FALSE(json.contains("no_image_text"));
         // 688 is 32 bytes plus 4 per table entry (32 + 164 × 4); the 160- and 154-entry cases
         // below give 672 and 648 the same way.
         EXPECT_EQ(json["header_size"], 688);
         EXPECT_EQ(json["track_count"], 164);
         EXPECT_EQ(image["tracks"][19]["sectors_text"], "16 sectors");
         // Track 0's first record is the plain case: double density, status ok, not deleted, not
         // marked, so PROG's marked list is empty.
         const Json& record = image["tracks"][0]["records"][0];
         EXPECT_EQ(record["density"], "double");
         EXPECT_EQ(record["status"], "ok");
         EXPECT_EQ(record["status_text"], "ok");
         EXPECT_EQ(record["deleted"], false);
         EXPECT_EQ(record["marked"], false);
         EXPECT_EQ(json["cuts"][0]["marked"], Json::array());
         // The map: head 0 above head 1, for cylinders 0 to 40, then 41
         // to 81; every track index once.
         const Json& rows = json["map"]["rows"];
         // 164 entries are 82 cylinders of two heads; each row holds 41 cylinders of one head.
         ASSERT_EQ(rows.size(), 4u);
         EXPECT_EQ(rows[1]["label"], "head 1, cylinders 0 to 40");
         EXPECT_EQ(rows[2]["label"], "head 0, cylinders 41 to 81");
         EXPECT_EQ(rows[2]["head"], 0);
         EXPECT_EQ(rows[3]["head"], 1);
         std::vector<int> indexes;
         for (const Json& row : rows) {
           ASSERT_EQ(row["tracks"].size(), 41u);
           for (const Json& index : row["tracks"]) indexes.push_back(index);
         }
         // Index 19 is cylinder 9, head 1: the second row, position 9. Index 163 is cylinder 81,
         // head 1: the last row, position 81 - 41 = 40.
         EXPECT_EQ(rows[1]["tracks"][9], 19);
         EXPECT_EQ(rows[3]["tracks"][40], 163);
         // Sorting the 164 collected indexes and matching them to 0..163 shows none is missing or
         // repeated across the four rows.
         std::sort(indexes.begin(), indexes.end());
         for (int i = 0; i < 164; ++i) EXPECT_EQ(indexes[i], i);
       }},
      {"a healthy single-density disk of 35 cylinders",
       [] { return Disk(70, 26, 0, kDensitySingle).Build(); },
       {},
       {"  0  26 sectors  C0 H0 R1-26 N0 FM\n",
        "\n70 tracks; 94 of the 164 table entries are unused\n"},
       [](const Json& json) {
         // Track 5 is C2 H1; single density shows as FM in the text and as single here, and 70
         // tracks leave 94 of the 164 entries unused.
         EXPECT_EQ(json["images"][0]["tracks"][5]["records"][3]["density"],
                   "single");
       }},
      {"sectors the drive could not read cleanly, in runs and out of them",
       [] {
         return Sample([](ImageBuilder& image) {
           // Track 21 holds C10 H1, inside PROG's run; prog[8] is R9, the record both the note and
           // the cut name.
           std::vector<SectorRecord> prog = MakeTrack(10, 1);
           prog[8].flags[2] = kStatusDataCrcError;
           image.ReplaceTrack(21, prog);
           std::vector<SectorRecord> music = MakeTrack(22, 0);
           // Track 44 holds C22 H0, MUSIC's track: music[1] is R2 and music[4] is R5, whose status
           // 0x77 has no name and is reported as its byte.
           music[1].flags[2] = kStatusIdCrcError;
           music[4].flags[2] = 0x77;
           image.ReplaceTrack(44, music);
           std::vector<SectorRecord> other = MakeTrack(30, 0);
           // On track 60 (C30 H0) R3 is marked deleted and R4 has no data mark; the notes come out
           // as a status note, then a deleted note.
           other[2].flags[1] = kDeletedMark;
           other[2].flags[2] = kStatusDeletedData;
           other[3].flags[2] = kStatusNoDataMark;
           image.ReplaceTrack(60, other);
         });
       },
       {{21, {"status"}},
        {44, {"status", "status"}},
        {60, {"status", "deleted"}}},
       {"       note: 1 sector has a data CRC error: R9\n",
        "       note: 1 sector has an ID CRC error: R2\n",
        "       note: 1 sector has the status byte 0x77: R5\n",
        "       note: 1 sector has no data mark: R4\n",
        "       note: 1 sector is marked deleted: R3\n",
        ("  PROG  96 of 96 sectors, written; 1 with a data CRC error: track "
         "21, C10 H1\n    R9\n"),
        ("  MUSIC  12 of 12 sectors, written; 1 with an ID CRC error: track "
         "44, C22 H0\n    R2; 1 with the status byte 0x77: track 44, C22 H0 "
         "R5\n")},
       [](const Json& json) {
         // id is C, H, R, N; record is the 0-based index 8 while the text says R9.
         EXPECT_EQ(
             json["cuts"][0]["marked"],
             Json::parse(R"([{"track": 21, "record": 8, "id": [10, 1, 9, 1],
                                    "status": "data-crc-error",
                                    "deleted": false,
                                    "text": "track 21, C10 H1 R9"}])"));
         // A record with a bad status is marked in the track's own record list as well, and its
         // neighbour is not.
         const Json& crc = json["images"][0]["tracks"][21]["records"][8];
         EXPECT_EQ(crc["marked"], true);
         EXPECT_EQ(crc["status_text"], "data CRC error");
         EXPECT_EQ(json["images"][0]["tracks"][21]["records"][7]["marked"],
                   false);
         // PROG2 has no damage, so its list is empty; MUSIC's second entry is R5, whose unnamed
         // status is given as the hex string 0x77.
         EXPECT_EQ(json["cuts"][1]["marked"], Json::array());
         EXPECT_EQ(json["cuts"][2]["marked"][1]["status"], "0x77");
         // A deleted-data record is marked too, with deleted true beside its status.
         const Json& deleted = json["images"][0]["tracks"][60]["records"][2];
         EXPECT_EQ(deleted["deleted"], true);
         EXPECT_EQ(deleted["status"], "deleted-data");
         EXPECT_EQ(deleted["marked"], true);
       }},
      {"a write-protected disk",
       [] { return d88image::Make2DImage().SetWriteProtect(0x10).Build(); },
       {},
       {"image 0  \"SAMPLE 2D\"  media type 0x00 (2D)  disk size 348848 bytes  "
        "write-protected\n"},
       [](const Json& json) {
         // Byte 0x10 reads as write-protected, and the image line gains that word at its end.
         EXPECT_EQ(json["images"][0]["write_protected"], true);
         EXPECT_EQ(json["images"][0]["write_protect_text"], "write-protected");
       }},
      {"a write-protect byte the format does not define",
       [] { return d88image::Make2DImage().SetWriteProtect(0x05).Build(); },
       {},
       {"bytes  write-protect byte 0x05\n"},
       [](const Json& json) {
         // A byte with no defined meaning makes write_protected the byte as a hex string instead
         // of a bool, so JSON readers cannot assume a bool.
         EXPECT_EQ(json["images"][0]["write_protected"], "0x05");
         EXPECT_EQ(json["images"][0]["write_protect_text"],
                   "write-protect byte 0x05");
       }},
      {"a track table of 160 entries",
       [] { return d88image::Make2DImage().SetTableEntries(160).Build(); },
       {},
       {"  note: track table of 160 entries: the first track starts at byte "
        "672\n",
        "\n80 tracks; 80 of the 160 table entries are unused\n"},
       [](const Json& json) {
         // With 160 entries the header is 32 + 160 × 4 = 672 bytes and all 80 tracks still fit, so
         // the note is about the table only.
         EXPECT_EQ(json["images"][0]["table_entries"], 160);
         EXPECT_EQ(json["images"][0]["tracks"].size(), 80u);
         EXPECT_EQ(json["images"][0]["notes"][0]["kind"], "short-table");
       }},
      {"a track table of 154 entries",
       [] { return d88image::Make2DImage().SetTableEntries(154).Build(); },
       {},
       {"  note: track table of 154 entries: the first track starts at byte "
        "648\n",
        "\n80 tracks; 74 of the 154 table entries are unused\n",
        "  PROG  96 of 96 sectors, written\n"},
       [](const Json& json) {
         // 154 entries still hold the 80 tracks, which end at index 79 with 74 entries unused, and
         // the cuts are unchanged.
         EXPECT_EQ(json["images"][0]["table_entries"], 154);
         EXPECT_EQ(json["images"][0]["tracks"].back()["track"], 79);
       }},
      {"tracks that were never formatted, imaged as zeros",
       [] {
         ImageBuilder image = d88image::Make2DImage();
         // Tracks 80 to 83 are 6250 zero bytes each with no record header: counted as tracks but
         // unformatted, leaving 164 - 84 = 80 entries unused.
         for (int t = 80; t < 84; ++t) image.AddRawTrack(t, Bytes(6250, 0));
         return image.Build();
       },
       {},
       {"\n 80  unformatted\n 81  unformatted\n",
        "\n84 tracks, 4 of them unformatted; 80 of the 164 table entries are "
        "unused\n"},
       [](const Json& json) {
         // An unformatted track gets no notes of its own, and track 79, a normal one, stays false.
         const Json& track = json["images"][0]["tracks"][80];
         EXPECT_EQ(track["unformatted"], true);
         EXPECT_EQ(track["label"], "track index 80: unformatted");
         EXPECT_EQ(track["sectors_text"], "unformatted");
         EXPECT_EQ(track["notes"], Json::array());
         EXPECT_EQ(json["images"][0]["tracks"][79]["unformatted"], false);
       }},
      {"an 8-inch disk stored with interleave 2",
       [] {
         ImageBuilder image;
         // Media type 0x20 with 26 sectors per track; tracks 0 to 3 are C0 H0 through C1 H1.
         image.SetMediaType(0x20);
         for (int t = 0; t < 4; ++t) {
           const std::vector<SectorRecord> sectors =
               MakeTrack(t / 2, t % 2, 26);
           std::vector<SectorRecord> stored(26);
           for (int k = 0; k < 26; ++k) {
             // 1, 14, 2, 15, ...: sector k + 1 at place 2k, or the next free.
             stored[static_cast<size_t>(k < 13 ? 2 * k : 2 * (k - 13) + 1)] =
                 sectors[static_cast<size_t>(k)];
           }
           // k = 0 goes to place 0, k = 13 to place 1, k = 1 to place 2: stored order R1, R14, R2,
           // R15, ..., which the listing names interleave 2.
           image.AddTrack(t, stored);
         }
         return image.Build();
       },
       {},
       {"  0  26 sectors  C0 H0 R1-26 N1, interleave 2\n"},
       [](const Json& json) {
         const Json& track = json["images"][0]["tracks"][0];
         // ids keeps the stored order, so the second entry is R14, while groups folds the run back
         // into R1-26.
         EXPECT_EQ(track["ids"][1], Json({0, 0, 14, 1}));
         EXPECT_EQ(track["groups"], Json({"C0 H0 R1-26 N1, interleave 2"}));
       }},
      {"a byte after the last image",
       [] {
         Bytes file = d88image::Make2DImage().Build();
         // One 0x1A byte after the image is counted as trailing, not taken as part of an image.
         file.push_back(0x1A);
         return file;
       },
       {},
       {"\n\n1 byte after the last image\n\nWhat d88cut does"},
       [](const Json& json) {
         EXPECT_EQ(json["trailing_bytes"], 1);
         EXPECT_EQ(json["trailing_text"], "1 byte after the last image");
       }},
      {"154 tracks of 8 x 1024 bytes under media type 0x00",
       [] { return Disk(154, 8, 3, kDensityDouble).Build(); },
       {},
       {"  note: media type 0x00 (2D) does not fit the tracks: one holds 8192 "
        "bytes of\n  data, more than a double-density track can\n"},
       [](const Json& json) {
         // Size code 3 is 1024 bytes (128 << 3), so a track of 8 holds 8192, too much for media
         // type 0x00, which Disk leaves as it is.
         EXPECT_EQ(json["images"][0]["notes"][0]["kind"], "media-mismatch");
       }},
      {"a disk size field of 2 GiB or more",
       [] {
         // 0x80000000 is 2147483648, 2 GiB: every one of the 80 tracks is taken as past the end,
         // each gets the same note, and PROG reads 0 sectors.
         return Sample(
             [](ImageBuilder& image) { image.SetDiskSize(0x80000000u); });
       },
       EveryTrack(80, "disk-size-too-large"),
       {"  0  no records\n       note: the image's disk size field, "
        "2147483648, "
        "is 2 GiB or more: the\n       reader takes every track as past the "
        "image's end\n",
        "  PROG  0 of 96 sectors, not written; stops at track 19, C9 H1 R1 N1: "
        "the\n    image's disk size field, 2147483648, is 2 GiB or more:"},
       [](const Json& json) {
         EXPECT_EQ(json["cuts"][0]["stop"]["reason"], "disk-size-too-large");
       }},
      {"a track whose records all claim 65535 runs on into the next",
       [] {
         // 65535 on every record of track 0 keeps the walk going past its 16 records into track
         // 1's, which is still listed on its own.
         return Sample([](ImageBuilder& image) {
           std::vector<SectorRecord> records = MakeTrack(0, 0);
           for (SectorRecord& record : records) record.sectorCount = 65535;
           image.ReplaceTrack(0, records);
         });
       },
       {{0, {"runs-on"}}},
       {"  0  16 sectors  C0 H0 R1-16 N1\n       note: the counts its records "
        "claim do not end the track's walk at its\n       last record: it runs "
        "on into track 1's records\n  1  16 sectors"},
       nullptr},
      {"data sizes against size codes of 10 and more",
       [] {
         return Sample([](ImageBuilder& image) {
           // R1 gets size code 12 and holds less than it says, R2 gets 0 and holds more, R3 keeps
           // MakeTrack's code; three codes in one track also make mixed-sizes.
           std::vector<SectorRecord> records = MakeTrack(30, 0, 3);
           records[0].n = 12;
           records[1].n = 0;
           image.ReplaceTrack(60, records);
         });
       },
       {{60, {"short-data", "long-data", "mixed-sizes"}}},
       {"       note: 1 sector holds less data than its size code says\n"
        "       note: 1 sector holds more data than its size code says\n"},
       nullptr},
      {"a table entry the file ends before",
       [] {
         return Sample([](ImageBuilder& image) {
           // 348848 + 100 = 348948 lies past the file's end; the disk size is raised to 400000 so
           // the entry is inside the image and the note is unreadable, not outside-image.
           image.SetTrackOffset(19, 348848 + 100).SetDiskSize(400000);
         });
       },
       {{19, {"unreadable"}}},
       {" 19  no records\n       note: table entry 348948: the file ends "
        "before the track's first record\n",
        "stops at track 19, C9 H1 R1 N1: the file\n    ends before the "
        "track's first record (table entry 348948)\n"},
       [](const Json& json) {
         EXPECT_EQ(json["cuts"][0]["stop"]["reason"], "track-unreadable");
       }},
      {"a table entry past the disk size",
       [] {
         return Sample([](ImageBuilder& image) {
           // 0x7FFFFFF0 is 2147483632, under 2 GiB but past the disk size of 348848, so this is
           // outside-image rather than unreachable.
           image.SetTrackOffset(19, 0x7FFFFFF0u);
         });
       },
       {{19, {"outside-image"}}},
       {"note: table entry 2147483632 points past the image's end (disk "
        "size\n       348848)\n"},
       [](const Json& json) {
         EXPECT_EQ(json["cuts"][0]["stop"]["reason"], "track-outside-image");
       }},
      {"a table entry of 2 GiB or more",
       [] {
         return Sample([](ImageBuilder& image) {
           // 0x90000000 is 2415919104, 2 GiB or more; the disk size 0x7FFFFFFF stays under 2 GiB
           // so the entry, not the size field, is blamed. Track 25 is where PROG2 starts, so
           // cuts[1] reads 0 sectors.
           image.SetTrackOffset(25, 0x90000000u).SetDiskSize(0x7FFFFFFF);
         });
       },
       {{25, {"unreachable"}}},
       {"note: table entry 2415919104 leads 2 GiB or more into the file, past\n"
        "       what the reader reads\n"},
       [](const Json& json) {
         EXPECT_EQ(json["cuts"][1]["stop"]["reason"], "track-unreachable");
         EXPECT_EQ(json["cuts"][1]["sectors"], 0);
       }},
      {"a track whose first record claims 0 records",
       [] {
         return Sample([](ImageBuilder& image) {
           // Track 44's first record claims 0: a sector search stops there and MUSIC gets nothing,
           // while the listing's walk passes it and finds 16 records.
           std::vector<SectorRecord> records = MakeTrack(22, 0);
           records[0].sectorCount = 0;
           image.ReplaceTrack(44, records);
         });
       },
       {{44, {"claims-differ"}}},
       {"       note: the first record claims 0 records, so a search for a "
        "sector (as\n       d88cut makes) ends there and finds nothing; this "
        "listing's walk reads\n       on: 16 records\n",
        "  MUSIC  0 of 12 sectors, not written; stops at track 44, C22 H0 R1 "
        "N1: the\n    search for it ends before it, at record 1, which claims "
        "0 records (the\n    listing's walk, which passes such records, reads "
        "on)\n"},
       [](const Json& json) {
         EXPECT_EQ(json["cuts"][2]["stop"]["reason"], "zero-count");
       }},
  };
  // test.file() builds the bytes here; notes are compared whole, so an empty map asserts that no
  // track of image 0 has a note.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const ListingFacts facts = Gather(test.file());
    ASSERT_FALSE(facts.images.empty());
    EXPECT_EQ(NoteKinds(facts.images[0]), test.notes);
    const std::string text = Text(facts);
    for (const std::string& part : test.text) {
      // On a miss the missing part and the whole text are printed, to show where the wording
      // differs.
      EXPECT_NE(text.find(part), std::string::npos) << part << "\n---\n"
                                                    << text;
    }
    const Json json = Json::parse(ToJson(facts, Words::English()));
    // json is null in cases whose text checks say enough.
    if (test.json) test.json(json);
  }
}

TEST_F(ListingNotesTest, AFileWithoutAnImageSaysWhatItHolds) {
  // A 1-byte and a 470-byte file, both shorter than the 688-byte header, list no images and say
  // how many bytes they hold.
  const struct {
    Bytes file;
    const char* said;
  } cases[] = {
      {Bytes(1, 0),
       "the file holds no complete disk image: it has 1 byte, and a disk "
       "image starts with a 688-byte header that gives its size"},
      {Bytes(470, 'x'), "it has 470 bytes, and"},
  };
  for (const auto& test : cases) {
    const Json json = Json::parse(ToJson(Gather(test.file), Words::English()));
    // images is an empty array rather than absent, and no_image_text carries the explanation.
    EXPECT_EQ(json["images"], Json::array());
    EXPECT_NE(json["no_image_text"].get<std::string>().find(test.said),
              std::string::npos)
        << json["no_image_text"];
  }
}

TEST_F(ListingNotesTest, ShortDataInACutSaysWhatTheFileHolds) {
  // R9 of track 21 holds 128 bytes: PROG reads tracks 19 and 20 whole (16 + 16) and R1 to R8 of
  // track 21, 40 sectors, then the 128 bytes of R9.
  const ListingFacts facts = Gather(Sample([](ImageBuilder& image) {
    std::vector<SectorRecord> records = MakeTrack(10, 1);
    records[8].data.resize(128);
    image.ReplaceTrack(21, records);
  }));
  const Words words = Words::English();
  ASSERT_EQ(facts.cuts.size(), 3u);
  EXPECT_EQ(facts.cuts[0].partialBytes, 128);
  EXPECT_EQ(words.CutFileText(facts.cuts[0]),
            "PROG: 40 of 96 sectors and 128 bytes of the next, the rest zeros");
  // PROG2 starts on track 25 and is untouched by the short sector.
  EXPECT_EQ(words.CutFileText(facts.cuts[1]), "PROG2: 96 sectors");
}

TEST_F(ListingNotesTest, ACutThatWritesNothingSaysSo) {
  // Track 19, where PROG starts, is absent: no sector is read, no file is
  // written, and "the rest zeros" would promise a file that is not there.
  const ListingFacts facts =
      Gather(Sample([](ImageBuilder& image) { image.SetTrackOffset(19, 0); }));
  // written has to be false first, since the expected wording is only for a cut that leaves no
  // file.
  ASSERT_EQ(facts.cuts.size(), 3u);
  ASSERT_FALSE(facts.cuts[0].written);
  EXPECT_EQ(Words::English().CutFileText(facts.cuts[0]),
            "PROG: 0 of 96 sectors: nothing is cut, no file written");
}

// The tracks a cut's file comes from end where the run stops, not where
// the cut would end: the page outlines each cut on its map by them.
TEST_F(ListingNotesTest, ACutLiesOnTheTracksItsFileComesFrom) {
  using Tracks = std::vector<int32_t>;
  // cut holds the expected cutTracks of PROG, PROG2 and MUSIC, in facts.cuts order.
  const struct {
    const char* what;
    std::function<void(ImageBuilder&)> change;
    // PROG's, PROG2's and MUSIC's.
    Tracks cut[3];
  } cases[] = {
      {"a sound disk: each cut where it was planned",
       [](ImageBuilder&) {},
       {{19, 20, 21, 22, 23, 24}, {25, 26, 27, 28, 29, 30}, {44}}},
      {"a short sector: its part is in the file",
       [](ImageBuilder& image) {
         // R9 of track 21 is short, so PROG's file ends there and its tracks stop at 21 though the
         // cut was planned to 24.
         std::vector<SectorRecord> records = MakeTrack(10, 1);
         records[8].data.resize(128);
         image.ReplaceTrack(21, records);
       },
       {{19, 20, 21}, {25, 26, 27, 28, 29, 30}, {44}}},
      {"an absent track: the run ends on the track before",
       [](ImageBuilder& image) { image.SetTrackOffset(27, 0); },
       {{19, 20, 21, 22, 23, 24}, {25, 26}, {44}}},
      {"nothing read: no file, no track",
       [](ImageBuilder& image) { image.SetTrackOffset(19, 0); },
       {{}, {25, 26, 27, 28, 29, 30}, {44}}},
      {"only part of the first sector: still no file",
       [](ImageBuilder& image) {
         // MUSIC's first sector holds only 128 bytes, so no whole sector is read: no file, and no
         // tracks.
         std::vector<SectorRecord> records = MakeTrack(22, 0, 12);
         records[0].data.resize(128);
         image.ReplaceTrack(44, records);
       },
       {{19, 20, 21, 22, 23, 24}, {25, 26, 27, 28, 29, 30}, {}}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    const ListingFacts facts = Gather(Sample(test.change));
    ASSERT_EQ(facts.cuts.size(), 3u);
    const Json cuts = Json::parse(ToJson(facts, Words::English()))["cuts"];
    // Each expectation is checked in the facts and again in the cut_tracks array of the JSON.
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(facts.cuts[i].cutTracks, test.cut[i]) << facts.cuts[i].name;
      EXPECT_EQ(cuts[i]["cut_tracks"], Json(test.cut[i]));
    }
  }
}

TEST_F(ListingNotesTest, AnImageThatLosesItsHeaderAfterOpenIsSaid) {
  // The file is opened and indexed whole, then cut to 100 bytes so the 688-byte header can no
  // longer be read when facts are gathered.
  const std::string path = dir.File("shrinks.d88");
  ASSERT_TRUE(d88image::WriteFile(path, d88image::Make2DImage().Build()));
  ASSERT_TRUE(reader.Open(path.c_str()));
  std::filesystem::resize_file(path, 100);
  const ListingFacts facts = GatherFacts(reader);
  ASSERT_EQ(facts.cuts.size(), 3u);
  // PROG's cut stops with kImageUnreadable, and trailingBytes is expected as -1, not a byte count.
  EXPECT_EQ(facts.cuts[0].stop.reason, FactKind::kImageUnreadable);
  EXPECT_EQ(facts.trailingBytes, -1);
  EXPECT_NE(Text(facts).find("  PROG  0 of 96 sectors, not written: image 0's "
                             "header cannot be read\n"),
            std::string::npos);
}

}  // namespace

}  // namespace d88
