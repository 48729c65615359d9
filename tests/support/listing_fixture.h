// A test fixture for d88ls's work in-process: an image built in memory,
// read where it is and gathered, and the text d88ls prints for it.
#ifndef D88CUT_TESTS_SUPPORT_LISTING_FIXTURE_H_
#define D88CUT_TESTS_SUPPORT_LISTING_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "d88_image_writer.h"
#include "d88reader/d88_reader.h"
#include "listing_facts.h"
#include "scratch_dir.h"
#include "text_listing.h"
#include "words.h"

namespace d88 {

namespace d88test {

class ListingTest : public testing::Test {
 protected:
  // The facts of `file`, which the reader reads in memory until the next
  // Gather.
  ListingFacts Gather(const d88image::Bytes& file) {
    held = file;
    EXPECT_TRUE(reader.OpenMemory(held.data(), held.size()));
    return GatherFacts(reader);
  }

  // The text d88ls prints for `facts`, in English.
  std::string Text(const ListingFacts& facts) {
    const std::string out = dir.File("listing.txt");
    std::FILE* file = std::fopen(out.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    PrintText(Words::English(), facts, "image.d88", file);
    std::fclose(file);
    const d88image::Bytes bytes = d88image::ReadFile(out);
    return std::string(bytes.begin(), bytes.end());
  }

  ScratchDir dir;
  // A file a test writes itself, to change it under the reader.
  std::string path;
  // The bytes Gather's reader reads.
  d88image::Bytes held;
  D88Reader reader;
};

// The note kinds of each listed track of `image`.
inline std::map<int32_t, std::vector<std::string>> NoteKinds(
    const ImageFacts& image) {
  std::map<int32_t, std::vector<std::string>> kinds;
  for (const TrackFacts& track : image.tracks) {
    for (const TrackNote& note : track.notes) {
      kinds[track.track].push_back(NoteWord(note.kind));
    }
  }
  return kinds;
}

}  // namespace d88test

}  // namespace d88

#endif  // D88CUT_TESTS_SUPPORT_LISTING_FIXTURE_H_
