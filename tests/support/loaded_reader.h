// A test fixture with a reader, a scratch folder, and a way to load an
// image built in memory: written to a new file, opened, image 0 selected.
#ifndef D88CUT_TESTS_SUPPORT_LOADED_READER_H_
#define D88CUT_TESTS_SUPPORT_LOADED_READER_H_

#include <gtest/gtest.h>

#include <string>

#include "d88_image_writer.h"
#include "d88reader/d88_reader.h"
#include "scratch_dir.h"

namespace d88 {

namespace d88test {

class LoadedReaderTest : public testing::Test {
 protected:
  // Opens `image` and selects its first disk image.
  void Load(const d88image::Bytes& image) {
    const std::string path = dir.File("image" + std::to_string(files++));
    ASSERT_TRUE(d88image::WriteFile(path, image));
    ASSERT_TRUE(reader.Open(path.c_str()));
    ASSERT_TRUE(reader.SelectImage(0));
  }

  ScratchDir dir;
  int files = 0;
  D88Reader reader;
};

}  // namespace d88test

}  // namespace d88

#endif  // D88CUT_TESTS_SUPPORT_LOADED_READER_H_
