// Runs d88ls's whole work in-process on an untrusted file, as the page does
// on any file a user drops: gathers the facts, prints the text and the JSON,
// and dumps a track. Traps when the text holds a byte a terminal could take
// for a control (names and all come out escaped), when the JSON does not
// parse, when a cut's count is not what ReadSectors reads, or when a dump's
// rows do not hold its bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cut_table.h"
#include "d88reader/d88_reader.h"
#include "dump_words.h"
#include "fuzz_support.h"
#include "json_listing.h"
#include "listing_facts.h"
#include "text_listing.h"
#include "track_dump.h"
#include "words.h"

using namespace d88;  // NOLINT(google-build-using-namespace)

using d88fuzz::Check;

namespace {

D88Reader reader;

std::string TextOf(const ListingFacts& facts) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) std::abort();
  PrintText(Words::English(), facts, "input.d88", file);
  std::string text;
  std::rewind(file);
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
    text += static_cast<char>(c);
  }
  std::fclose(file);
  return text;
}

}  // namespace

// Nothing to set up: the input is read where it is, in memory. (The
// replay driver calls this in every harness.)
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  d88fuzz::Parameters parameters(data, size);
  Check(reader.OpenMemory(data, size));
  const ListingFacts facts = GatherFacts(reader);

  for (const char byte : TextOf(facts)) {
    const auto value = static_cast<unsigned char>(byte);
    Check(value == '\n' || (value >= 0x20 && value < 0x7F));
  }
  Check(nlohmann::json::accept(ToJson(facts, Words::English())));

  // The counts are those of the read d88cut makes.
  Check(facts.cuts.size() == std::size(kCutTable));
  reader.SelectImage(kCutImage);
  reader.SetSectorRange(kCutFirstSector, kCutLastSector);
  for (size_t i = 0; i < facts.cuts.size(); ++i) {
    const CutEntry& cut = kCutTable[i];
    std::vector<uint8_t> buffer(static_cast<size_t>(cut.length));
    const int32_t read = reader.ReadSectors(cut.track, cut.c, cut.h, cut.r,
                                            cut.n, buffer.data(), cut.length);
    Check(read == facts.cuts[i].sectors * (128 << cut.n));
    Check(facts.cuts[i].stopped == (read < cut.length));
    Check(facts.cuts[i].written == (read > 0));
  }

  const TrackDump dump = DumpTrack(reader, parameters.InRange<int32_t>(0, 1),
                                   parameters.InRange<int32_t>(0, kTrackCount));
  Check(dump.data.size() ==
        (dump.problem == DumpProblem::kNone ? dump.track.records.size() : 0));
  size_t rows = 0;
  for (const std::vector<uint8_t>& bytes : dump.data) {
    rows += (bytes.size() + 15) / 16;
  }
  size_t lines = 0;
  for (const std::string& line : DumpLines(Words::English(), dump)) {
    lines += line.size() > 10 && line[8] == ' ' && line.back() == '|' ? 1 : 0;
  }
  Check(lines == rows || dump.track.unformatted);
  reader.Open(nullptr);
  return 0;
}
