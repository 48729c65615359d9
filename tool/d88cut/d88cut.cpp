#include "d88cut.h"

#include <cstdio>

#include "cut_file.h"
#include "output_target.h"

namespace d88 {

D88Reader reader;

int RunD88Cut(int argc, char* argv[]) {
  if (argc != 2) {
    // A process may be started with no argv[0] at all.
    const char* name = (argc > 0 && argv[0] != nullptr) ? argv[0] : "d88cut";
    std::fprintf(stderr, "Usage: %s [d88file]\n", name);
    return 1;
  }
  if (!reader.Open(argv[1])) {
    std::fprintf(stderr, "%s", kOpenFailedMessage);
    return 1;
  }
  // A file size limit is a write that fails like any other: the old file
  // stays and the program says so.
  IgnoreFileSizeSignal();
  // Cuts that find nothing to read are not errors; output files that cannot
  // be written are.
  return RunCutStep(reader) ? 0 : 1;
}

}  // namespace d88
