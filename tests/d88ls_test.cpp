// d88ls run as a process: exact output for small images, the cut block
// checked against what the real d88cut reads, JSON, and its errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "d88_image_writer.h"
#ifdef D88LS_ARCHIVES
#include <archive.h>

#include "write_archive.h"
#endif
#include "fs_image_writer.h"
#include "run_process.h"
#include "scratch_dir.h"

namespace d88 {

namespace {

using d88image::Bytes;
using d88image::ImageBuilder;
using d88image::MakeTrack;
using d88image::SectorRecord;
using d88test::ProcessResult;

class D88LsTest : public testing::Test {
 protected:
  ProcessResult List(const Bytes& image, bool json = false) {
    EXPECT_TRUE(d88image::WriteFile(dir.File("a.d88"), image));
    return json ? Run({"d88ls", "--json", "a.d88"}) : Run({"d88ls", "a.d88"});
  }
  ProcessResult Run(const std::vector<std::string>& argv,
                    const d88test::ProcessStreams& streams = {}) {
    return d88test::RunProcess(PROGRAM_PATH, argv, dir.Path().string(),
                               streams);
  }

  d88test::ScratchDir dir;
};

#ifdef D88LS_ARCHIVES
constexpr bool kReadsArchives = true;
#else
constexpr bool kReadsArchives = false;
#endif

const char kCompleteCuts[] =
    "\nWhat d88cut does with image 0:\n"
    "  PROG  96 of 96 sectors, written\n"
    "  PROG2  96 of 96 sectors, written\n"
    "  MUSIC  12 of 12 sectors, written\n";

TEST_F(D88LsTest, CompleteImage) {
  const ProcessResult result = List(d88image::Make2DImage().Build());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  std::string expected =
      "image 0  \"SAMPLE 2D\"  media type 0x00 (2D)  disk size 348848 "
      "bytes\n";
  for (int track = 0; track < 80; ++track) {
    char line[64];
    std::snprintf(line, sizeof line, "%3d  16 sectors  C%d H%d R1-16 N1\n",
                  track, track / 2, track % 2);
    expected += line;
  }
  expected += "80 tracks; 84 of the 164 table entries are unused\n";
  expected += "no file system recognised\n";
  expected += kCompleteCuts;
  EXPECT_EQ(result.out, expected);
}

TEST_F(D88LsTest, DamagedTracksAndSeveralImages) {
  std::vector<SectorRecord> shuffled = MakeTrack(1, 0, 4);
  std::swap(shuffled[0], shuffled[2]);
  std::vector<SectorRecord> mixed = MakeTrack(2, 1, 3);
  mixed[2].n = 2;
  mixed[2].data.resize(512);
  Bytes file = ImageBuilder()
                   .SetName("\x83\x51\x81\x5B\x83\x80 1")
                   .SetMediaType(0x20)
                   .AddTrack(0, MakeTrack(0, 0, 4))
                   .AddTrack(2, shuffled)
                   .AddTrack(5, mixed)
                   .AddTrack(7, MakeTrack(3, 1, 2))
                   .SetTrackOffset(7, 0)
                   .Build();
  d88image::Append(file, ImageBuilder()
                             .SetName("SECOND")
                             .SetMediaType(0x10)
                             .AddTrack(163, MakeTrack(81, 1, 1, 3))
                             .Build());
  const ProcessResult result = List(file);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "image 0  \"\\x83Q\\x81[\\x83\\x80 1\"  media type 0x20 (2HD)  "
            "disk size 4480 bytes\n"
            "  0  4 sectors  C0 H0 R1-4 N1\n"
            "  2  4 sectors  C1 H0 R3 N1, C1 H0 R2 N1, C1 H0 R1 N1, "
            "C1 H0 R4 N1\n"
            "  5  3 sectors  C2 H1 R1-2 N1, C2 H1 R3 N2\n"
            "       note: sector sizes differ: N1, N2\n"
            "3 tracks; 161 of the 164 table entries are unused\n"
            "no file system recognised\n"
            "\n"
            "image 1  \"SECOND\"  media type 0x10 (2DD)  disk size 1728 "
            "bytes\n"
            "163  1 sector  C81 H1 R1 N3\n"
            "1 track; 163 of the 164 table entries are unused\n"
            "no file system recognised\n"
            "\n"
            "What d88cut does with image 0:\n"
            "  PROG  0 of 96 sectors, not written; stops at track 19, C9 H1 "
            "R1 N1: the\n"
            "    track is absent (its table entry is 0)\n"
            "  PROG2  0 of 96 sectors, not written; stops at track 25, C12 "
            "H1 R1 N1: the\n"
            "    track is absent (its table entry is 0)\n"
            "  MUSIC  0 of 12 sectors, not written; stops at track 44, C22 "
            "H0 R1 N1: the\n"
            "    track is absent (its table entry is 0)\n");
}

TEST_F(D88LsTest, TrackListingMoreIdsThanFitIsCut) {
  // 300 records claiming 0 records each: the list runs to its cap, and
  // says so.
  std::vector<SectorRecord> track = MakeTrack(0, 0, 300, 0);
  for (auto& record : track) record.sectorCount = 0;
  const ProcessResult result = List(ImageBuilder().AddTrack(0, track).Build());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.out.find("\n  0  256+ sectors  C0 H0 R1-255 N0, C0 H0 R0 "
                            "N0\n"
                            "       note: the list stops at 256 records; the "
                            "track's walk goes on (the\n"
                            "       first record claims 0)\n"),
            std::string::npos)
      << result.out;
}

TEST_F(D88LsTest, FileWithoutImages) {
  const ProcessResult result = List(Bytes(100, 0));
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            "a.d88: no complete disk image\n"
            "\n"
            "What d88cut does with image 0:\n"
            "  PROG  0 of 96 sectors, not written: the file holds no complete "
            "disk image\n"
            "  PROG2  0 of 96 sectors, not written: the file holds no "
            "complete disk image\n"
            "  MUSIC  0 of 12 sectors, not written: the file holds no "
            "complete disk image\n");
  EXPECT_EQ(result.err, "");
}

// The data d88cut writes for sector k of a cut of the 2D layout that starts
// at R 1 of `track`.
Bytes RunSector(int track, int k) {
  const int t = track + k / 16;
  return d88image::SectorData(t / 2, t % 2, k % 16 + 1, 256);
}

// Sectors d88cut read for a cut: how many whole sectors at the front of
// `file` are the run's sectors, in order.
int SectorsRead(const Bytes& file, int track) {
  int k = 0;
  for (auto at = file.begin(); file.end() - at >= 256; at += 256, ++k) {
    if (Bytes(at, at + 256) != RunSector(track, k)) break;
  }
  return k;
}

