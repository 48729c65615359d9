// A test fixture for d88ls's work in-process: an image built in memory,
// written to a new file and gathered, and the text d88ls prints for it.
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
  // The facts of `file`, written to a new file in the scratch folder.
  ListingFacts Gather(const d88image::Bytes& file) {
    path = dir.File("image" + std::to_string(files++) + ".d88");
    EXPECT_TRUE(d88image::WriteFile(path, file));
    EXPECT_TRUE(reader.Open(path.c_str()));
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
  // The file Gather wrote last.
  std::string path;
  int files = 0;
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
