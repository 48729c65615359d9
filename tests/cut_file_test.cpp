// CutFile called directly: its skip and length, and the arguments it
// refuses before touching the buffer.
#include "cut_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "d88_image_writer.h"
#include "d88cut.h"
#include "scratch_dir.h"

namespace d88 {

namespace {

using d88image::Bytes;

class CutFileTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string image = dir.File("a.d88");
    ASSERT_TRUE(d88image::WriteFile(image, d88image::Make2DImage().Build()));
    ASSERT_TRUE(reader.Open(image.c_str()));
    ASSERT_TRUE(reader.SelectImage(0));
    reader.SetSectorRange(1, 16);
  }
  void TearDown() override { reader.Open(nullptr); }

  d88test::ScratchDir dir;
};

// Skipping 300 bytes from R 1 passes all 256 of its bytes and 44 of R 2, so the 256 bytes cut run
// from R 2's byte 44 into R 3 up to its byte 44.
TEST_F(CutFileTest, SkipDropsBytesFromTheFront) {
  const std::string out = dir.File("out");
  ASSERT_TRUE(CutFile(reader, out.c_str(), 0, 0, 0, 1, 1, 300, 256));
  Bytes expected = d88image::SectorData(0, 0, 2, 256);
  d88image::Append(expected, d88image::SectorData(0, 0, 3, 256));
  expected = Bytes(expected.begin() + 44, expected.begin() + 44 + 256);
  EXPECT_EQ(d88image::ReadFile(out), expected);
  // After a cut, successful or not, the output stream is left closed and reset to null.
  EXPECT_EQ(outFile, nullptr);
}

TEST_F(CutFileTest, OutputThatCannotBeCreatedIsAFailure) {
  const std::string out = dir.File("no/such/folder/PROG");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(CutFile(reader, out.c_str(), 0, 0, 0, 1, 1, 0, 256));
  // The message carries the path and strerror's wording of the failed create.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "cannot write " + out + ": No such file or directory\n");
  EXPECT_EQ(outFile, nullptr);
}

// A cut of no bytes reads only what it skips: it writes an empty file, and
// announces it, when that brings a sector, and nothing otherwise.
TEST_F(CutFileTest, ZeroLengthWritesAnEmptyFileOnlyWhenASectorArrives) {
  struct Case {
    const char* what;
    int32_t track, skip;
    bool written;
  };
  // A skip of 0 needs no sector; 256 or 100 needs R 1, so its arrival makes the file; track 100
  // lies outside the image, so no sector ever arrives.
  const Case cases[] = {
      {"nothing to read", 0, 0, false},
      {"a sector skipped", 0, 256, true},
      {"part of a sector skipped", 0, 100, true},
      {"a sector skipped on an absent track", 100, 256, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const std::string out = dir.File("out");
    std::filesystem::remove(out);
    testing::internal::CaptureStdout();
    // Track index 2 x C + H: track / 2 gives C, track % 2 gives H.
    EXPECT_EQ(CutFile(reader, out.c_str(), test.track, test.track / 2,
                      test.track % 2, 1, 1, test.skip, 0),
              test.written);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              test.written ? "cutting ... " + out + "\n" : "");
    EXPECT_EQ(std::filesystem::exists(out), test.written);
    if (test.written) {
      EXPECT_EQ(std::filesystem::file_size(out), 0u);
    }
  }
}

TEST_F(CutFileTest, RefusesRangesOutsideTheBuffer) {
  struct Case {
    int32_t skip, length;
  };
  // Negative values, lengths or skips that push the end past kCutBufferSize, and pairs whose sum
  // would overflow int32_t are all refused.
  const Case cases[] = {
      {-1, 256},
      {0, -1},
      {INT32_MIN, INT32_MIN},
      {0, kCutBufferSize + 1},
      {1, kCutBufferSize},
      {kCutBufferSize, 1},
      {INT32_MAX, 1},
      {1, INT32_MAX},
  };
  // A sentinel byte: a refused range must return before any sector is read into the buffer, and
  // before the output is created.
  cutBuffer[0] = 0x5A;
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.skip << " + " << test.length);
    const std::string out = dir.File("out");
    EXPECT_FALSE(
        CutFile(reader, out.c_str(), 0, 0, 0, 1, 1, test.skip, test.length));
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(cutBuffer[0], 0x5A);
  }
  // The whole buffer is still allowed.
  const std::string whole = dir.File("whole");
  // A skip of 0 with a length of exactly kCutBufferSize reaches the bound without crossing it, so
  // it must still be accepted.
  ASSERT_TRUE(CutFile(reader, whole.c_str(), 0, 0, 0, 1, 1, 0, kCutBufferSize));
  EXPECT_EQ(std::filesystem::file_size(whole),
            static_cast<uintmax_t>(kCutBufferSize));
}

}  // namespace

}  // namespace d88
