// The fuzzers' seed corpus, built by the image writer: intact images,
// several images back to back, and damaged variants of the kinds found on
// old media. make_corpus writes it to a folder for libFuzzer; the replay
// test runs both harnesses over it in every build.
#ifndef D88CUT_FUZZ_SEED_CORPUS_H_
#define D88CUT_FUZZ_SEED_CORPUS_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace d88 {

namespace d88fuzz {

// A seed's file name and bytes.
using Seed = std::pair<std::string, std::vector<uint8_t>>;

std::vector<Seed> Seeds();

}  // namespace d88fuzz

}  // namespace d88

#endif  // D88CUT_FUZZ_SEED_CORPUS_H_
