// Indexing the images of a file, selecting one, and the reader's state
// across open, close and reopen.
#include "d88reader/d88_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "d88_image_writer.h"
#include "scratch_dir.h"

namespace d88 {

namespace {

using d88image::Bytes;
using d88image::ImageBuilder;

// Counts this process's open file descriptors, or -1 where that cannot be
// seen.
int OpenDescriptors() {
#ifdef _WIN32
  // Windows handles are not file descriptors listed in /proc.
  return -1;
#endif
  std::error_code error;
  std::filesystem::directory_iterator fds("/proc/self/fd", error);
  if (error) {
    return -1;
  }
  int count = 0;
  for (auto it = fds; it != std::filesystem::directory_iterator();
       it.increment(error)) {
    ++count;
  }
  return count;
}

class ReaderTest : public testing::Test {
 protected:
  // Writes `bytes` to a new file of the scratch directory; returns its path.
  std::string Write(const Bytes& bytes) {
    std::string path = dir.File("image" + std::to_string(files++));
    EXPECT_TRUE(d88image::WriteFile(path, bytes));
    return path;
  }

  static Bytes Named(const char* name, uint32_t diskSize = 0) {
    ImageBuilder builder;
    builder.SetName(name);
    if (diskSize != 0) {
      builder.SetDiskSize(diskSize);
    }
    Bytes image = builder.Build();
    if (diskSize > image.size() && diskSize < 4096) {
      image.resize(diskSize, 0);
    }
    return image;
  }

  // Writes a sparse file that holds `pieces`, each at its offset, and zeros
  // between them. Streams take 64-bit offsets where a long has 32 bits.
  static void WriteSparse(
      const std::string& path,
      const std::vector<std::pair<int64_t, Bytes>>& pieces) {
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out |
                               std::ios::trunc);
    for (const auto& [offset, bytes] : pieces) {
      out.seekp(offset);
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    }
    out.close();
    ASSERT_FALSE(out.fail()) << path;
  }

