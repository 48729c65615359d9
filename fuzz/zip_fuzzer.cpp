// Reads the directory of an untrusted zip archive, as the page does with a
// file a user drops. Traps when a file said to be unpackable points outside
// the archive, when one is larger than the limit, or when a stored file's
// two sizes differ: the page slices and unpacks exactly what it is told.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "zip_directory.h"

using namespace d88;  // NOLINT(google-build-using-namespace)

using d88fuzz::Check;

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ZipDirectory directory = ReadZipDirectory(data, size);
  for (const ZipEntry& entry : directory.entries) {
    if (entry.problem != ZipEntryProblem::kNone) continue;
    Check(entry.method != ZipMethod::kOther);
    Check(entry.dataOffset <= size);
    Check(entry.compressedSize <= size - entry.dataOffset);
    Check(entry.size <= kMaxZipEntrySize);
    if (entry.method == ZipMethod::kStored) {
      Check(entry.size == entry.compressedSize);
      // The page checks a stored file's CRC-32 over exactly these bytes.
      static_cast<void>(ZipCrc32(data + entry.dataOffset,
                                 static_cast<size_t>(entry.compressedSize)));
    }
  }
  return 0;
}
