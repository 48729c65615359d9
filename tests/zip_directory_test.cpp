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
// With `zip64`, the writer adds the 64-bit end record and its locator.
Bytes MakeZip(const Files& files, const char* compression, bool zip64 = false) {
  // A fixed 16 MiB buffer for archive_write_open_memory to fill; `used` receives the archive's
  // length, and an archive that would not fit makes a write fail, so `ok` turns false.
  Bytes out(16u << 20);
  size_t used = 0;
  archive* zip = archive_write_new();
  // The && chain stops at the first failing call, and the zip64 option is only set when asked for;
  // a failure here skips every entry below.
  bool ok =
      archive_write_set_format_zip(zip) == ARCHIVE_OK &&
      archive_write_set_format_option(zip, "zip", "compression", compression) ==
          ARCHIVE_OK &&
      (!zip64 || archive_write_set_options(zip, "zip:zip64") == ARCHIVE_OK) &&
      archive_write_open_memory(zip, out.data(), out.size(), &used) ==
          ARCHIVE_OK;
  // After a failure the loop stops adding entries, but the archive is still closed and freed
  // below.
  for (const auto& [name, bytes] : files) {
    if (!ok) break;
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
    // A name ending in '/' becomes a directory entry, which is how "disks/" in SomeFiles turns
    // into a folder the reader leaves out.
    archive_entry_set_filetype(entry, name.back() == '/' ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    ok =
        archive_write_header(zip, entry) == ARCHIVE_OK &&
        (bytes.empty() || archive_write_data(zip, bytes.data(), bytes.size()) ==
                              static_cast<la_ssize_t>(bytes.size()));
    archive_entry_free(entry);
  }
  // The close comes first in the && so it runs even when an earlier step failed; `&& ok` then
  // keeps that earlier failure.
  ok = archive_write_close(zip) == ARCHIVE_OK && ok;
  archive_write_free(zip);
  EXPECT_TRUE(ok);
  // On failure the caller gets no bytes, so the reader sees an empty archive rather than a
  // half-written one.
  out.resize(ok ? used : 0);
  return out;
}

// The entry's bytes as its data in the archive unpack to.
Bytes Unpack(const Bytes& zip, const ZipEntry& entry) {
  // dataOffset is where the entry's data starts in `zip`, so the local header is already skipped.
  const uint8_t* data = zip.data() + entry.dataOffset;
  // Stored data is its own content: exactly compressedSize bytes.
  if (entry.method == ZipMethod::kStored) {
    return Bytes(data, data + entry.compressedSize);
  }
  // A byte of room beyond the size: inflate wants room to end an empty
  // file, and more data than the directory says would show.
  Bytes out(entry.size + 1);
  z_stream stream{};
  // A negative window size makes zlib read raw deflate with no zlib header or trailer, which is
  // how zip holds deflated data.
  EXPECT_EQ(inflateInit2(&stream, -MAX_WBITS), Z_OK);
  stream.next_in = const_cast<uint8_t*>(data);
  stream.avail_in = static_cast<uInt>(entry.compressedSize);
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  // The whole input and a large enough output are given at once, so one Z_FINISH call must reach
  // the stream's end.
  EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
  // Nothing left over: the directory's compressed size must match the deflate stream exactly.
  EXPECT_EQ(stream.avail_in, 0u);
  // total_out is what inflate produced; output one byte past entry.size leaves a longer result,
  // and the comparison with the original bytes fails.
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return out;
}

// The order matters to the tests: the folder comes first so that the reader's entries line up with
// files[1], files[2] and files[3].
Files SomeFiles() {
  return {{"disks/", {}},
          {"disks/a.d88", d88image::Make2DImage().Build()},
          {"readme.txt", Bytes(40, 'x')},
          {"empty", {}}};
}

TEST(ZipDirectoryTest, FindsEveryFileStoredOrDeflated) {
  const Files files = SomeFiles();
  // All four combinations of zip64 records and store or deflate, each checked against the same
  // files.
  for (const bool zip64 : {false, true}) {
    for (const char* compression : {"store", "deflate"}) {
      SCOPED_TRACE(compression);
      SCOPED_TRACE(zip64 ? "zip64" : "");
      const Bytes zip = MakeZip(files, compression, zip64);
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
        // The CRC in the directory must equal ZipCrc32 of the original bytes, for the empty file
        // too.
        EXPECT_EQ(entry.crc32, ZipCrc32(bytes.data(), bytes.size()));
      }
    }
  }
}