  d88test::ScratchDir dir;
  int files = 0;
  D88Reader reader;
};

TEST_F(ReaderTest, NameAndMediaTypeComeFromTheHeader) {
  struct Case {
    Bytes nameField;
    uint8_t mediaType;
    std::string name;
    int32_t expectedMediaType;
  };
  const Case cases[] = {
      // 16 bytes without a NUL are taken whole, and no more: the byte
      // after the name field is not part of it.
      {Bytes(16, 'A'), 0x00, std::string(16, 'A'), 0},
      {[] {
         Bytes field(16, 'B');
         field.insert(field.end(), {'X', 'Y', 0});
         return field;
       }(),
       0x00, std::string(16, 'B'), 0},
      // The name ends at its first NUL.
      {{'D', 'I', 'S', 'K', '1', 0, 'X', 'Y'}, 0x10, "DISK1", 16},
      {{0}, 0x20, "", 32},
      // Control bytes are text like any other; only NUL ends the name.
      {{'A', 0x01, 'B', 0x1F},
       0x00,
       "A\x01"
       "B\x1F",
       0},
      // 8-bit text is copied as bytes; 0xFF is a media type, not -1.
      {{0x83, 0x51, 0x81, 0x5B, 0x83, 0x80},
       0xFF,
       "\x83\x51\x81\x5B\x83\x80",
       255},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Bytes image = ImageBuilder().SetMediaType(test.mediaType).Build();
    for (size_t i = 0; i < test.nameField.size(); ++i) {
      image[i] = test.nameField[i];
    }
    ASSERT_TRUE(reader.Open(Write(image).c_str()));
    ASSERT_TRUE(reader.SelectImage(0));
    EXPECT_EQ(std::string(reader.GetDiskName()), test.name);
    EXPECT_EQ(reader.GetMediaType(), test.expectedMediaType);
  }
}

TEST_F(ReaderTest, CountsCompleteHeadersUpToSixtyFour) {
  struct Case {
    const char* what;
    Bytes file;
    int32_t count;
  };
  const Bytes one = Named("ONE");
  Bytes oneWithTail = one;
  oneWithTail.resize(one.size() + 687, 0x5A);
  Bytes three = Named("A");
  d88image::Append(three, Named("B", 1000));
  d88image::Append(three, Named("C"));
  Bytes seventy;
  for (int i = 0; i < 70; ++i) {
    d88image::Append(seventy, Named(("IMG" + std::to_string(i)).c_str()));
  }
  Bytes zeroSizeFirst = Named("ZERO");
  d88image::PutLe32(zeroSizeFirst, 28, 0);
  const Case cases[] = {
      {"empty file", {}, 0},
      {"shorter than a header", Bytes(687, 0), 0},
      {"one header", one, 1},
      {"one image and a short tail", oneWithTail, 1},
      {"three images", three, 3},
      {"seventy images", seventy, 64},
      {"zero disk size", zeroSizeFirst, 64},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    ASSERT_TRUE(reader.Open(Write(test.file).c_str()));
    EXPECT_EQ(reader.GetImageCount(), test.count);
    EXPECT_EQ(reader.SelectImage(test.count - 1), test.count > 0);
    EXPECT_FALSE(reader.SelectImage(test.count));
  }
}

TEST_F(ReaderTest, ImagesAreFoundBackToBack) {
  Bytes file = Named("FIRST");
  d88image::Append(file, Named("SECOND", 2000));
  d88image::Append(file, Named("THIRD"));
  ASSERT_TRUE(reader.Open(Write(file).c_str()));
  ASSERT_EQ(reader.GetImageCount(), 3);
  const char* names[] = {"FIRST", "SECOND", "THIRD"};
  for (int32_t i = 2; i >= 0; --i) {
    ASSERT_TRUE(reader.SelectImage(i));
    EXPECT_STREQ(reader.GetDiskName(), names[i]);
  }
}

TEST_F(ReaderTest, ZeroSizeHeaderFillsTheRestOfTheIndex) {
  Bytes file = Named("FIRST");
  d88image::Append(file, Named("STUCK"));
  d88image::PutLe32(file, 688 + 28, 0);
  d88image::Append(file, Named("NEVER"));
  ASSERT_TRUE(reader.Open(Write(file).c_str()));
  ASSERT_EQ(reader.GetImageCount(), 64);
  ASSERT_TRUE(reader.SelectImage(0));
  EXPECT_STREQ(reader.GetDiskName(), "FIRST");
  for (int32_t i : {1, 2, 63}) {
    ASSERT_TRUE(reader.SelectImage(i));
    EXPECT_STREQ(reader.GetDiskName(), "STUCK");
  }
}

// Image start offsets are 32-bit: an image whose size leads past 2 GiB is
// the last one indexed. Under the sanitizers an overflowing sum would abort.
TEST_F(ReaderTest, IndexingStopsBeforeTheOffsetOverflows) {
  struct Case {
    uint32_t secondSize;
    int32_t count;
  };
  const Case cases[] = {
      {0xFFFFFFFFu, 2},  // negative as a 32-bit value
      {0x80000000u, 2},
      {0x00001000u, 2},  // 0x7FFFF000 + 0x1000 passes the largest offset
      {0x00000FFFu, 2},  // ends exactly at it; the probe there finds nothing
  };
  constexpr long kSecondStart = 0x7FFFF000;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.secondSize);
    // A sparse file: the first image claims almost 2 GiB.
    const std::string path = dir.File("huge");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    const Bytes first = Named("FIRST", static_cast<uint32_t>(kSecondStart));
    const Bytes second = Named("SECOND", test.secondSize);
    ASSERT_EQ(std::fwrite(first.data(), 1, first.size(), out), first.size());
    ASSERT_EQ(std::fseek(out, kSecondStart, SEEK_SET), 0);
    ASSERT_EQ(std::fwrite(second.data(), 1, 688, out), 688u);
    ASSERT_EQ(std::fclose(out), 0);

    ASSERT_TRUE(reader.Open(path.c_str()));
    EXPECT_EQ(reader.GetImageCount(), test.count);
    ASSERT_TRUE(reader.SelectImage(1));
    EXPECT_STREQ(reader.GetDiskName(), "SECOND");
    ASSERT_TRUE(reader.Open(nullptr));
    std::filesystem::remove(path);
  }
}

