// The round trip of cutting and putting back, on untrusted images: for any
// input, putting back the files d88cut cuts must give the input back, byte
// for byte; and wherever a put of new content is not refused, cutting again
// must give that content.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cut_table.h"
#include "d88reader/d88_reader.h"
#include "fuzz_support.h"
#include "put_plan.h"

using namespace d88;  // NOLINT(google-build-using-namespace)

using d88fuzz::Check;

namespace {

D88Reader reader;

// What d88cut writes for the file open in `reader`: files of the cut's
// length, zeros where the run did not reach, for runs that read anything.
std::vector<PutFile> Cut() {
  reader.SelectImage(kCutImage);
  reader.SetSectorRange(kCutFirstSector, kCutLastSector);
  std::vector<PutFile> files;
  for (const CutEntry& entry : kCutTable) {
    PutFile file{entry.name,
                 std::vector<uint8_t>(static_cast<size_t>(entry.length), 0)};
    if (reader.ReadSectors(entry.track, entry.c, entry.h, entry.r, entry.n,
                           file.bytes.data(), entry.length) > 0) {
      files.push_back(file);
    }
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  d88fuzz::RemoveAtExit(d88fuzz::InputPath());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  d88fuzz::WriteInput(data, size);
  const std::vector<uint8_t> input(data, data + size);
  Check(reader.Open(d88fuzz::InputPath().c_str()));
  const std::vector<PutFile> cut = Cut();
  if (cut.empty()) {
    reader.Open(nullptr);
    return 0;
  }

  // Unchanged files go back as they were.
  const PutPlan same = PlanPut(reader, input, cut, true);
  Check(!same.Refused());
  std::vector<uint8_t> result = input;
  ApplyPut(same, result);
  Check(result == input);

  // New content, wherever the bytes have sectors: the file's bytes up to
  // where its run stops, in a pattern taken from the input.
  d88fuzz::Parameters parameters(data, size);
  const uint32_t seed = parameters.Any<uint32_t>();
  std::vector<PutFile> edited = cut;
  for (size_t i = 0; i < edited.size(); ++i) {
    std::vector<uint8_t>& bytes = edited[i].bytes;
    for (size_t k = 0; k < bytes.size(); ++k) {
      if (bytes[k] != 0 || k % 7 == i) {
        bytes[k] = static_cast<uint8_t>(seed >> (k % 4 * 8)) ^
                   static_cast<uint8_t>(k * 31 + i);
      }
    }
  }
  const PutPlan plan = PlanPut(reader, input, edited, true);
  reader.Open(nullptr);
  if (plan.Refused()) {
    return 0;
  }
  result = input;
  ApplyPut(plan, result);
  Check(result.size() == input.size());
  d88fuzz::WriteInput(result.data(), result.size());
  Check(reader.Open(d88fuzz::InputPath().c_str()));
  const std::vector<PutFile> again = Cut();
  reader.Open(nullptr);
  // Each edited file comes back where its run reaches, zeros after.
  for (const PutFile& file : edited) {
    const PutFile* back = nullptr;
    for (const PutFile& candidate : again) {
      if (candidate.name == file.name) back = &candidate;
    }
    Check(back != nullptr);
    for (const PutSummary& summary : plan.files) {
      if (summary.name != file.name) continue;
      const size_t covered = static_cast<size_t>(summary.sectors) * 256 +
                             static_cast<size_t>(summary.partialBytes);
      for (size_t k = 0; k < file.bytes.size(); ++k) {
        Check(back->bytes[k] == (k < covered ? file.bytes[k] : 0));
      }
    }
  }
  return 0;
}
