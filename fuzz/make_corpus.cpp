// make_corpus DIRECTORY: writes the fuzzers' seed corpus into DIRECTORY.
#include <cstdio>
#include <string>

#include "d88_image_writer.h"
#include "seed_corpus.h"

using namespace d88;  // NOLINT(google-build-using-namespace)

// Writes each seed from d88fuzz::Seeds() as its own file, named after the seed, in the one
// directory given, and returns 1 when the argument count is wrong.
int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: make_corpus DIRECTORY\n");
    return 1;
  }
  for (const auto& [name, bytes] : d88fuzz::Seeds()) {
    const std::string path = std::string(argv[1]) + "/" + name;
    if (!d88image::WriteFile(path, bytes)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      // Stops at the first failed write; seeds already written stay in place.
      return 1;
    }
  }
  return 0;
}