// The index reads a header only where all its 688 bytes lie before the
// 2 GiB mark, which no read of the reader passes on any platform: a header
// there is not an image, even where the file goes on and a seek could get
// there.
TEST_F(ReaderTest, NoHeaderReachingThe2GiBMarkIsIndexed) {
  struct Case {
    int64_t thirdStart;
    int32_t count;
  };
  constexpr int64_t kMark = 0x7FFFFFFF;
  const Case cases[] = {
      {kMark - 688 - 1, 3},
      {kMark - 688, 3},  // its last byte is the last one before the mark
      {kMark - 687, 2},
      {kMark, 2},
  };
  constexpr int64_t kSecondStart = 0x7FFFF000;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.thirdStart);
    const std::string path = dir.File("huge");
    const Bytes second =
        Named("SECOND", static_cast<uint32_t>(test.thirdStart - kSecondStart));
    WriteSparse(path,
                {{0, Named("FIRST", kSecondStart)},
                 {kSecondStart, Bytes(second.begin(), second.begin() + 688)},
                 {test.thirdStart, Named("THIRD")}});

    ASSERT_TRUE(reader.Open(path.c_str()));
    EXPECT_EQ(reader.GetImageCount(), test.count);
    EXPECT_EQ(reader.SelectImage(2), test.count == 3);
    EXPECT_STREQ(reader.GetDiskName(), test.count == 3 ? "THIRD" : "");
    ASSERT_TRUE(reader.Open(nullptr));
    std::filesystem::remove(path);
  }
}

TEST_F(ReaderTest, FirstImageWithHugeSizeIsStillCounted) {
  for (uint32_t size : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(reader.Open(Write(Named("BIG", size)).c_str()));
    EXPECT_EQ(reader.GetImageCount(), 1);
    EXPECT_TRUE(reader.SelectImage(0));
    EXPECT_EQ(reader.GetDiskSize(), static_cast<int32_t>(size));
  }
}