TEST_F(D88LsTest, CutBlockCountsWhatD88CutReads) {
  struct Cut {
    int sectors;
    const char* reason;  // "" when the run is whole
  };
  struct Case {
    const char* what;
    std::function<Bytes()> image;
    Cut prog, prog2, music;
  };
  auto damaged = [](const std::function<void(ImageBuilder&)>& damage) {
    return [damage] {
      ImageBuilder image = d88image::Make2DImage();
      damage(image);
      return image.Build();
    };
  };
  const Case cases[] = {
      {"absent track mid-run",
       damaged([](ImageBuilder& image) { image.SetTrackOffset(22, 0); }),
       {48, "track-absent"},
       {96, ""},
       {12, ""}},
      {"missing sector",
       damaged([](ImageBuilder& image) {
         std::vector<SectorRecord> track = MakeTrack(10, 0);
         track[4].r = 17;
         image.AddTrack(20, track);
       }),
       {20, "no-such-record"},
       {96, ""},
       {12, ""}},
      {"other size code",
       damaged([](ImageBuilder& image) {
         std::vector<SectorRecord> track = MakeTrack(12, 1);
         track[2].n = 2;
         image.AddTrack(25, track);
       }),
       {96, ""},
       {2, "no-such-record"},
       {12, ""}},
      {"short data",
       damaged([](ImageBuilder& image) {
         std::vector<SectorRecord> track = MakeTrack(9, 1);
         track[4].data.resize(128);
         image.AddTrack(19, track);
       }),
       {4, "short-data"},
       {96, ""},
       {12, ""}},
      {"count 0 mid-track",
       damaged([](ImageBuilder& image) {
         std::vector<SectorRecord> track = MakeTrack(13, 0);
         track[7].sectorCount = 0;
         image.AddTrack(26, track);
       }),
       {96, ""},
       {23, "zero-count"},
       {12, ""}},
      {"counts that never end the walk, a sector missing",
       damaged([](ImageBuilder& image) {
         std::vector<SectorRecord> track = MakeTrack(22, 0);
         for (SectorRecord& record : track) record.sectorCount = 65535;
         track[6].r = 99;
         image.AddTrack(44, track);
       }),
       {96, ""},
       {96, ""},
       {6, "file-ends-in-walk"}},
      {"file ends inside a sector",
       [] {
         Bytes file = d88image::Make2DImage().Build();
         // Track 44 starts at 688 + 44 * 4352; cut inside R 7's data.
         file.resize(688 + 44 * 4352 + 6 * 272 + 16 + 100);
         return file;
       },
       {96, ""},
       {96, ""},
       {6, "file-ends-in-data"}},
      {"entry inside the image header",
       damaged([](ImageBuilder& image) { image.SetTrackOffset(19, 16); }),
       {0, nullptr},
       {96, ""},
       {12, ""}},
      {"no image at all",
       [] { return Bytes(687, 0); },
       {0, "no-image"},
       {0, "no-image"},
       {0, "no-image"}},
  };
  const std::regex cutLine(
      "\n  (PROG|PROG2|MUSIC)  ([0-9]+) of ([0-9]+) sectors, (not )?written");
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    for (const char* name : {"PROG", "PROG2", "MUSIC"}) {
      std::filesystem::remove(dir.Path() / name);
    }
    ASSERT_TRUE(d88image::WriteFile(dir.File("a.d88"), test.image()));
    const ProcessResult cut = d88test::RunProcess(
        D88CUT_PATH, {"d88cut", "a.d88"}, dir.Path().string());
    ASSERT_EQ(cut.exitCode, 0) << cut.err;
    const ProcessResult text = Run({"d88ls", "a.d88"});
    const ProcessResult json = Run({"d88ls", "--json", "a.d88"});
    ASSERT_EQ(text.exitCode, 0);
    ASSERT_EQ(json.exitCode, 0);
    const nlohmann::json cuts = nlohmann::json::parse(json.out)["cuts"];

    std::map<std::string, int> blockSectors;
    for (std::sregex_iterator it(text.out.begin(), text.out.end(), cutLine);
         it != std::sregex_iterator(); ++it) {
      blockSectors[(*it)[1]] = std::stoi((*it)[2]);
      EXPECT_EQ((*it)[4].matched, std::stoi((*it)[2]) == 0) << (*it)[0];
    }
    ASSERT_EQ(blockSectors.size(), 3u) << text.out;

    const struct {
      const char* name;
      int track;
      int of;
      Cut expected;
    } runs[] = {{"PROG", 19, 96, test.prog},
                {"PROG2", 25, 96, test.prog2},
                {"MUSIC", 44, 12, test.music}};
    for (size_t i = 0; i < 3; ++i) {
      const auto& run = runs[i];
      SCOPED_TRACE(run.name);
      const bool written = std::filesystem::exists(dir.Path() / run.name);
      const int read =
          written
              ? SectorsRead(d88image::ReadFile(dir.File(run.name)), run.track)
              : 0;
      // The block, the JSON and the files d88cut wrote agree.
      EXPECT_EQ(blockSectors[run.name], read);
      EXPECT_EQ(cuts[i]["sectors"], read);
      EXPECT_EQ(cuts[i]["written"], written);
      EXPECT_EQ(written, read > 0);
      if (run.expected.reason == nullptr) continue;
      EXPECT_EQ(read, run.expected.sectors);
      if (run.expected.reason[0] == '\0') {
        EXPECT_TRUE(cuts[i]["stop"].is_null());
      } else {
        EXPECT_EQ(cuts[i]["stop"]["reason"], run.expected.reason);
      }
    }
  }
}

// The bytes of `rows` as `hexdump -C` shows them, read back.
Bytes BytesOfRows(const std::vector<std::string>& rows) {
  Bytes bytes;
  for (const std::string& row : rows) {
    // "00000010  43 30 39 ...  |text|": hex from column 10 to the bar.
    const std::string hex = row.substr(10, row.find('|') - 10);
    for (size_t at = 0; at + 1 < hex.size(); ++at) {
      if (hex[at] != ' ' && hex[at + 1] != ' ') {
        bytes.push_back(
            static_cast<uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16)));
        ++at;
      }
    }
  }
  return bytes;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