TEST(ZipDirectoryTest, Crc32IsZips) {
  const char text[] = "123456789";
  // 0xCBF43926 is the well-known CRC-32 check value for the nine ASCII digits, so ZipCrc32 must be
  // the zip CRC-32.
  EXPECT_EQ(ZipCrc32(reinterpret_cast<const uint8_t*>(text), 9), 0xCBF43926u);
  EXPECT_EQ(ZipCrc32(nullptr, 0), 0u);
}

// The offset of the `n`th (from 0) occurrence of `signature`.
size_t Find(const Bytes& zip, uint32_t signature, int n = 0) {
  // The signature's bytes in little-endian order, as zip stores its 32-bit fields.
  const uint8_t magic[4] = {static_cast<uint8_t>(signature),
                            static_cast<uint8_t>(signature >> 8),
                            static_cast<uint8_t>(signature >> 16),
                            static_cast<uint8_t>(signature >> 24)};
  for (size_t at = 0; at + 4 <= zip.size(); ++at) {
    // n counts down only on a match, and the post-decrement returns at the match where n was 0;
    // with n = 1 the first match is passed over and the second returned.
    if (std::memcmp(zip.data() + at, magic, 4) == 0 && n-- == 0) return at;
  }
  // A missing signature fails the test but returns 0, so the damage lands at the archive's start
  // instead of out of range.
  ADD_FAILURE() << "no signature " << signature;
  return 0;
}