TEST_F(ReaderTest, FailedSelectionUndoesTheCurrentOne) {
  Bytes file = ImageBuilder().SetName("DISK").SetMediaType(0x10).Build();
  ASSERT_TRUE(reader.Open(Write(file).c_str()));
  for (int32_t index : {1, -1, 64, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(index);
    ASSERT_TRUE(reader.SelectImage(0));
    ASSERT_EQ(reader.GetMediaType(), 0x10);
    ASSERT_EQ(reader.GetDiskSize(), 688);
    EXPECT_FALSE(reader.SelectImage(index));
    EXPECT_EQ(reader.GetMediaType(), -1);
    EXPECT_EQ(reader.GetDiskSize(), 0);
    EXPECT_STREQ(reader.GetDiskName(), "");
  }
}

TEST_F(ReaderTest, WithoutAFileNothingChanges) {
  // A new reader: nothing selected, nothing to select.
  EXPECT_EQ(reader.GetImageCount(), 0);
  EXPECT_EQ(reader.GetMediaType(), -1);
  EXPECT_EQ(reader.GetWriteProtect(), -1);
  EXPECT_EQ(reader.GetImageOffset(), -1);
  EXPECT_EQ(reader.GetDiskSize(), 0);
  EXPECT_STREQ(reader.GetDiskName(), "");
  EXPECT_FALSE(reader.SelectImage(0));
  EXPECT_FALSE(reader.SelectImage(-1));

  // After a close the last name stays, and selecting cannot clear it; the
  // header's bytes that say what the image is are gone.
  ASSERT_TRUE(reader.Open(
      Write(ImageBuilder().SetName("KEPT").SetWriteProtect(0x10).Build())
          .c_str()));
  ASSERT_TRUE(reader.SelectImage(0));
  ASSERT_EQ(reader.GetWriteProtect(), 0x10);
  EXPECT_TRUE(reader.Open(nullptr));
  EXPECT_TRUE(reader.Open(nullptr));
  EXPECT_EQ(reader.GetImageCount(), 0);
  EXPECT_EQ(reader.GetMediaType(), -1);
  EXPECT_EQ(reader.GetWriteProtect(), -1);
  EXPECT_EQ(reader.GetImageOffset(), -1);
  EXPECT_STREQ(reader.GetDiskName(), "KEPT");
  for (int32_t index : {0, -1}) {
    EXPECT_FALSE(reader.SelectImage(index));
    EXPECT_STREQ(reader.GetDiskName(), "KEPT");
    EXPECT_EQ(reader.GetMediaType(), -1);
  }
}

TEST_F(ReaderTest, DirectoryIsNotAnImageFile) {
  // Some systems open a directory for reading; the reader refuses it as a
  // file that cannot be opened, with the system's reason in errno.
  // It keeps no descriptor open.
  const int before = OpenDescriptors();
  errno = 0;
  EXPECT_FALSE(reader.Open(dir.Path().string().c_str()));
  EXPECT_NE(errno, 0);
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(reader.GetImageCount(), 0);
  EXPECT_FALSE(reader.SelectImage(0));
}

TEST_F(ReaderTest, FailedOpenLeavesTheReaderClosed) {
  ASSERT_TRUE(reader.Open(Write(Named("OLD")).c_str()));
  ASSERT_TRUE(reader.SelectImage(0));
  EXPECT_FALSE(reader.Open(dir.File("missing").c_str()));
  EXPECT_FALSE(reader.Open(""));
  EXPECT_EQ(reader.GetImageCount(), 0);
  EXPECT_EQ(reader.GetMediaType(), -1);
  EXPECT_FALSE(reader.SelectImage(0));
  EXPECT_STREQ(reader.GetDiskName(), "OLD");
}

TEST_F(ReaderTest, ReopenClosesTheOldFileAndKeepsTheName) {
  const std::string first = Write(Named("FIRST"));
  Bytes twoImages = Named("SECOND");
  d88image::Append(twoImages, Named("THIRD"));
  const std::string second = Write(twoImages);
  if (OpenDescriptors() < 0) {
    GTEST_SKIP() << "open descriptors cannot be counted here";
  }

  const int before = OpenDescriptors();
  ASSERT_TRUE(reader.Open(first.c_str()));
  ASSERT_TRUE(reader.SelectImage(0));
  EXPECT_EQ(OpenDescriptors(), before + 1);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(reader.Open(second.c_str()));
    EXPECT_EQ(OpenDescriptors(), before + 1);
  }
  // The new file is indexed; the old selection's name stays until the next
  // selection replaces it.
  EXPECT_EQ(reader.GetImageCount(), 2);
  EXPECT_STREQ(reader.GetDiskName(), "FIRST");
  ASSERT_TRUE(reader.SelectImage(1));
  EXPECT_STREQ(reader.GetDiskName(), "THIRD");
  ASSERT_TRUE(reader.Open(nullptr));
  EXPECT_EQ(OpenDescriptors(), before);
}

// A reopen drops what the reader held of the old file: until the next
// selection, reads go through the old image's track table, but they read
// the new file's bytes.
TEST_F(ReaderTest, ReadsAfterAReopenComeFromTheNewFile) {
  std::vector<d88image::SectorRecord> blank = d88image::MakeTrack(9, 1);
  for (d88image::SectorRecord& record : blank) {
    record.data.assign(record.data.size(), 0x77);
  }
  ImageBuilder changed = d88image::Make2DImage();
  changed.ReplaceTrack(19, blank);
  const std::string first = Write(d88image::Make2DImage().Build());
  const std::string second = Write(changed.Build());
  uint8_t sector[256] = {};
  ASSERT_TRUE(reader.Open(first.c_str()));
  ASSERT_TRUE(reader.SelectImage(0));
  ASSERT_EQ(reader.ReadSector(19, 9, 1, 1, 1, sector, 256), 256);
  ASSERT_EQ(Bytes(sector, sector + 256), d88image::SectorData(9, 1, 1, 256));

  ASSERT_TRUE(reader.Open(second.c_str()));
  EXPECT_EQ(reader.ReadSector(19, 9, 1, 2, 1, sector, 256), 256);
  EXPECT_EQ(Bytes(sector, sector + 256), Bytes(256, 0x77));
}

}  // namespace

}  // namespace d88