TEST_F(D88LsTest, DumpShowsEachRecordAndItsBytes) {
  std::vector<SectorRecord> track = MakeTrack(9, 1, 3);
  track[1].data.resize(21);
  track[2].flags = {0x40, 0x10, 0xB0, 0, 0, 7, 0, 0};
  ImageBuilder image = d88image::Make2DImage();
  image.ReplaceTrack(19, track);
  const ProcessResult result = [&] {
    EXPECT_TRUE(d88image::WriteFile(dir.File("a.d88"), image.Build()));
    return Run({"d88ls", "--dump", "19", "a.d88"});
  }();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "image 0, track index 19: C9 H1");
  // Track 19 starts after the 19 tracks of 16 records of 272 bytes.
  const int start = 688 + 19 * 16 * 272;
  const std::vector<std::string> headers = {
      "record 1 of 3 at file offset " + std::to_string(start) +
          ": C9 H1 R1 N1, claims 3, 256 bytes of data, double density "
          "(MFM), status ok",
      "record 2 of 3 at file offset " + std::to_string(start + 272) +
          ": C9 H1 R2 N1, claims 3, 21 bytes of data, double density "
          "(MFM), status ok",
      "record 3 of 3 at file offset " + std::to_string(start + 272 + 37) +
          ": C9 H1 R3 N1, claims 3, 256 bytes of data, single density (FM), "
          "status data CRC error, marked deleted, reserved bytes 00 00 07 00 "
          "00"};
  EXPECT_EQ(lines[1],
            "  note: 1 sector holds less data than its size code says");
  EXPECT_EQ(lines[2], "  note: 1 sector has a data CRC error: R3");
  EXPECT_EQ(lines[3], "  note: 1 sector is marked deleted: R3");
  // Each record: a blank line, its header line, then its rows.
  size_t at = 4;
  for (int r = 1; r <= 3; ++r) {
    SCOPED_TRACE(r);
    ASSERT_LT(at + 1, lines.size());
    EXPECT_EQ(lines[at], "");
    // The header line, wrapped onto lines indented by two spaces.
    std::string header = lines[++at];
    while (++at < lines.size() && lines[at].rfind("  ", 0) == 0) {
      header += " " + lines[at].substr(2);
    }
    EXPECT_EQ(header, headers[static_cast<size_t>(r - 1)]);
    std::vector<std::string> rows;
    while (at < lines.size() && !lines[at].empty()) rows.push_back(lines[at++]);
    EXPECT_EQ(BytesOfRows(rows), track[static_cast<size_t>(r - 1)].data);
  }
  EXPECT_EQ(at, lines.size());
}

TEST_F(D88LsTest, DumpSaysWhyThereIsNothingToShow) {
  Bytes file = d88image::Make2DImage().SetTableEntries(160).Build();
  // A question the file has no answer for is the caller's mistake: said on
  // standard error, with nothing on standard output.
  struct Case {
    std::vector<std::string> argv;
    int exitCode;
    std::string out;
  };
  const Case cases[] = {
      {{"d88ls", "--dump", "120", "a.d88"},
       0,
       "track index 120 of image 0 is absent (its table entry is 0)\n"},
      {{"d88ls", "--dump", "161", "a.d88"},
       0,
       "track index 161 is past image 0's track table, which has 160 "
       "entries\n"},
      {{"d88ls", "--dump", "164", "a.d88"},
       1,
       "track index 164 is outside the track table (0 to 163)\n"},
      {{"d88ls", "--dump", "0", "--image", "1", "a.d88"},
       1,
       "there is no image 1: the file holds 1 image\n"},
  };
  ASSERT_TRUE(d88image::WriteFile(dir.File("a.d88"), file));
  for (const Case& test : cases) {
    SCOPED_TRACE(test.out);
    const ProcessResult result = Run(test.argv);
    EXPECT_EQ(result.exitCode, test.exitCode);
    if (test.exitCode == 0) {
      EXPECT_EQ(result.out, test.out);
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, "d88ls: " + test.out);
    }
  }
}

// Whether this machine has the Japanese UTF-8 locale the tests need.
bool HaveJapaneseLocale() {
  const bool have = std::setlocale(LC_ALL, "ja_JP.UTF-8") != nullptr;
  std::setlocale(LC_ALL, "C");
  return have;
}

bool IsAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  });
}

// Well-formed UTF-8: no stray continuation bytes, no truncated sequences.
bool IsUtf8(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead < 0x80    ? 1
                          : lead >= 0xF0 ? 4
                          : lead >= 0xE0 ? 3
                          : lead >= 0xC2 ? 2
                                         : 0;
    if (length == 0 || at + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80)
        return false;
    }
    at += length;
  }
  return true;
}

