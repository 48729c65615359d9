// The zip directory reader against archives libarchive writes, stored and
// deflated, and against those archives damaged one field at a time.
#include "zip_directory.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "d88_image_writer.h"

namespace d88 {
namespace {

using d88image::Bytes;
using Files = std::vector<std::pair<std::string, Bytes>>;

// `files` as a zip archive in memory, each stored or deflated as
// `compression` ("store" or "deflate") says.
Bytes MakeZip(const Files& files, const char* compression) {
  Bytes out(16u << 20);
  size_t used = 0;
  archive* zip = archive_write_new();
  bool ok = archive_write_set_format_zip(zip) == ARCHIVE_OK &&
            archive_write_set_format_option(zip, "zip", "compression",
                                            compression) == ARCHIVE_OK &&
            archive_write_open_memory(zip, out.data(), out.size(), &used) ==
                ARCHIVE_OK;
  for (const auto& [name, bytes] : files) {
    if (!ok) break;
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
    archive_entry_set_filetype(entry, name.back() == '/' ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    ok =
        archive_write_header(zip, entry) == ARCHIVE_OK &&
        (bytes.empty() || archive_write_data(zip, bytes.data(), bytes.size()) ==
                              static_cast<la_ssize_t>(bytes.size()));
    archive_entry_free(entry);
  }
  ok = archive_write_close(zip) == ARCHIVE_OK && ok;
  archive_write_free(zip);
  EXPECT_TRUE(ok);
  out.resize(ok ? used : 0);
  return out;
}

// The entry's bytes as its data in the archive unpack to.
Bytes Unpack(const Bytes& zip, const ZipEntry& entry) {
  const uint8_t* data = zip.data() + entry.dataOffset;
  if (entry.method == ZipMethod::kStored) {
    return Bytes(data, data + entry.compressedSize);
  }
  // A byte of room beyond the size: inflate wants room to end an empty
  // file, and more data than the directory says would show.
  Bytes out(entry.size + 1);
  z_stream stream{};
  EXPECT_EQ(inflateInit2(&stream, -MAX_WBITS), Z_OK);
  stream.next_in = const_cast<uint8_t*>(data);
  stream.avail_in = static_cast<uInt>(entry.compressedSize);
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(stream.avail_in, 0u);
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return out;
}

Files SomeFiles() {
  return {{"disks/", {}},
          {"disks/a.d88", d88image::Make2DImage().Build()},
          {"readme.txt", Bytes(40, 'x')},
          {"empty", {}}};
}

TEST(ZipDirectoryTest, FindsEveryFileStoredOrDeflated) {
  const Files files = SomeFiles();
  for (const char* compression : {"store", "deflate"}) {
    SCOPED_TRACE(compression);
    const Bytes zip = MakeZip(files, compression);
    const ZipDirectory directory = ReadZipDirectory(zip.data(), zip.size());
    EXPECT_EQ(directory.problem, ZipProblem::kNone);
    // The folder is left out.
    ASSERT_EQ(directory.entries.size(), files.size() - 1);
    for (size_t i = 0; i < directory.entries.size(); ++i) {
      const ZipEntry& entry = directory.entries[i];
      const Bytes& bytes = files[i + 1].second;
      SCOPED_TRACE(entry.name);
      EXPECT_EQ(entry.name, files[i + 1].first);
      EXPECT_EQ(entry.problem, ZipEntryProblem::kNone);
      EXPECT_EQ(entry.size, bytes.size());
      if (std::strcmp(compression, "store") == 0) {
        EXPECT_EQ(entry.method, ZipMethod::kStored);
      } else {
        EXPECT_EQ(entry.method, ZipMethod::kDeflated);
      }
      EXPECT_EQ(Unpack(zip, entry), bytes);
      EXPECT_EQ(entry.crc32, ZipCrc32(bytes.data(), bytes.size()));
    }
  }
}

TEST(ZipDirectoryTest, Crc32IsZips) {
  const char text[] = "123456789";
  EXPECT_EQ(ZipCrc32(reinterpret_cast<const uint8_t*>(text), 9), 0xCBF43926u);
  EXPECT_EQ(ZipCrc32(nullptr, 0), 0u);
}

// The offset of the `n`th (from 0) occurrence of `signature`.
size_t Find(const Bytes& zip, uint32_t signature, int n = 0) {
  const uint8_t magic[4] = {static_cast<uint8_t>(signature),
                            static_cast<uint8_t>(signature >> 8),
                            static_cast<uint8_t>(signature >> 16),
                            static_cast<uint8_t>(signature >> 24)};
  for (size_t at = 0; at + 4 <= zip.size(); ++at) {
    if (std::memcmp(zip.data() + at, magic, 4) == 0 && n-- == 0) return at;
  }
  ADD_FAILURE() << "no signature " << signature;
  return 0;
}

void Put16(Bytes& zip, size_t at, uint16_t value) {
  zip[at] = static_cast<uint8_t>(value);
  zip[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(Bytes& zip, size_t at, uint32_t value) {
  Put16(zip, at, static_cast<uint16_t>(value));
  Put16(zip, at + 2, static_cast<uint16_t>(value >> 16));
}

constexpr uint32_t kEnd = 0x06054B50;
constexpr uint32_t kCentral = 0x02014B50;
constexpr uint32_t kLocal = 0x04034B50;

// A stored archive of one image, damaged by `damage`: what the reader
// makes of it, the whole directory's problem and the entry's.
TEST(ZipDirectoryTest, DamagedArchivesAreRefusedAndNameNothingOutside) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    ZipProblem problem;
    ZipEntryProblem entryProblem;  // when the directory is read
  };
  const Case cases[] = {
      {"whole", [](Bytes&) {}, ZipProblem::kNone, ZipEntryProblem::kNone},
      {"empty", [](Bytes& zip) { zip.clear(); }, ZipProblem::kNoEnd, {}},
      {"cut short",
       [](Bytes& zip) { zip.resize(zip.size() / 2); },
       ZipProblem::kNoEnd,
       {}},
      {"end record cut",
       [](Bytes& zip) { zip.resize(zip.size() - 1); },
       ZipProblem::kNoEnd,
       {}},
      {"comment after the end",
       [](Bytes& zip) {
         Put16(zip, Find(zip, kEnd) + 20, 3);
         zip.insert(zip.end(), {'a', 'b', 'c'});
       },
       ZipProblem::kNone, ZipEntryProblem::kNone},
      {"comment longer than the file",
       [](Bytes& zip) { Put16(zip, Find(zip, kEnd) + 20, 100); },
       ZipProblem::kNoEnd,
       {}},
      {"one volume of several",
       [](Bytes& zip) { Put16(zip, Find(zip, kEnd) + 4, 1); },
       ZipProblem::kSpanned,
       {}},
      {"directory past the end",
       [](Bytes& zip) { Put32(zip, Find(zip, kEnd) + 16, 0xFFFFFF00u); },
       ZipProblem::kDirectoryOutside,
       {}},
      {"directory larger than the file",
       [](Bytes& zip) { Put32(zip, Find(zip, kEnd) + 12, 0x7FFFFFFFu); },
       ZipProblem::kDirectoryOutside,
       {}},
      {"more entries than the directory holds",
       [](Bytes& zip) { Put16(zip, Find(zip, kEnd) + 10, 0xFFFE); },
       ZipProblem::kDirectoryDamaged,
       {}},
      {"directory header without its signature",
       [](Bytes& zip) { zip[Find(zip, kCentral)] = 'X'; },
       ZipProblem::kDirectoryDamaged,
       {}},
      {"name running past the directory",
       [](Bytes& zip) { Put16(zip, Find(zip, kCentral) + 28, 0xFFFF); },
       ZipProblem::kDirectoryDamaged,
       {}},
      {"encrypted",
       [](Bytes& zip) {
         const size_t at = Find(zip, kCentral) + 8;
         Put16(zip, at, zip[at] | 1);
       },
       ZipProblem::kNone, ZipEntryProblem::kEncrypted},
      {"compressed with another method",
       [](Bytes& zip) { Put16(zip, Find(zip, kCentral) + 10, 12); },
       ZipProblem::kNone, ZipEntryProblem::kMethod},
      {"larger than a disk image",
       [](Bytes& zip) {
         Put32(zip, Find(zip, kCentral) + 24, (256u << 20) + 1);
       },
       ZipProblem::kNone, ZipEntryProblem::kTooLarge},
      {"stored with two sizes",
       [](Bytes& zip) {
         const size_t at = Find(zip, kCentral) + 24;
         Put32(zip, at, zip[at] ^ 1);
       },
       ZipProblem::kNone, ZipEntryProblem::kSizeMismatch},
      {"local header past the end",
       [](Bytes& zip) { Put32(zip, Find(zip, kCentral) + 42, 0xFFFFFFF0u); },
       ZipProblem::kNone, ZipEntryProblem::kDataOutside},
      {"local header without its signature",
       [](Bytes& zip) { zip[Find(zip, kLocal)] = 'X'; }, ZipProblem::kNone,
       ZipEntryProblem::kDataOutside},
      {"local extra field running past the end",
       [](Bytes& zip) { Put16(zip, Find(zip, kLocal) + 28, 0xFFFF); },
       ZipProblem::kNone, ZipEntryProblem::kDataOutside},
      {"sizes at their largest without a 64-bit field",
       [](Bytes& zip) {
         const size_t at = Find(zip, kCentral);
         Put32(zip, at + 20, 0xFFFFFFF0u);
         Put32(zip, at + 24, 0xFFFFFFF0u);
         Put16(zip, at + 10, 8);
       },
       ZipProblem::kNone, ZipEntryProblem::kTooLarge},
      {"deflated data running past the end",
       [](Bytes& zip) {
         const size_t at = Find(zip, kCentral);
         Put32(zip, at + 20, 0x7FFFFFF0u);
         Put16(zip, at + 10, 8);
       },
       ZipProblem::kNone, ZipEntryProblem::kDataOutside},
  };
  const Bytes whole =
      MakeZip({{"a.d88", d88image::Make2DImage().Build()}}, "store");
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Bytes zip = whole;
    test.damage(zip);
    const ZipDirectory directory = ReadZipDirectory(zip.data(), zip.size());
    EXPECT_EQ(directory.problem, test.problem);
    if (test.problem != ZipProblem::kNone) {
      // At most the files before the fault, and those sound.
      for (const ZipEntry& entry : directory.entries) {
        EXPECT_EQ(entry.problem, ZipEntryProblem::kNone);
        EXPECT_LE(entry.dataOffset + entry.compressedSize, zip.size());
      }
      continue;
    }
    ASSERT_EQ(directory.entries.size(), 1u);
    const ZipEntry& entry = directory.entries[0];
    EXPECT_EQ(entry.problem, test.entryProblem);
    if (entry.problem == ZipEntryProblem::kNone) {
      EXPECT_LE(entry.dataOffset + entry.compressedSize, zip.size());
    }
  }
}

// Every prefix of an archive, and every byte of it changed, is read
// without reaching outside it (the sanitizers and the bounds say so).
TEST(ZipDirectoryTest, NoDamageReachesOutsideTheArchive) {
  const Bytes whole = MakeZip(SomeFiles(), "deflate");
  for (size_t size = 0; size <= whole.size(); size += 97) {
    const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(size));
    for (const ZipEntry& entry :
         ReadZipDirectory(cut.data(), cut.size()).entries) {
      if (entry.problem == ZipEntryProblem::kNone) {
        EXPECT_LE(entry.dataOffset + entry.compressedSize, cut.size());
      }
    }
  }
  const size_t directoryAt = Find(whole, kCentral);
  for (size_t at = directoryAt; at < whole.size(); ++at) {
    Bytes zip = whole;
    zip[at] ^= 0xFF;
    for (const ZipEntry& entry :
         ReadZipDirectory(zip.data(), zip.size()).entries) {
      if (entry.problem == ZipEntryProblem::kNone) {
        EXPECT_LE(entry.dataOffset + entry.compressedSize, zip.size());
        EXPECT_LE(entry.size, kMaxZipEntrySize);
      }
    }
  }
}

}  // namespace
}  // namespace d88
