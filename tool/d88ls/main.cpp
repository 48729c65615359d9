// d88ls [--json] IMAGE: lists the disk images in a D88 file, the sector IDs
// of their tracks and what looks damaged, and tells what d88cut does with
// the first image.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "d88_reader.h"
#include "json_listing.h"
#include "listing_facts.h"
#include "text_listing.h"

namespace {

constexpr char kHelp[] =
    "Usage: d88ls [--json] IMAGE\n"
    "Lists the disk images in the D88 file IMAGE: each image's name, media\n"
    "type and disk size, the sector IDs of every track that holds any, and\n"
    "what looks damaged; then, for each file d88cut cuts from the first\n"
    "image, how many sectors it gets and where and why it stops short.\n"
    "\n"
    "  --json     print the same as one JSON document\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "  --         end of options: the next argument is IMAGE even if it\n"
    "             starts with '-'\n";

// Reports a failure to write standard output; true when there was none.
// errno keeps the reason from the write that failed, which may be one made
// while printing, long before this flush.
bool Flushed() {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
    return true;
  }
  std::fprintf(stderr, "d88ls: cannot write the listing: %s\n",
               std::strerror(errno != 0 ? errno : EIO));
  return false;
}

// Why `path` cannot be read, in the system's words; a pipe's "Illegal seek"
// is said plainly.
const char* OpenFailure(int error) {
  if (error == ESPIPE) {
    return "cannot seek in it (a pipe is not an image file)";
  }
  return error != 0 ? std::strerror(error) : "unknown error";
}

}  // namespace

int main(int argc, char* argv[]) {
  const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "d88ls";
  const char* path = nullptr;
  int paths = 0;
  bool json = false;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (options && std::strcmp(arg, "--") == 0) {
      options = false;
    } else if (options && std::strcmp(arg, "--help") == 0) {
      errno = 0;
      std::fputs(kHelp, stdout);
      return Flushed() ? 0 : 1;
    } else if (options && std::strcmp(arg, "--version") == 0) {
      errno = 0;
      std::printf("d88ls %s\n", D88CUT_VERSION);
      return Flushed() ? 0 : 1;
    } else if (options && std::strcmp(arg, "--json") == 0) {
      json = true;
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
    std::fprintf(stderr, "Usage: %s [--json] IMAGE\n", program);
    return 1;
  }
  static D88Reader reader;
  errno = 0;
  if (!reader.Open(path)) {
    std::fprintf(stderr, "d88ls: cannot open %s: %s\n", path,
                 OpenFailure(errno));
    return 1;
  }
  const ListingFacts facts = GatherFacts(reader);
  errno = 0;
  if (json) {
    std::printf("%s\n", ToJson(facts).c_str());
  } else {
    PrintText(facts, path, stdout);
  }
  return Flushed() ? 0 : 1;
}
