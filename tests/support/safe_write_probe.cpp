// safe_write_probe SOURCE TARGET: replaces TARGET with SOURCE's bytes
// through ReplaceFileContents, for the tests that make it fail from outside
// (injected faults, a file size limit, a kill). Exits 0 once done; prints
// the step that failed and the reason and exits 1; exits 2 when it cannot
// read SOURCE.
//
// SOURCE is read with stdio, whose calls the fault injection leaves alone,
// so that only the layer's own calls fail.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "safe_file.h"

using namespace d88;  // NOLINT(google-build-using-namespace)

namespace {

const char* StepName(SafeWriteStep step) {
  switch (step) {
    case SafeWriteStep::kDone:
      return "done";
    case SafeWriteStep::kResolve:
      return "resolve";
    case SafeWriteStep::kCreateTemp:
      return "create-temp";
    case SafeWriteStep::kKeepAttributes:
      return "keep-attributes";
    case SafeWriteStep::kWrite:
      return "write";
    case SafeWriteStep::kSync:
      return "sync";
    case SafeWriteStep::kClose:
      return "close";
    case SafeWriteStep::kTargetChanged:
      return "target-changed";
    case SafeWriteStep::kRename:
      return "rename";
    case SafeWriteStep::kSyncFolder:
      return "sync-folder";
  }
  return "?";
}

bool ReadAll(const char* path, std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  uint8_t chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  const bool whole = std::ferror(file) == 0;
  std::fclose(file);
  return whole;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: safe_write_probe SOURCE TARGET\n");
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (!ReadAll(argv[1], bytes)) {
    std::fprintf(stderr, "safe_write_probe: cannot read %s\n", argv[1]);
    return 2;
  }
  const SafeWriteResult result =
      ReplaceFileContents(argv[2], bytes.data(), bytes.size());
  if (!result.ok) {
    std::fprintf(stderr, "safe_write_probe: %s: %s: %s\n", argv[2],
                 StepName(result.step), SafeWriteReason(result));
    return 1;
  }
  return 0;
}
