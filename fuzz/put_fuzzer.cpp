// The round trip of cutting and putting back, on untrusted images: for any
// input, putting back the files d88cut cuts must give the input back, byte
// for byte; and wherever a put of new content is not refused, cutting again
// must give that content, and no track's listing walk may read other
// record headers than before.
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

// The record headers each track's listing walk reads, for the first image
// of the bytes open in `reader`, in track order, each walk ended by a
// marker. Only headers within the first `limit` records of a walk are kept:
// a hostile chain may hold millions.
std::vector<uint8_t> Walks(int32_t limit) {
  std::vector<uint8_t> walks;
  if (!reader.SelectImage(kCutImage)) {
    return walks;
  }
  for (int32_t track = 0; track < reader.TableEntries(); ++track) {
    D88TrackWalk walk;
    D88RecordHeader header;
    if (reader.StartTrackWalk(track, walk)) {
      for (int32_t k = 0; k < limit && reader.NextRecord(walk, header); ++k) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&header.offset);
        walks.insert(walks.end(), bytes, bytes + sizeof header.offset);
        walks.insert(walks.end(), {header.c, header.h, header.r, header.n});
        walks.push_back(static_cast<uint8_t>(header.sectorCount));
        walks.push_back(static_cast<uint8_t>(header.sectorCount >> 8));
        walks.push_back(static_cast<uint8_t>(header.dataSize));
        walks.push_back(static_cast<uint8_t>(header.dataSize >> 8));
      }
    }
    walks.push_back(0xFF);
  }
  return walks;
}

// Most records compared per walk.
constexpr int32_t kWalkLimit = 4096;

}  // namespace

// Nothing to set up: the input is read from memory.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> input(data, data + size);
  Check(reader.OpenMemory(input.data(), input.size()));
  const std::vector<PutFile> cut = Cut();
  if (cut.empty()) {
    reader.Open(nullptr);
    return 0;
  }
  const std::vector<uint8_t> walksBefore = Walks(kWalkLimit);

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
  Check(reader.OpenMemory(result.data(), result.size()));
  const std::vector<PutFile> again = Cut();
  // Every track's walk reads the same headers as before.
  Check(Walks(kWalkLimit) == walksBefore);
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
