// A test fixture with a reader, a scratch folder, and a way to load an
// image built in memory: written to a new file, opened, image 0 selected.
//
// Every image loaded this way is also read from memory: at the next Load
// and at the end of the test, a reader opened on the file and one opened
// on the same bytes in memory must give the same answers for every track,
// so the two byte sources agree on every image these tests build.
#ifndef D88CUT_TESTS_SUPPORT_LOADED_READER_H_
#define D88CUT_TESTS_SUPPORT_LOADED_READER_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "d88_image_writer.h"
#include "d88reader/d88_reader.h"
#include "scratch_dir.h"

namespace d88 {

namespace d88test {

// Checks that `fromFile` and `fromMemory`, each with image 0 of the same
// bytes selected, read the same: image facts, every track's IDs, and runs
// of two tracks' sectors from R 1 of every track, in whole and in part.
inline void ExpectSameReads(D88Reader& fromFile, D88Reader& fromMemory) {
  EXPECT_EQ(fromFile.GetImageCount(), fromMemory.GetImageCount());
  EXPECT_EQ(fromFile.GetFileSize(), fromMemory.GetFileSize());
  EXPECT_STREQ(fromFile.GetDiskName(), fromMemory.GetDiskName());
  EXPECT_EQ(fromFile.GetMediaType(), fromMemory.GetMediaType());
  EXPECT_EQ(fromFile.TableEntries(), fromMemory.TableEntries());
  constexpr int32_t kLength = 2 * 16 * 256 + 100;
  std::vector<uint8_t> a(kLength, 0xA5);
  std::vector<uint8_t> b(kLength, 0xA5);
  for (int32_t track = 0; track < kTrackCount; ++track) {
    const int32_t c = track / 2;
    const int32_t h = track % 2;
    for (const int32_t length : {kLength, 300}) {
      ASSERT_EQ(fromFile.ReadSectors(track, c, h, 1, 1, a.data(), length),
                fromMemory.ReadSectors(track, c, h, 1, 1, b.data(), length))
          << "track " << track;
      ASSERT_EQ(a, b) << "track " << track;
    }
    ASSERT_EQ(fromFile.ReadSectorIds(track, a.data(), 1024),
              fromMemory.ReadSectorIds(track, b.data(), 1024))
        << "track " << track;
    ASSERT_EQ(a, b) << "track " << track;
  }
}

class LoadedReaderTest : public testing::Test {
 protected:
  // Opens `image` and selects its first disk image.
  void Load(const d88image::Bytes& image) {
    ExpectSourcesAgree();
    loadedPath = dir.File("image" + std::to_string(files++));
    loaded = image;
    ASSERT_TRUE(d88image::WriteFile(loadedPath, image));
    ASSERT_TRUE(reader.Open(loadedPath.c_str()));
    ASSERT_TRUE(reader.SelectImage(0));
  }

  void TearDown() override { ExpectSourcesAgree(); }

  // The bytes of the image loaded last.
  const d88image::Bytes& Loaded() const { return loaded; }

  ScratchDir dir;
  int files = 0;
  D88Reader reader;

 private:
  // The last image loaded, through fresh readers: the test's own reader
  // keeps whatever state the test gave it.
  void ExpectSourcesAgree() {
    if (loadedPath.empty()) {
      return;
    }
    auto fromFile = std::make_unique<D88Reader>();
    auto fromMemory = std::make_unique<D88Reader>();
    ASSERT_TRUE(fromFile->Open(loadedPath.c_str()));
    ASSERT_TRUE(fromMemory->OpenMemory(loaded.data(), loaded.size()));
    ASSERT_EQ(fromFile->SelectImage(0), fromMemory->SelectImage(0));
    ExpectSameReads(*fromFile, *fromMemory);
  }

  std::string loadedPath;
  d88image::Bytes loaded;
};

}  // namespace d88test

}  // namespace d88

#endif  // D88CUT_TESTS_SUPPORT_LOADED_READER_H_
