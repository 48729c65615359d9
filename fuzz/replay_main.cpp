// Runs a fuzz harness without libFuzzer, in any build: over the seed corpus,
// then over each file named on the command line (a crash input kept in
// build/fuzz/artifacts/, say). A broken promise traps, which fails the test
// that runs this.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "d88_image_writer.h"
#include "seed_corpus.h"

using namespace d88;  // NOLINT(google-build-using-namespace)

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char* argv[]) {
  LLVMFuzzerInitialize(&argc, &argv);
  int runs = 0;
  for (const d88fuzz::Seed& seed : d88fuzz::Seeds()) {
    LLVMFuzzerTestOneInput(seed.second.data(), seed.second.size());
    ++runs;
  }
  for (int i = 1; i < argc; ++i) {
    const std::vector<uint8_t> input = d88image::ReadFile(argv[i]);
    LLVMFuzzerTestOneInput(input.data(), input.size());
    ++runs;
  }
  std::fprintf(stderr, "replayed %d inputs\n", runs);
  return 0;
}