TEST_F(D88LsTest, SpeaksTheLanguageTheLocaleAsksFor) {
  if (!HaveJapaneseLocale()) {
    GTEST_SKIP() << "no ja_JP.UTF-8 locale here (Debian: locales; "
                    "localedef -i ja_JP -f UTF-8 ja_JP.UTF-8)";
  }
  // The damaged sample, named in Shift-JIS: "サンプル".
  ImageBuilder image = d88image::Make2DImage();
  image.SetName("\x83\x54\x83\x93\x83\x76\x83\x8B").SetTrackOffset(27, 0);
  ASSERT_TRUE(d88image::WriteFile(dir.File("a.d88"), image.Build()));
  const std::string japaneseCut =
      "  PROG2  32/96 \xE3\x82\xBB\xE3\x82\xAF\xE3\x82\xBF: ";
  struct Case {
    const char* what;
    std::vector<std::string> environment;
    bool japanese;
    // How the image line shows the name.
    std::string name;
  };
  const std::string text = "\xE3\x82\xB5\xE3\x83\xB3\xE3\x83\x97\xE3\x83\xAB";
  const Case cases[] = {
      {"a Japanese locale", {"LANG=ja_JP.UTF-8"}, true, text},
      {"LC_ALL before LANG", {"LC_ALL=ja_JP.UTF-8", "LANG=C"}, true, text},
      {"LC_MESSAGES before LANG",
       {"LC_MESSAGES=ja_JP.UTF-8", "LANG=C.UTF-8"},
       true,
       text},
      // As gettext has it: only the plain C locale ignores LANGUAGE, and a
      // list goes on past languages that have no catalog.
      {"LANGUAGE in a UTF-8 locale",
       {"LANGUAGE=ja", "LANG=C.UTF-8"},
       true,
       text},
      {"a list in LANGUAGE",
       {"LANGUAGE=en:ja", "LANG=ja_JP.UTF-8"},
       true,
       text},
      {"LANGUAGE in a Japanese locale",
       {"LANGUAGE=ja", "LANG=ja_JP.UTF-8"},
       true,
       text},
      {"English in UTF-8", {"LANG=C.UTF-8"}, false, text},
      {"the C locale", {"LANG=C"}, false, "\\x83T\\x83\\x93\\x83v\\x83\\x8B"},
      {"LANGUAGE cannot override the C locale",
       {"LANGUAGE=ja", "LANG=C"},
       false,
       "\\x83T\\x83\\x93\\x83v\\x83\\x8B"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    d88test::ProcessStreams streams;
    streams.environment = test.environment;
    const ProcessResult result = Run({"d88ls", "a.d88"}, streams);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(IsUtf8(result.out));
    EXPECT_NE(result.out.find(test.name), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find(japaneseCut) != std::string::npos, test.japanese)
        << result.out;
    if (!test.japanese && test.name[0] == '\\') {
      EXPECT_TRUE(IsAscii(result.out));
    }
    // The JSON is the same whatever the locale: English words, ASCII.
    const ProcessResult json = Run({"d88ls", "--json", "a.d88"}, streams);
    EXPECT_TRUE(IsAscii(json.out));
    EXPECT_NE(json.out.find("\"name_utf8\":\"\\u30b5\\u30f3\\u30d7\\u30eb\""),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("the track is absent (its table entry is 0)"),
              std::string::npos);
  }
  // The cut line whole, wrapped by its display width.
  d88test::ProcessStreams japanese;
  japanese.environment = {"LANG=ja_JP.UTF-8"};
  const ProcessResult listing = Run({"d88ls", "a.d88"}, japanese);
  EXPECT_NE(listing.out.find(
                "  PROG2  32/96 \u30bb\u30af\u30bf: \u66f8\u304d\u51fa\u3057"
                "\u3002\u30c8\u30e9\u30c3\u30af 27\u3001C13 H1 R1 N1 "
                "\u3067\u505c\u6b62: \u30c8\u30e9\u30c3\u30af\u304c\n"
                "    \u3042\u308a\u307e\u305b\u3093 (\u30c6\u30fc\u30d6"
                "\u30eb\u306e\u5024\u304c 0 \u3067\u3059)\n"),
            std::string::npos)
      << listing.out;
  // Help and errors too.
  const ProcessResult help = Run({"d88ls", "--help"}, japanese);
  EXPECT_EQ(help.out.rfind("\u4f7f\u3044\u65b9: d88ls [--json] IMAGE...\n", 0),
            0u)
      << help.out;
  const ProcessResult missing = Run({"d88ls", "missing.d88"}, japanese);
  EXPECT_EQ(
      missing.err.rfind("d88ls: missing.d88 \u3092\u958b\u3051\u307e\u305b"
                        "\u3093: ",
                        0),
      0u)
      << missing.err;
}

TEST_F(D88LsTest, JsonIsOneValidDocument) {
  // A name that is not text in any encoding, and a second image.
  Bytes file = ImageBuilder()
                   .SetName("\xFF\xFE\x00\x83")
                   .AddTrack(0, MakeTrack(0, 0, 2))
                   .Build();
  d88image::Append(file, ImageBuilder().SetName("B\"\\").Build());
  const ProcessResult result = List(file, true);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  ASSERT_FALSE(result.out.empty());
  EXPECT_EQ(result.out.back(), '\n');
  const nlohmann::json json = nlohmann::json::parse(result.out);
  EXPECT_EQ(json["images"][0]["name_hex"], "fffe");
  // "name" is always there: null where the name is no printable ASCII.
  ASSERT_TRUE(json["images"][0].contains("name"));
  EXPECT_TRUE(json["images"][0]["name"].is_null());
  EXPECT_FALSE(json.contains("path"));
  EXPECT_EQ(json["images"][0]["tracks"][0]["ids"],
            nlohmann::json({{0, 0, 1, 1}, {0, 0, 2, 1}}));
  EXPECT_EQ(json["images"][1]["name"], "B\"\\");
}

// A file that is no D88 image is said to be so in one line, with what it
// looks like, and not listed as a damaged image; a D88 image whose header
// is damaged, or whose name happens to start like another kind of file,
// is listed as always.
TEST_F(D88LsTest, AFileThatIsNoD88ImageIsSaidInOneLine) {
  struct Case {
    const char* label;
    Bytes bytes;
    std::string looks;  // "" for a file listed as a D88 file
  };
  auto with = [](std::string start, size_t size, uint8_t fill) {
    Bytes bytes(size, fill);
    std::copy(start.begin(), start.end(), bytes.begin());
    return bytes;
  };
  Bytes lha(200, 0x41);
  lha[0] = 0x20;
  lha[2] = '-';
  lha[3] = 'l';
  lha[4] = 'h';
  lha[5] = '5';
  lha[6] = '-';
  Bytes namedLikeZip = ImageBuilder()
                           .SetName(std::string("PK\x03\x04", 4))
                           .AddTrack(0, MakeTrack(0, 0, 2))
                           .Build();
  // A tar header's magic (its checksum left out: no archive reads it).
  Bytes tar(2048, 0);
  std::copy_n("a.d88", 5, tar.begin());
  std::copy_n("ustar", 6, tar.begin() + 257);  // with its NUL
  // A D88 image with the same bytes in its track table.
  Bytes tarMagicInTable = d88image::Make2DImage().Build();
  std::copy_n("ustar", 6, tarMagicInTable.begin() + 257);
  Bytes wildEntry = d88image::Make2DImage().Build();
  wildEntry[0x20 + 4 * 5 + 3] = 0x7F;  // one table entry of 2 GiB
  wildEntry.resize(327680);            // and the size of a plain 2D image
  std::fill(wildEntry.begin(), wildEntry.begin() + 17, 'A');
  const Case cases[] = {
      {"2D sectors, zeros", Bytes(327680, 0),
       "its size is that of a plain 2D sector image without a D88 header"},
      {"2DD sectors", Bytes(737280, 0xE5),
       "its size is that of a plain 2DD sector image without a D88 header"},
      {"2HD sectors", Bytes(1261568, 0xE5),
       "its size is that of a plain 2HD sector image without a D88 header"},
      {"zip",
       with(std::string("PK\x03\x04\x14\x00\x00\x00", 8) +
                std::string(22, '\0') + "ab.d88",
            300, 0x5A),
       "it looks like a zip archive"},
      {"gzip", with("\x1F\x8B\x08", 900, 0xC3),
       "it looks like a gzip-compressed file"},
      {"7z", with("7z\xBC\xAF\x27\x1C", 900, 0xC3),
       "it looks like a 7z archive"},
      {"LHA", lha, "it looks like an LHA archive"},
      {"tar", tar, "it looks like a tar archive"},
      {"PNG", with("\x89PNG\r\n\x1A\n", 900, 0xEE), "it looks like a picture"},
      {"JPEG", with("\xFF\xD8\xFF\xE0", 900, 0xEE), "it looks like a picture"},
      {"GIF", with("GIF89a", 900, 0xEE), "it looks like a picture"},
      {"BMP", with("BM", 900, 0xEE), "it looks like a picture"},
      {"text", with("", 2000, 'x'), "it looks like text"},
      {"short text", with("hello\n", 6, 'x'), "it looks like text"},
      {"a D88 image named PK", namedLikeZip, ""},
      {"a D88 image with a tar's magic in its table", tarMagicInTable, ""},
      {"a damaged D88 image of a plain image's size", wildEntry, ""},
      {"nothing recognised", Bytes(100, 0), ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    ASSERT_TRUE(d88image::WriteFile(dir.File("x.bin"), test.bytes));
    const ProcessResult result = Run({"d88ls", "x.bin"});
    if (test.looks.empty()) {
      EXPECT_EQ(result.exitCode, 0);
      EXPECT_EQ(result.err, "");
      EXPECT_NE(result.out.find("What d88cut does"), std::string::npos);
      continue;
    }
    const std::string line =
        "d88ls: x.bin: " + test.looks + "; it holds no D88 disk image\n";
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    const bool archive = test.looks.find("archive") != std::string::npos ||
                         test.looks.find("gzip") != std::string::npos;
    if (archive && kReadsArchives) {
      // Opened as the archive it looks like: a broken one, said in a line.
      EXPECT_EQ(result.err.rfind("d88ls: ", 0), 0u) << result.err;
      EXPECT_NE(result.err.find("x.bin"), std::string::npos) << result.err;
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
    } else if (archive) {
      // Not opened: it may hold an image all the same.
      EXPECT_EQ(result.err, "d88ls: x.bin: " + test.looks +
                                "; this build reads no archives: unpack the "
                                "D88 image from it first\n");
    } else {
      EXPECT_EQ(result.err, line);
    }
    // --dump shows one file's track, never an archive's.
    const ProcessResult dump = Run({"d88ls", "--dump", "0", "x.bin"});
    EXPECT_EQ(dump.exitCode, 1);
    EXPECT_EQ(dump.out, "");
    EXPECT_EQ(dump.err, line);
  }
}

// Several files: each listed under its name, in the order given; JSON
// Lines with each document's path; exit code 1 when one could not be
// read, after the others are listed.
TEST_F(D88LsTest, ManyFilesAreListedEachUnderItsName) {
  ASSERT_TRUE(
      d88image::WriteFile(dir.File("a.d88"), d88image::Make2DImage().Build()));
  ASSERT_TRUE(d88image::WriteFile(
      dir.File("b.d88"),
      ImageBuilder().SetName("B").AddTrack(0, MakeTrack(0, 0, 2)).Build()));
  const std::string a = Run({"d88ls", "a.d88"}).out;
  const std::string b = Run({"d88ls", "b.d88"}).out;
  const ProcessResult both = Run({"d88ls", "a.d88", "b.d88"});
  EXPECT_EQ(both.exitCode, 0);
  EXPECT_EQ(both.err, "");
  EXPECT_EQ(both.out, "a.d88:\n" + a + "\nb.d88:\n" + b);

  const ProcessResult missing = Run({"d88ls", "a.d88", "missing.d88", "b.d88"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.out, both.out);
  EXPECT_EQ(missing.err,
            "d88ls: cannot open missing.d88: No such file or directory\n");

  const ProcessResult json =
      Run({"d88ls", "--json", "b.d88", "missing.d88", "a.d88"});
  EXPECT_EQ(json.exitCode, 1);
  std::vector<std::string> lines;
  for (size_t at = 0; at < json.out.size();) {
    const size_t end = json.out.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(json.out.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), 2u);
  const std::string paths[] = {"b.d88", "a.d88"};
  for (size_t i = 0; i < 2; ++i) {
    nlohmann::json document = nlohmann::json::parse(lines[i]);
    EXPECT_EQ(document["path"], paths[i]);
    // Otherwise the document for that file alone.
    document.erase("path");
    EXPECT_EQ(document,
              nlohmann::json::parse(Run({"d88ls", "--json", paths[i]}).out));
  }
}

#ifdef D88LS_ARCHIVES
using d88test::WriteArchive;

// An entry's name is the archive's to choose. A UTF-8 terminal shows it as
// the page does: UTF-8 (flagged so in the zip or not) and Shift-JIS (an
// archive made on a Japanese system) as text; any other terminal gets every
// byte past ASCII as \xNN, as with a disk's names. A control byte (ESC, the
// 8-bit CSI 0x9B) is \xNN in both, never sent to the terminal. Either form,
// and the name as stored, names the entry for d88get.
TEST_F(D88LsTest, AnArchiveEntrysNameIsShownSafely) {
  const bool haveUtf8 = std::setlocale(LC_ALL, "C.UTF-8") != nullptr;
  std::setlocale(LC_ALL, "C");
  const std::string game = "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.d88";
  struct Case {
    const char* what;
    std::string raw;
    bool utf8Flag;  // written in a UTF-8 locale: the zip says UTF-8
    std::string utf8Shown;
    std::string otherShown;
  };
  const Case cases[] = {
      {"Shift-JIS, no flag", "\x83\x51\x81\x5B\x83\x80.d88", false, game,
       "\\x83Q\\x81[\\x83\\x80.d88"},
      {"UTF-8, flagged", game, true, game,
       "\\xE3\\x82\\xB2\\xE3\\x83\\xBC\\xE3\\x83\\xA0.d88"},
      {"UTF-8, no flag", game, false, game,
       "\\xE3\\x82\\xB2\\xE3\\x83\\xBC\\xE3\\x83\\xA0.d88"},
      {"escape sequence", "a\x1B[2J.d88", false, "a\\x1B[2J.d88",
       "a\\x1B[2J.d88"},
      {"ESC and 8-bit CSI", "a\x1B\x9B.d88", false, "a\\x1B\\x9B.d88",
       "a\\x1B\\x9B.d88"},
  };
  const Bytes image = d88image::Make2DImage().Build();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    if (test.utf8Flag && !haveUtf8) continue;
    if (test.utf8Flag) std::setlocale(LC_ALL, "C.UTF-8");
    ASSERT_TRUE(WriteArchive(dir.File("x.zip"), ARCHIVE_FORMAT_ZIP,
                             ARCHIVE_FILTER_NONE, {{test.raw, image}}));
    std::setlocale(LC_ALL, "C");
    // The zip's general purpose flag, bit 11: the name is UTF-8.
    const Bytes zip = d88image::ReadFile(dir.File("x.zip"));
    ASSERT_GT(zip.size(), 8u);
    EXPECT_EQ((zip[7] & 0x08) != 0, test.utf8Flag);
    std::vector<std::pair<std::string, std::string>> runs = {
        {"LC_ALL=C", test.otherShown}};
    if (haveUtf8) runs.emplace_back("LC_ALL=C.UTF-8", test.utf8Shown);
    for (const auto& [locale, shown] : runs) {
      SCOPED_TRACE(locale);
      d88test::ProcessStreams streams;
      streams.environment = {locale};
      const ProcessResult result = Run({"d88ls", "x.zip"}, streams);
      EXPECT_EQ(result.exitCode, 0) << result.err;
      EXPECT_EQ(result.out.rfind("x.zip:" + shown + ":\n", 0), 0u)
          << result.out;
      EXPECT_EQ(result.out.find('\x1B'), std::string::npos);
      EXPECT_EQ(result.out.find('\x9B'), std::string::npos);
      if (locale == "LC_ALL=C.UTF-8") {
        const nlohmann::json json = nlohmann::json::parse(
            Run({"d88ls", "--json", "x.zip"}, streams).out);
        EXPECT_EQ(json["path"], "x.zip:" + shown);
      }
    }
  }
}

// A zip that marks Shift-JIS names as UTF-8 (as some Japanese tools do)
// holds names libarchive cannot read: each such image is listed under its
// place in the archive, #N, which d88get takes back; never under the
// archive's own name, which would make them one.
TEST_F(D88LsTest, AnEntryWithoutANameIsListedByItsPlace) {
  const Bytes first = d88image::Make2DImage().Build();
  const Bytes second =
      ImageBuilder().SetName("B").AddTrack(0, MakeTrack(0, 0, 2)).Build();
  ASSERT_TRUE(d88image::WriteFile(dir.File("a.d88"), first));
  ASSERT_TRUE(d88image::WriteFile(dir.File("b.d88"), second));
  std::string expected = "x.zip:#2:\n";
  expected += Run({"d88ls", "a.d88"}).out;
  expected += "\nx.zip:#3:\n";
  expected += Run({"d88ls", "b.d88"}).out;
  ASSERT_TRUE(WriteArchive(dir.File("x.zip"), ARCHIVE_FORMAT_ZIP,
                           ARCHIVE_FILTER_NONE,
                           {{"readme.txt", Bytes(40, 'x')},
                            {"\x83\x51.d88", first},
                            {"\x83\x80.d88", second}}));
  ASSERT_TRUE(d88test::SetZipFlagBits(dir.File("x.zip"), 0x0800, {0, 1, 2}));
  for (const char* locale : {"LC_ALL=C", "LC_ALL=C.UTF-8"}) {
    SCOPED_TRACE(locale);
    d88test::ProcessStreams streams;
    streams.environment = {locale};
    const ProcessResult result = Run({"d88ls", "x.zip"}, streams);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, expected);
  }
}

// The images inside an archive are listed as the unpacked images are, each
// under ARCHIVE:ENTRY; what is no D88 image inside is passed over.
TEST_F(D88LsTest, ImagesInsideArchivesAreListed) {
  const Bytes first = d88image::Make2DImage().Build();
  const Bytes second =
      ImageBuilder().SetName("B").AddTrack(0, MakeTrack(0, 0, 2)).Build();
  ASSERT_TRUE(d88image::WriteFile(dir.File("a.d88"), first));
  ASSERT_TRUE(d88image::WriteFile(dir.File("b.d88"), second));
  const std::string a = Run({"d88ls", "a.d88"}).out;
  const std::string b = Run({"d88ls", "b.d88"}).out;
  const std::string aJson = Run({"d88ls", "--json", "a.d88"}).out;
  const std::vector<std::pair<std::string, Bytes>> files = {
      {"disks/a.d88", first},
      {"readme.txt", Bytes(40, 'x')},
      {"b.d88", second}};
  struct Case {
    const char* name;
    int format;
    int filter;
    bool one;  // holds one file only
  };
  const Case cases[] = {
      {"x.zip", ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE, false},
      {"x.7z", ARCHIVE_FORMAT_7ZIP, ARCHIVE_FILTER_NONE, false},
      {"x.tar", ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_NONE, false},
      {"x.gnu.tar", ARCHIVE_FORMAT_TAR_GNUTAR, ARCHIVE_FILTER_NONE, false},
      {"x.tar.gz", ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_GZIP, false},
      {"a.d88.gz", ARCHIVE_FORMAT_RAW, ARCHIVE_FILTER_GZIP, true},
      {"x.lzh", ARCHIVE_FORMAT_LHA, ARCHIVE_FILTER_NONE, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string path = dir.File(test.name);
    ASSERT_TRUE(WriteArchive(
        path, test.format, test.filter,
        test.one ? std::vector<std::pair<std::string, Bytes>>{{"", first}}
                 : files));
    const ProcessResult result = Run({"d88ls", test.name});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    const std::string name = test.name;
    std::string expected = name;
    if (test.one) {
      expected += ":a.d88:\n";
      expected += a;
    } else {
      expected += ":disks/a.d88:\n";
      expected += a;
      expected += "\n";
      expected += name;
      expected += ":b.d88:\n";
      expected += b;
    }
    EXPECT_EQ(result.out, expected);
    // In JSON, a document a line, each with its path.
    const ProcessResult json = Run({"d88ls", "--json", test.name});
    EXPECT_EQ(json.exitCode, 0);
    nlohmann::json document =
        nlohmann::json::parse(json.out.substr(0, json.out.find('\n')));
    EXPECT_EQ(document["path"], name + (test.one ? ":a.d88" : ":disks/a.d88"));
    document.erase("path");
    EXPECT_EQ(document, nlohmann::json::parse(aJson));
  }
  // An archive without a D88 image says so; the exit code is 1.
  ASSERT_TRUE(WriteArchive(dir.File("text.zip"), ARCHIVE_FORMAT_ZIP,
                           ARCHIVE_FILTER_NONE,
                           {{"readme.txt", Bytes(40, 'x')}}));
  const ProcessResult none = Run({"d88ls", "text.zip"});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "d88ls: text.zip: the archive holds no D88 disk image\n");
}

// A large member that is no image (zeros, which pack into a small archive)
// is passed over from its head, and the image beside it listed. (How
// little of it is read is counted in the archive reader's own tests.)
TEST_F(D88LsTest, ALargeMemberBesideAnImageIsPassedOver) {
  const Bytes image = d88image::Make2DImage().Build();
  ASSERT_TRUE(d88image::WriteFile(dir.File("a.d88"), image));
  const std::string a = Run({"d88ls", "a.d88"}).out;
  ASSERT_TRUE(
      WriteArchive(dir.File("x.zip"), ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE,
                   {{"zeros.bin", Bytes(200u << 20, 0)}, {"a.d88", image}}));
  const ProcessResult result = Run({"d88ls", "x.zip"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "x.zip:a.d88:\n" + a);
}
#endif

// The disk's own file system, on a disk of each kind the image writer
// formats: the text section exactly (name, type, size and what the entry
// records, a damaged file's reason under it), and the JSON's
// "filesystem".
struct FileSystemCase {
  const char* label;
  d88image::FsKind kind;
  // Stores the files (and folders), and damages the disk if the case
  // wants it.
  std::function<void(d88image::FsImage&)> make;
  // From the file system's heading to the line before the cuts.
  std::string text;
  const char* word;
  const char* layout;
  // Every file's name, in directory order, and which are folders and
  // which damaged (the damage's word, or "").
  std::vector<std::string> names;
  std::vector<bool> folders;
  std::vector<std::string> damage;
};

void AddTwo(d88image::FsImage& image, uint8_t binaryType, uint8_t textType) {
  d88image::FsFile game = d88image::MakeFsFile(
      "GAME.BIN", d88image::FileBytes(5000, 1), binaryType);
  game.loadAddress = 0x3000;
  game.runAddress = 0x3010;
  ASSERT_GE(image.AddFile(game), 0);
  ASSERT_GE(image.AddFile(d88image::MakeFsFile(
                "TEXT.ASC", d88image::FileBytes(300, 2), textType)),
            0);
}

void AddFolderAndFile(d88image::FsImage& image) {
  AddTwo(image, 0x01, 0x01);
  ASSERT_TRUE(image.AddFolder("GAMES"));
  d88image::FsFile save =
      d88image::MakeFsFile("SAVE.DAT", d88image::FileBytes(700, 3), 0x27);
  save.folder = "GAMES";
  ASSERT_GE(image.AddFile(save), 0);
}

const std::string kFatFiles =
    "  GAME.BIN  file  5000 bytes  1990-05-17 12:34:56, archived\n"
    "  TEXT.ASC  file  300 bytes  1990-05-17 12:34:56, archived\n"
    "  GAMES/  folder\n"
    "  GAMES/SAVE.DAT  file  700 bytes  1990-05-17 12:34:56, read-only, "
    "hidden,\n"
    "      system, archived\n";

const std::string kDiskBasicFiles =
    "  GAME.BIN  binary  5120 bytes\n"
    "  TEXT.ASC  binary  512 bytes\n";

TEST_F(D88LsTest, FileSystems) {
  using d88image::FsImage;
  using d88image::FsKind;
  const std::vector<std::string> two = {"GAME.BIN", "TEXT.ASC"};
  const std::vector<std::string> four = {"GAME.BIN", "TEXT.ASC", "GAMES",
                                         "GAMES/SAVE.DAT"};
  const FileSystemCase cases[] = {
      {"Hu-BASIC",
       FsKind::kHuBasic,
       [](FsImage& image) { AddTwo(image, 0x01, 0x44); },
       "file system: X1 Hu-BASIC (2D), 2 entries\n"
       "  GAME.BIN  binary  5000 bytes  load 0x3000, run 0x3010, 86-03-21 "
       "12:34:56\n"
       "  TEXT.ASC  ASCII  512 bytes  86-03-21 12:34:56, read-only\n",
       "hubasic",
       "2d",
       two,
       {false, false},
       {"", ""}},
      // The first cluster of GAME.BIN marked as its last: the recorded
      // size is more than the chain holds.
      {"Hu-BASIC damaged",
       FsKind::kHuBasic,
       [](FsImage& image) {
         AddTwo(image, 0x01, 0x44);
         image.SetTableEntry(image.Clusters(0)[0], 0x8F);
       },
       "file system: X1 Hu-BASIC (2D), 2 entries\n"
       "  GAME.BIN  binary  5000 bytes  load 0x3000, run 0x3010, 86-03-21 "
       "12:34:56\n"
       "      damaged: the directory records 5000 bytes, but its allocation "
       "holds 4096\n"
       "  TEXT.ASC  ASCII  512 bytes  86-03-21 12:34:56, read-only\n",
       "hubasic",
       "2d",
       two,
       {false, false},
       {"size-beyond-chain", ""}},
      {"disk BASIC 2D",
       FsKind::kN88Basic2D,
       [](FsImage& image) { AddTwo(image, 0x01, 0x01); },
       "file system: disk BASIC (2D), 2 entries\n" + kDiskBasicFiles,
       "n88basic",
       "2d",
       two,
       {false, false},
       {"", ""}},
      {"disk BASIC 1D",
       FsKind::kN88Basic1D,
       [](FsImage& image) { AddTwo(image, 0x01, 0x01); },
       "file system: disk BASIC (1D), 2 entries\n" + kDiskBasicFiles,
       "n88basic",
       "1d",
       two,
       {false, false},
       {"", ""}},
      {"disk BASIC 2HD",
       FsKind::kN88Basic2HD,
       [](FsImage& image) { AddTwo(image, 0x01, 0x01); },
       "file system: disk BASIC (2HD), 2 entries\n" + kDiskBasicFiles,
       "n88basic",
       "2hd",
       two,
       {false, false},
       {"", ""}},
      {"F-BASIC",
       FsKind::kFBasic,
       [](FsImage& image) { AddTwo(image, 2, 1); },
       "file system: F-BASIC (2D), 2 entries\n"
       "  GAME  binary  5120 bytes\n"
       "  TEXT  data  512 bytes\n",
       "fbasic",
       "2d",
       {"GAME", "TEXT"},
       {false, false},
       {"", ""}},
      {"CP/M",
       FsKind::kCpm,
       [](FsImage& image) {
         AddTwo(image, 0x01, 0x01);
         d88image::FsFile other =
             d88image::MakeFsFile("OTHER.TXT", d88image::FileBytes(100, 4));
         other.user = 3;
         ASSERT_GE(image.AddFile(other), 0);
       },
       "file system: CP/M (X1turbo 2D), 3 entries\n"
       "  GAME.BIN  file  5120 bytes\n"
       "  TEXT.ASC  file  384 bytes\n"
       "  OTHER.TXT  file  128 bytes  user 3\n",
       "cpm",
       "x1turbo-2d",
       {"GAME.BIN", "TEXT.ASC", "OTHER.TXT"},
       {false, false, false},
       {"", "", ""}},
      {"FAT12",
       FsKind::kFat12,
       AddFolderAndFile,
       "file system: FAT12 (boot sector parameters), 4 entries\n" + kFatFiles,
       "fat12",
       "bpb",
       four,
       {false, false, true, false},
       {"", "", "", ""}},
      {"FAT12 PC-98",
       FsKind::kFat12Pc98,
       AddFolderAndFile,
       "file system: FAT12 (PC-98 2HD), 4 entries\n" + kFatFiles,
       "fat12",
       "pc98-2hd",
       four,
       {false, false, true, false},
       {"", "", "", ""}},
  };
  for (const FileSystemCase& c : cases) {
    SCOPED_TRACE(c.label);
    FsImage image(c.kind);
    c.make(image);
    const Bytes disk = image.Build();
    const ProcessResult text = List(disk);
    EXPECT_EQ(text.exitCode, 0);
    const size_t from = text.out.find("file system: ");
    const size_t to = text.out.find("\nWhat d88cut does");
    ASSERT_NE(from, std::string::npos) << text.out;
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(text.out.substr(from, to - from), c.text);

    const ProcessResult json = List(disk, true);
    EXPECT_EQ(json.exitCode, 0);
    const nlohmann::json fs = nlohmann::json::parse(json.out)["images"][0];
    EXPECT_EQ(fs["filesystem_text"], c.text.substr(0, c.text.find('\n')));
    const nlohmann::json& listed = fs["filesystem"];
    EXPECT_EQ(listed["kind"], c.word);
    EXPECT_EQ(listed["layout"], c.layout);
    ASSERT_EQ(listed["files"].size(), c.names.size());
    for (size_t i = 0; i < c.names.size(); ++i) {
      const nlohmann::json& file = listed["files"][i];
      EXPECT_EQ(file["name"], c.names[i]);
      EXPECT_EQ(file["directory"], c.folders[i]) << c.names[i];
      if (c.damage[i].empty()) {
        EXPECT_TRUE(file["damaged"].is_null()) << c.names[i];
      } else {
        EXPECT_EQ(file["damaged"]["kind"], c.damage[i]);
        // The sentence the text listing shows, in English.
        const std::string sentence = file["damaged"]["text"];
        EXPECT_NE(text.out.find(sentence.substr(0, 40)), std::string::npos)
            << sentence;
      }
    }
    // Addresses where the format records them, null elsewhere.
    const nlohmann::json& game = listed["files"][0];
    if (c.kind == FsKind::kHuBasic) {
      EXPECT_EQ(game["load"], 0x3000);
      EXPECT_EQ(game["run"], 0x3010);
      EXPECT_EQ(game["date"]["text"], "86-03-21 12:34:56");
    } else {
      EXPECT_TRUE(game["load"].is_null());
    }
  }
}

// A name of half-width katakana is text where the output carries UTF-8,
// and in the JSON (as \u escapes, read back here as UTF-8); elsewhere its
// bytes past ASCII are \xNN.
TEST_F(D88LsTest, FileNamesAsText) {
  d88image::FsImage image(d88image::FsKind::kHuBasic);
  d88image::FsFile file = d88image::MakeFsFile("X.BIN", Bytes(10, 0x41));
  file.name = {0xB1, 0xB2};
  ASSERT_GE(image.AddFile(file), 0);
  const Bytes disk = image.Build();
  ASSERT_TRUE(d88image::WriteFile(dir.File("a.d88"), disk));
  // Where the C library has no UTF-8 locale (a cross build's, under an
  // emulator), the text stays escaped.
  const bool haveUtf8 = std::setlocale(LC_ALL, "C.UTF-8") != nullptr;
  std::setlocale(LC_ALL, "C");
  if (haveUtf8) {
    d88test::ProcessStreams utf8;
    utf8.environment = {"LANG=C.UTF-8"};
    EXPECT_NE(
        Run({"d88ls", "a.d88"}, utf8)
            .out.find("\n  \xEF\xBD\xB1\xEF\xBD\xB2.BIN  binary  10 bytes"),
        std::string::npos);
  }
  EXPECT_NE(Run({"d88ls", "a.d88"})
                .out.find("\n  \\xEF\\xBD\\xB1\\xEF\\xBD\\xB2.BIN  binary"),
            std::string::npos);
  const nlohmann::json listed =
      nlohmann::json::parse(List(disk, true).out)["images"][0]["filesystem"];
  EXPECT_EQ(listed["files"][0]["name"], "\xEF\xBD\xB1\xEF\xBD\xB2.BIN");
  EXPECT_EQ(listed["files"][0]["name_decoded"], true);
  EXPECT_EQ(listed["files"][0]["name_hex"].get<std::string>().substr(0, 4),
            "b1b2");
}

// An image without a file system says so, in the text and as null.
TEST_F(D88LsTest, NoFileSystem) {
  const ProcessResult text = List(d88image::Make2DImage().Build());
  EXPECT_NE(text.out.find("unused\nno file system recognised\n"),
            std::string::npos);
  const ProcessResult json = List(d88image::Make2DImage().Build(), true);
  const nlohmann::json image = nlohmann::json::parse(json.out)["images"][0];
  EXPECT_TRUE(image["filesystem"].is_null());
  EXPECT_EQ(image["filesystem_text"], "no file system recognised");
}

TEST_F(D88LsTest, CommandLineErrors) {
  struct Case {
    std::vector<std::string> argv;
    std::string err;
  };
  const Case cases[] = {
      {{"d88ls"},
       "Usage: d88ls [--json] IMAGE...\n"
       "       d88ls --dump TRACK [--image N] IMAGE\n"},
      {{"./my-ls", "--dump", "1", "a", "b"},
       "Usage: ./my-ls [--json] IMAGE...\n"
       "       ./my-ls --dump TRACK [--image N] IMAGE\n"},
      {{"d88ls", "--dump", "a.d88"},
       "d88ls: --dump needs a number (see d88ls --help)\n"},
      {{"d88ls", "--dump", "-1", "a.d88"},
       "d88ls: --dump needs a number (see d88ls --help)\n"},
      {{"d88ls", "--dump", "1", "--image", "x", "a.d88"},
       "d88ls: --image needs a number (see d88ls --help)\n"},
      {{"d88ls", "--dump", "1", "--json", "a.d88"},
       "d88ls: --dump shows text only; leave out --json\n"},
      {{"d88ls", "--image", "1", "a.d88"}, "d88ls: --image goes with --dump\n"},
      {{"d88ls", "missing.d88"},
       "d88ls: cannot open missing.d88: No such file or directory\n"},
      {{"d88ls", "--jsn", "a.d88"},
       "d88ls: unknown option --jsn (see d88ls --help)\n"},
      {{"d88ls", "-"}, "d88ls: cannot open -: No such file or directory\n"},
      {{"d88ls", "--", "--help"},
       "d88ls: cannot open --help: No such file or directory\n"},
      {{"d88ls", "."}, "d88ls: cannot open .: Is a directory\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.err);
    const ProcessResult result = Run(test.argv);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, test.err);
  }
}

TEST_F(D88LsTest, InputThatIsNotAFileIsRefused) {
  // A pipe cannot seek: d88ls names it and says why.
  d88test::ProcessStreams pipe;
  pipe.inputPipe = true;
  pipe.input = std::string(800, '\0');
  const ProcessResult result = Run({"d88ls", "/dev/stdin"}, pipe);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "d88ls: cannot open /dev/stdin: cannot seek in it (a pipe is not "
            "an image file)\n");
}

TEST_F(D88LsTest, FailingToWriteTheListingIsAnError) {
  ASSERT_TRUE(
      d88image::WriteFile(dir.File("a.d88"), d88image::Make2DImage().Build()));
  for (const char* option : {"", "--json", "--version"}) {
    SCOPED_TRACE(option);
    d88test::ProcessStreams full;
    full.outputPath = "/dev/full";
    std::vector<std::string> argv = {"d88ls"};
    if (option[0] != '\0') argv.push_back(option);
    if (std::string(option) != "--version") argv.push_back("a.d88");
    const ProcessResult result = Run(argv, full);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              "d88ls: cannot write the listing: No space left on device\n");
  }
}

TEST_F(D88LsTest, HelpAndVersion) {
  const ProcessResult version = Run({"d88ls", "--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "d88ls " D88CUT_VERSION "\n");
  EXPECT_EQ(version.err, "");
  // Help wins wherever it stands, and lists every option.
  const ProcessResult help = Run({"d88ls", "a.d88", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage: d88ls [--json] IMAGE...\n", 0), 0u)
      << help.out;
  for (const char* option :
       {"--json", "--dump TRACK", "--image N", "--help", "--version", "--  "}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(help.err, "");
}

}  // namespace

}  // namespace d88