// Little-endian, as every zip field; Put32 and Put64 build on it, low half first.
void Put16(Bytes& zip, size_t at, uint16_t value) {
  zip[at] = static_cast<uint8_t>(value);
  zip[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(Bytes& zip, size_t at, uint32_t value) {
  Put16(zip, at, static_cast<uint16_t>(value));
  Put16(zip, at + 2, static_cast<uint16_t>(value >> 16));
}

void Put64(Bytes& zip, size_t at, uint64_t value) {
  Put32(zip, at, static_cast<uint32_t>(value));
  Put32(zip, at + 4, static_cast<uint32_t>(value >> 32));
}

// The signatures of the end record, a directory header, a local header, the 64-bit end record and
// its locator.
constexpr uint32_t kEnd = 0x06054B50;
constexpr uint32_t kCentral = 0x02014B50;
constexpr uint32_t kLocal = 0x04034B50;
constexpr uint32_t kZip64End = 0x06064B50;
constexpr uint32_t kZip64Locator = 0x07064B50;

// `bytes` stored as "a.d88" in a zip whose every field that has a 64-bit
// form uses it: the sizes and the offset in the extra field (of the local
// and the directory header), and the directory's place and count in the
// 64-bit end record, found through its locator, with the end record's
// fields, the volume numbers too, at their largest.
Bytes MakeZip64(const Bytes& bytes) {
  const std::string name = "a.d88";
  Bytes zip;
  // Appends `value` as `width` little-endian bytes.
  const auto put = [&zip](size_t width, uint64_t value) {
    for (size_t i = 0; i < width; ++i) {
      zip.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
  };
  const auto putName = [&] { zip.insert(zip.end(), name.begin(), name.end()); };
  const uint32_t crc = ZipCrc32(bytes.data(), bytes.size());
  put(4, kLocal);
  put(2, 45);  // version needed: zip64
  put(2, 0);   // flags
  put(2, 0);   // stored
  put(4, 0);   // time and date
  put(4, crc);
  // 0xFFFFFFFF in both sizes sends the reader to the 64-bit extra field for them.
  put(4, 0xFFFFFFFF);
  put(4, 0xFFFFFFFF);
  put(2, name.size());
  // 20 bytes of extra field: its 4-byte tag and size, then two 8-byte sizes.
  put(2, 20);
  putName();
  put(2, 1);  // the 64-bit extra field: size, compressed size
  put(2, 16);
  put(8, bytes.size());
  put(8, bytes.size());
  zip.insert(zip.end(), bytes.begin(), bytes.end());
  // The directory's offset, recorded before its header is written, for the 64-bit end record.
  const size_t directoryAt = zip.size();
  put(4, kCentral);
  put(2, 45);  // made by
  put(2, 45);  // needed
  put(2, 0);
  put(2, 0);
  put(4, 0);
  put(4, crc);
  put(4, 0xFFFFFFFF);
  put(4, 0xFFFFFFFF);
  put(2, name.size());
  // 28 = 4 bytes of tag and size plus three 8-byte values.
  put(2, 28);  // extra
  put(2, 0);   // comment
  put(2, 0);   // disk
  put(2, 0);   // internal attributes
  put(4, 0);   // external attributes
  // The local header's offset at its largest, so it too comes from the extra field, where it is 0.
  put(4, 0xFFFFFFFF);
  putName();
  put(2, 1);  // size, compressed size, local header's offset
  put(2, 24);
  put(8, bytes.size());
  put(8, bytes.size());
  put(8, 0);
  const size_t directorySize = zip.size() - directoryAt;
  const size_t recordAt = zip.size();
  put(4, kZip64End);
  // 44 counts the fields below: 2 + 2 + 4 + 4 + 8 + 8 + 8 + 8, so the whole record is 56 bytes.
  put(8, 44);  // the record's size after this field
  put(2, 45);
  put(2, 45);
  put(4, 0);  // this disk
  put(4, 0);  // the directory's disk
  put(8, 1);  // entries on this disk
  put(8, 1);  // entries
  put(8, directorySize);
  put(8, directoryAt);
  // The locator follows the record directly: signature, disk, the record's offset, the disk count,
  // 20 bytes in all.
  put(4, kZip64Locator);
  put(4, 0);  // the record's disk
  put(8, recordAt);
  put(4, 1);  // disks
  put(4, kEnd);
  // Every end-record field at its largest: disk numbers, both counts, the directory's size and
  // offset, so each must be taken from the 64-bit record.
  put(2, 0xFFFF);
  put(2, 0xFFFF);
  put(2, 0xFFFF);
  put(2, 0xFFFF);
  put(4, 0xFFFFFFFF);
  put(4, 0xFFFFFFFF);
  put(2, 0);
  return zip;
}

// A stored archive of one image, damaged by `damage`: what the reader
// makes of it, the whole directory's problem and the entry's.
TEST(ZipDirectoryTest, DamagedArchivesAreRefusedAndNameNothingOutside) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    ZipProblem problem;
    ZipEntryProblem entryProblem;  // when the directory is read
    bool zip64 = false;            // damages the archive MakeZip64 writes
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
         // A comment of 3 bytes that are really there: the end record is no longer the archive's
         // last 22 bytes and must be found before the comment.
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
         // Bit 0 of the directory header's flags marks the entry as encrypted.
         const size_t at = Find(zip, kCentral) + 8;
         Put16(zip, at, zip[at] | 1);
       },
       ZipProblem::kNone, ZipEntryProblem::kEncrypted},
      {"compressed with another method",
       [](Bytes& zip) { Put16(zip, Find(zip, kCentral) + 10, 12); },
       ZipProblem::kNone, ZipEntryProblem::kMethod},
      {"larger than a disk image",
       [](Bytes& zip) {
         // An uncompressed size one byte past 256 MiB.
         Put32(zip, Find(zip, kCentral) + 24, (256u << 20) + 1);
       },
       ZipProblem::kNone, ZipEntryProblem::kTooLarge},
      {"stored with two sizes",
       [](Bytes& zip) {
         // The uncompressed size now differs from the compressed size, which a stored entry may
         // not do.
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
         // Both sizes just under 0xFFFFFFFF, so no 64-bit field is consulted; deflated, so the
         // stored-size rule does not apply and only the size limit can refuse it.
         const size_t at = Find(zip, kCentral);
         Put32(zip, at + 20, 0xFFFFFFF0u);
         Put32(zip, at + 24, 0xFFFFFFF0u);
         Put16(zip, at + 10, 8);
       },
       ZipProblem::kNone, ZipEntryProblem::kTooLarge},
      {"deflated data running past the end",
       [](Bytes& zip) {
         // Only the compressed size grows, past the archive's end; the uncompressed size stays
         // small, so the entry is refused for its data, not its size.
         const size_t at = Find(zip, kCentral);
         Put32(zip, at + 20, 0x7FFFFFF0u);
         Put16(zip, at + 10, 8);
       },
       ZipProblem::kNone, ZipEntryProblem::kDataOutside},
      {"zip64: whole", [](Bytes&) {}, ZipProblem::kNone, ZipEntryProblem::kNone,
       true},
      {"zip64: volume numbers 0 in the end record",
       [](Bytes& zip) {
         // The disk numbers in the end record set to 0 instead of 0xFFFF: the 64-bit record is
         // still read through the locator.
         Put16(zip, Find(zip, kEnd) + 4, 0);
         Put16(zip, Find(zip, kEnd) + 6, 0);
       },
       ZipProblem::kNone, ZipEntryProblem::kNone, true},
      {"zip64: the 64-bit record says another volume",
       [](Bytes& zip) { Put32(zip, Find(zip, kZip64End) + 16, 1); },
       ZipProblem::kSpanned,
       {},
       true},
      {"zip64: the directory on another volume",
       [](Bytes& zip) { Put32(zip, Find(zip, kZip64End) + 20, 1); },
       ZipProblem::kSpanned,
       {},
       true},
      {"zip64: the locator counts several volumes",
       [](Bytes& zip) { Put32(zip, Find(zip, kZip64Locator) + 16, 2); },
       ZipProblem::kSpanned,
       {},
       true},
      {"zip64: the locator points past the end",
       [](Bytes& zip) {
         Put64(zip, Find(zip, kZip64Locator) + 8, 0xFFFFFFFFFFFFFF00u);
       },
       ZipProblem::kDirectoryOutside,
       {},
       true},
      {"zip64: the locator points at no record",
       [](Bytes& zip) { Put64(zip, Find(zip, kZip64Locator) + 8, 0); },
       ZipProblem::kDirectoryOutside,
       {},
       true},
      {"zip64: the record too short for its fields",
       [](Bytes& zip) { Put64(zip, Find(zip, kZip64End) + 4, 20); },
       ZipProblem::kDirectoryDamaged,
       {},
       true},
      {"zip64: the record's size counting its first 12 bytes too",
       [](Bytes& zip) { Put64(zip, Find(zip, kZip64End) + 4, 56); },
       ZipProblem::kNone, ZipEntryProblem::kNone, true},
      {"zip64: the record running into its locator",
       [](Bytes& zip) { Put64(zip, Find(zip, kZip64End) + 4, 57); },
       ZipProblem::kDirectoryDamaged,
       {},
       true},
      {"zip64: the record's fixed fields overlapping its locator",
       [](Bytes& zip) {
         // A record 48 bytes before the locator, pointed at: its size
         // fits there, its fields do not.
         const size_t locatorAt = Find(zip, kZip64Locator);
         // The locator is aimed at a record written 48 bytes before it: 12 fixed bytes plus 44 is
         // 56, so the record's fields run 8 bytes into the locator.
         Put32(zip, locatorAt - 48, kZip64End);
         Put64(zip, locatorAt - 48 + 4, 44);
         Put64(zip, locatorAt + 8, locatorAt - 48);
       },
       ZipProblem::kDirectoryDamaged,
       {},
       true},
      {"zip64: the record's size at its largest",
       [](Bytes& zip) {
         // A size for which adding the 12 bytes before it wraps a 64-bit sum; the reader must
         // still call it damaged.
         Put64(zip, Find(zip, kZip64End) + 4, 0xFFFFFFFFFFFFFFFFu);
       },
       ZipProblem::kDirectoryDamaged,
       {},
       true},
      {"zip64: the directory past the end",
       [](Bytes& zip) {
         // Offset 48 in the 64-bit record is the directory's offset.
         Put64(zip, Find(zip, kZip64End) + 48, 0xFFFFFFFFFFFFFF00u);
       },
       ZipProblem::kDirectoryOutside,
       {},
       true},
      {"zip64: more entries than the directory holds",
       [](Bytes& zip) { Put64(zip, Find(zip, kZip64End) + 32, 1u << 20); },
       ZipProblem::kDirectoryDamaged,
       {},
       true},
      {"zip64: no locator",
       [](Bytes& zip) { zip[Find(zip, kZip64Locator)] = 'X'; },
       ZipProblem::kSpanned,
       {},
       true},
      {"zip64: the extra field's size past the limit",
       [](Bytes& zip) {
         // 46 bytes of fixed header, 5 of the name "a.d88" and 4 of the extra field's tag and size
         // reach its first value, the uncompressed size.
         Put64(zip, Find(zip, kCentral) + 46 + 5 + 4, (256u << 20) + 1);
       },
       ZipProblem::kNone, ZipEntryProblem::kTooLarge, true},
      {"zip64: the extra field's offset past the end",
       [](Bytes& zip) {
         // 16 more bytes skip both sizes to the local header's offset; 1 GiB lies far past this
         // small archive.
         Put64(zip, Find(zip, kCentral) + 46 + 5 + 4 + 16, 1u << 30);
       },
       ZipProblem::kNone, ZipEntryProblem::kDataOutside, true},
  };
  // Each archive is built once; every case damages its own copy.
  const Bytes image = d88image::Make2DImage().Build();
  const Bytes whole = MakeZip({{"a.d88", image}}, "store");
  const Bytes whole64 = MakeZip64(image);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Bytes zip = test.zip64 ? whole64 : whole;
    test.damage(zip);
    const ZipDirectory directory = ReadZipDirectory(zip.data(), zip.size());
    EXPECT_EQ(directory.problem, test.problem);
    // A refused directory may still list the entries read before the fault; each listed one must
    // be sound and lie inside the bytes.
    if (test.problem != ZipProblem::kNone) {
      // At most the files before the fault, and those sound.
      for (const ZipEntry& entry : directory.entries) {
        EXPECT_EQ(entry.problem, ZipEntryProblem::kNone);
        EXPECT_LE(entry.dataOffset + entry.compressedSize, zip.size());
      }
      continue;
    }
    // A directory read without a problem holds the single image.
    ASSERT_EQ(directory.entries.size(), 1u);
    const ZipEntry& entry = directory.entries[0];
    EXPECT_EQ(entry.problem, test.entryProblem);
    if (entry.problem == ZipEntryProblem::kNone) {
      EXPECT_LE(entry.dataOffset + entry.compressedSize, zip.size());
      EXPECT_EQ(entry.name, "a.d88");
      EXPECT_EQ(Unpack(zip, entry), image);
    }
  }
}

