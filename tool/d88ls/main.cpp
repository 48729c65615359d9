// d88ls [--json] IMAGE: lists the disk images in a D88 file and the sector
// IDs of their tracks.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "d88_reader.h"
#include "image_listing.h"

namespace {

constexpr char kHelp[] =
    "Usage: d88ls IMAGE\n"
    "Lists the disk images in the D88 file IMAGE: each image's name, media\n"
    "type and disk size, and the sector IDs of every track that holds any.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "  --         end of options: the next argument is IMAGE even if it\n"
    "             starts with '-'\n";

}  // namespace

int main(int argc, char* argv[]) {
  const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "d88ls";
  const char* path = nullptr;
  int paths = 0;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (options && std::strcmp(arg, "--") == 0) {
      options = false;
    } else if (options && std::strcmp(arg, "--help") == 0) {
      std::fputs(kHelp, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    } else if (options && std::strcmp(arg, "--version") == 0) {
      std::printf("d88ls %s\n", D88CUT_VERSION);
      return std::fflush(stdout) == 0 ? 0 : 1;
    } else if (options && arg[0] == '-' && arg[1] != '\0') {
      std::fprintf(stderr, "d88ls: unknown option %s (see d88ls --help)\n",
                   arg);
      return 1;
    } else {
      path = arg;
      ++paths;
    }
  }
  if (paths != 1) {
    std::fprintf(stderr, "Usage: %s IMAGE\n", program);
    return 1;
  }
  static D88Reader reader;
  errno = 0;
  if (!reader.Open(path)) {
    std::fprintf(stderr, "d88ls: cannot open %s: %s\n", path,
                 errno != 0 ? std::strerror(errno) : "unknown error");
    return 1;
  }
  ListImages(reader, path, stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
