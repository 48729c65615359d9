// The archive reader in-process: what it hands its caller, what it asks
// the caller's filter, and what it passes over without unpacking it. An
// archive may hold a file of hundreds of megabytes that unpacks from a few
// hundred kilobytes; the reader must look at its head alone unless the
// caller wants the rest.
#include "archive_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "d88_image_writer.h"
#include "file_kind.h"
#include "scratch_dir.h"
#include "write_archive.h"

namespace d88 {
namespace {

using d88image::Bytes;

constexpr uint64_t kMiB = 1u << 20;

// A member of an archive the tests write: `head`, then zeros up to `size`
// bytes, written a block at a time so that a large member costs the test
// no memory.
struct Member {
  std::string name;
  Bytes head;
  uint64_t size;
};

// `options` are libarchive's writer options ("zip:compression=store").
bool WriteMembers(const std::string& path, int format, int filter,
                  const std::vector<Member>& members,
                  const char* options = nullptr) {
  archive* out = archive_write_new();
  bool ok = archive_write_set_format(out, format) == ARCHIVE_OK &&
            archive_write_add_filter(out, filter) == ARCHIVE_OK &&
            (options == nullptr ||
             archive_write_set_options(out, options) == ARCHIVE_OK) &&
            archive_write_open_filename(out, path.c_str()) == ARCHIVE_OK;
  const Bytes zeros(kMiB, 0);
  for (const Member& member : members) {
    if (!ok) break;
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, member.name.c_str());
    archive_entry_set_size(entry, static_cast<la_int64_t>(member.size));
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    ok = archive_write_header(out, entry) == ARCHIVE_OK &&
         archive_write_data(out, member.head.data(), member.head.size()) ==
             static_cast<la_ssize_t>(member.head.size());
    for (uint64_t left = member.size - member.head.size(); ok && left > 0;) {
      const size_t block = static_cast<size_t>(std::min<uint64_t>(left, kMiB));
      ok = archive_write_data(out, zeros.data(), block) ==
           static_cast<la_ssize_t>(block);
      left -= block;
    }
    archive_entry_free(entry);
  }
  ok = archive_write_close(out) == ARCHIVE_OK && ok;
  archive_write_free(out);
  return ok;
}

// What the filter was asked and what was visited, in order.
struct Asked {
  std::string name;
  size_t headSize;
  uint64_t largest;
};
struct Visited {
  std::string name;
  uint32_t place;
  bool nameless;
  bool encrypted;
  bool tooLarge;
  Bytes data;
};
struct Seen {
  bool read = false;
  std::string error;
  std::vector<Asked> asked;
  std::vector<Visited> visited;
};

// Reads the archive at `path`, with the filter d88ls uses (a plausible D88
// header), or with none.
Seen Read(const std::string& path, bool filtered) {
  Seen seen;
  const ArchiveEntryFilter mayBeImage = [&](const ArchiveEntry& entry,
                                            uint64_t largest) {
    seen.asked.push_back({entry.name, entry.data.size(), largest});
    return PlausibleD88Header(entry.data.data(), entry.data.size(), largest);
  };
  seen.read = ReadArchive(
      path.c_str(),
      [&](const ArchiveEntry& entry, bool tooLarge) {
        seen.visited.push_back({entry.name, entry.place, entry.nameless,
                                entry.encrypted, tooLarge, entry.data});
      },
      seen.error, filtered ? mayBeImage : ArchiveEntryFilter());
  return seen;
}

class ArchiveReaderTest : public ::testing::Test {
 protected:
  d88test::ScratchDir dir;
  const Bytes image = d88image::Make2DImage().Build();
};

// 200 MiB of zeros beside an image and a read-me: the filter is asked
// about each member from its head, 4 KiB at most, with the size the archive
// records (or, where it records none, the most that would be read); only
// the image is unpacked and visited. Each archive kind skips differently:
// zip by its directory, tar through its stream.
TEST_F(ArchiveReaderTest, WhatCannotBeAnImageIsPassedOverFromItsHead) {
  const std::vector<Member> members = {{"zeros.bin", {}, 200 * kMiB},
                                       {"a.d88", image, image.size()},
                                       {"readme.txt", Bytes(40, 'x'), 40}};
  struct Case {
    const char* name;
    int format;
    int filter;
  };
  const Case cases[] = {
      {"x.zip", ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE},
      {"x.tar.gz", ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_GZIP},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string path = dir.File(test.name);
    ASSERT_TRUE(WriteMembers(path, test.format, test.filter, members));
    const Seen seen = Read(path, true);
    EXPECT_TRUE(seen.read) << seen.error;
    ASSERT_EQ(seen.asked.size(), 3u);
    EXPECT_EQ(seen.asked[0].name, "zeros.bin");
    EXPECT_EQ(seen.asked[0].headSize, kFileKindHeadSize);
    EXPECT_EQ(seen.asked[0].largest, 200 * kMiB);
    EXPECT_EQ(seen.asked[1].headSize, kFileKindHeadSize);
    EXPECT_EQ(seen.asked[1].largest, image.size());
    EXPECT_EQ(seen.asked[2].headSize, 40u);
    EXPECT_EQ(seen.asked[2].largest, 40u);
    ASSERT_EQ(seen.visited.size(), 1u);
    EXPECT_EQ(seen.visited[0].name, "a.d88");
    EXPECT_FALSE(seen.visited[0].tooLarge);
    EXPECT_EQ(seen.visited[0].data, image);
  }
  // A gzip-compressed file records no size: the filter is told the most
  // that would be read. (Its text keeps it from reading as an empty tar,
  // which zeros alone would be.)
  const std::string gz = dir.File("zeros.bin.gz");
  ASSERT_TRUE(WriteMembers(gz, ARCHIVE_FORMAT_RAW, ARCHIVE_FILTER_GZIP,
                           {{"", Bytes(512, 'x'), 200 * kMiB}}));
  const Seen seen = Read(gz, true);
  EXPECT_TRUE(seen.read) << seen.error;
  ASSERT_EQ(seen.asked.size(), 1u);
  EXPECT_EQ(seen.asked[0].name, "zeros.bin");
  EXPECT_EQ(seen.asked[0].headSize, kFileKindHeadSize);
  EXPECT_EQ(seen.asked[0].largest, kMaxArchiveEntrySize);
  EXPECT_TRUE(seen.visited.empty());
}

// A member whose recorded size is past the limit is visited as too large,
// without its data, and the members after it are read as ever; a filter
// that rules it out from its head keeps it from being visited at all.
TEST_F(ArchiveReaderTest, AMemberPastTheLimitIsNotRead) {
  const Bytes header(image.begin(), image.begin() + 0x2B0);
  const std::string path = dir.File("big.zip");
  ASSERT_TRUE(WriteMembers(path, ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE,
                           {{"big.d88", header, kMaxArchiveEntrySize + 1},
                            {"zeros.bin", {}, kMaxArchiveEntrySize + 1},
                            {"a.d88", image, image.size()}}));
  for (const bool filtered : {false, true}) {
    SCOPED_TRACE(filtered ? "filtered" : "not filtered");
    const Seen seen = Read(path, filtered);
    EXPECT_TRUE(seen.read) << seen.error;
    std::vector<std::string> names;
    for (const Visited& entry : seen.visited) {
      names.push_back(entry.name);
      EXPECT_EQ(entry.tooLarge, entry.name != "a.d88");
      EXPECT_EQ(entry.data.size(), entry.tooLarge ? 0 : image.size());
    }
    const std::vector<std::string> expected =
        filtered ? std::vector<std::string>{"big.d88", "a.d88"}
                 : std::vector<std::string>{"big.d88", "zeros.bin", "a.d88"};
    EXPECT_EQ(names, expected);
    if (filtered) {
      ASSERT_EQ(seen.asked.size(), 3u);
      EXPECT_EQ(seen.asked[0].largest, kMaxArchiveEntrySize + 1);
    }
  }
}

// Whether every local and central header of the zip at `path` has `bit`
// of its general purpose flags set.
bool EveryZipHeaderHas(const std::string& path, uint8_t bitOfSecondByte) {
  const Bytes zip = d88image::ReadFile(path);
  int headers = 0;
  for (size_t at = 0; at + 10 <= zip.size(); ++at) {
    if (zip[at] != 'P' || zip[at + 1] != 'K') continue;
    // The flags' second byte: at 7 in a local header, at 9 in a central.
    const size_t flags = zip[at + 2] == 3 && zip[at + 3] == 4   ? at + 7
                         : zip[at + 2] == 1 && zip[at + 3] == 2 ? at + 9
                                                                : 0;
    if (flags == 0) continue;
    ++headers;
    if ((zip[flags] & bitOfSecondByte) == 0) return false;
  }
  return headers > 0;
}

// A zip that marks its names as UTF-8 when they are Shift-JIS, as some
// Japanese tools write them: libarchive gives no name for them. Each is
// named by its place, never by the archive's name, so that they stay two
// entries the user can tell apart; an ASCII name beside them is read.
TEST_F(ArchiveReaderTest, AnEntryWithoutANameIsNamedByItsPlace) {
  const std::string path = dir.File("sj.zip");
  ASSERT_TRUE(d88test::WriteArchive(path, ARCHIVE_FORMAT_ZIP,
                                    ARCHIVE_FILTER_NONE,
                                    {{"readme.txt", Bytes(40, 'x')},
                                     {"\x83\x51.d88", image},
                                     {"\x83\x80.d88", image}}));
  ASSERT_TRUE(d88test::SetZipFlagBits(path, 0x0800, {0, 1, 2}));
  ASSERT_TRUE(EveryZipHeaderHas(path, 0x08));
  for (const bool filtered : {false, true}) {
    SCOPED_TRACE(filtered ? "filtered" : "not filtered");
    const Seen seen = Read(path, filtered);
    EXPECT_TRUE(seen.read) << seen.error;
    std::vector<std::string> names;
    for (const Visited& entry : seen.visited) {
      names.push_back(entry.name);
      EXPECT_EQ(entry.nameless, entry.name[0] == '#');
      EXPECT_EQ(EntryPlaceName(entry.place),
                entry.nameless ? entry.name : "#1");
    }
    const std::vector<std::string> expected =
        filtered ? std::vector<std::string>{"#2", "#3"}
                 : std::vector<std::string>{"readme.txt", "#2", "#3"};
    EXPECT_EQ(names, expected);
  }
}

TEST(EntryPlaceTest, OnlyHashAndAPlaceFromOne) {
  EXPECT_EQ(EntryPlaceName(7), "#7");
  const struct {
    const char* name;
    uint32_t place;
  } cases[] = {{"#1", 1},  {"#12", 12}, {"#4294967295", 4294967295u},
               {"#0", 0},  {"#01", 0},  {"#4294967296", 0},
               {"#", 0},   {"1", 0},    {"#1a", 0},
               {"#-1", 0}, {"", 0},     {"#99999999999", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(EntryPlaceOf(c.name), c.place) << c.name;
  }
}

// A member the filter rules out is skipped, not read through: a stored
// member whose bytes past its head are damaged (its CRC no longer
// matches) fails the archive when it is read, and costs nothing when it
// is passed over.
TEST_F(ArchiveReaderTest, WhatIsPassedOverIsNotRead) {
  const std::string path = dir.File("damaged.zip");
  const Bytes notes(size_t{64} * 1024, 'n');
  ASSERT_TRUE(WriteMembers(
      path, ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE,
      {{"notes.bin", notes, notes.size()}, {"a.d88", image, image.size()}},
      "zip:compression=store"));
  Bytes zip = d88image::ReadFile(path);
  const auto stored =
      std::search(zip.begin(), zip.end(), notes.begin(), notes.begin() + 256);
  ASSERT_NE(stored, zip.end());
  stored[2 * kFileKindHeadSize] ^= 0xFF;
  ASSERT_TRUE(d88image::WriteFile(path, zip));

  const Seen whole = Read(path, false);
  EXPECT_FALSE(whole.read);
  EXPECT_NE(whole.error.find("CRC"), std::string::npos) << whole.error;

  const Seen passed = Read(path, true);
  EXPECT_TRUE(passed.read) << passed.error;
  ASSERT_EQ(passed.visited.size(), 1u);
  EXPECT_EQ(passed.visited[0].name, "a.d88");
  EXPECT_EQ(passed.visited[0].data, image);
}

// An encrypted member is never read (there is no passphrase to read it
// with): the filter is asked about it without a head, and the image beside
// it is read all the same.
TEST_F(ArchiveReaderTest, AnEncryptedMemberIsNotRead) {
  const std::string path = dir.File("secret.zip");
  ASSERT_TRUE(d88test::WriteArchive(path, ARCHIVE_FORMAT_ZIP,
                                    ARCHIVE_FILTER_NONE,
                                    {{"secret.d88", image}, {"a.d88", image}}));
  ASSERT_TRUE(d88test::SetZipFlagBits(path, 0x0001, {0}));
  for (const bool filtered : {false, true}) {
    SCOPED_TRACE(filtered ? "filtered" : "not filtered");
    const Seen seen = Read(path, filtered);
    EXPECT_TRUE(seen.read) << seen.error;
    if (filtered) {
      ASSERT_EQ(seen.asked.size(), 2u);
      EXPECT_EQ(seen.asked[0].headSize, 0u);
    }
    ASSERT_EQ(seen.visited.size(), filtered ? 1u : 2u);
    if (!filtered) {
      EXPECT_EQ(seen.visited[0].name, "secret.d88");
      EXPECT_TRUE(seen.visited[0].encrypted);
      EXPECT_TRUE(seen.visited[0].data.empty());
    }
    EXPECT_EQ(seen.visited.back().name, "a.d88");
    EXPECT_FALSE(seen.visited.back().encrypted);
    EXPECT_EQ(seen.visited.back().data, image);
  }
}

// A recorded size below the head already read (0, or a careless
// archiver's figure) says nothing of the entry: the filter is told the
// most that would be read, and the image is read whole.
TEST_F(ArchiveReaderTest, ARecordedSizeBelowTheHeadIsNotBelieved) {
  for (const uint32_t recorded : {0u, 100u}) {
    SCOPED_TRACE(recorded);
    const std::string path = dir.File("small.lzh");
    ASSERT_TRUE(
        d88test::WriteLhaRecordingSize(path, {{"a.d88", image}}, recorded));
    const Seen seen = Read(path, true);
    EXPECT_TRUE(seen.read) << seen.error;
    ASSERT_EQ(seen.asked.size(), 1u);
    EXPECT_EQ(seen.asked[0].largest, kMaxArchiveEntrySize);
    ASSERT_EQ(seen.visited.size(), 1u);
    EXPECT_EQ(seen.visited[0].data, image);
  }
}

}  // namespace
}  // namespace d88