// Every prefix of an archive, and every byte of it changed, is read
// without reaching outside it (the sanitizers and the bounds say so).
TEST(ZipDirectoryTest, NoDamageReachesOutsideTheArchive) {
  const Bytes whole = MakeZip(SomeFiles(), "deflate");
  // Prefixes in steps of 97 bytes, from the empty archive on, each cut somewhere else in headers
  // or data.
  for (size_t size = 0; size <= whole.size(); size += 97) {
    // The cast gives the iterator arithmetic a signed offset.
    const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(size));
    for (const ZipEntry& entry :
         ReadZipDirectory(cut.data(), cut.size()).entries) {
      if (entry.problem == ZipEntryProblem::kNone) {
        EXPECT_LE(entry.dataOffset + entry.compressedSize, cut.size());
      }
    }
  }
  // Only bytes from the first directory header to the end are damaged: the directory and the end
  // record, which the reader parses.
  const size_t directoryAt = Find(whole, kCentral);
  for (size_t at = directoryAt; at < whole.size(); ++at) {
    Bytes zip = whole;
    // XOR with 0xFF flips every bit of the byte, so each field byte surely changes.
    zip[at] ^= 0xFF;
    for (const ZipEntry& entry :
         ReadZipDirectory(zip.data(), zip.size()).entries) {
      if (entry.problem == ZipEntryProblem::kNone) {
        EXPECT_LE(entry.dataOffset + entry.compressedSize, zip.size());
        // A sound entry's size must also stay within the reader's limit, whichever size field the
        // flip hit.
        EXPECT_LE(entry.size, kMaxZipEntrySize);
      }
    }
  }
}

}  // namespace
}  // namespace d88
