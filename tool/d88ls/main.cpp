// d88ls [--json] IMAGE: lists the disk images in a D88 file, the sector IDs
// of their tracks and what looks damaged, and tells what d88cut does with
// the first image. d88ls --dump TRACK [--image N] IMAGE shows one track's
// records and bytes.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "d88reader/d88_reader.h"
#include "dump_words.h"
#include "json_listing.h"
#include "listing_facts.h"
#include "text_format.h"
#include "text_listing.h"
#include "track_dump.h"
#include "translator.h"
#include "words.h"

using namespace d88;  // NOLINT(google-build-using-namespace)

namespace {

constexpr char kUsage[] =
    N_("Usage: %s [--json] IMAGE\n"
       "       %s --dump TRACK [--image N] IMAGE\n");

constexpr char kHelp[] = N_(
    "Lists the disk images in the D88 file IMAGE: each image's name, media\n"
    "type, disk size and write protection, the sector IDs of every track\n"
    "that holds any, and what looks damaged; then, for each file d88cut\n"
    "cuts from the first image, how many sectors it gets, which of them the\n"
    "drive could not read cleanly, and where and why it stops short.\n"
    "\n"
    "  --json         print the same as one JSON document\n"
    "  --dump TRACK   show the records of track index TRACK in stored order:\n"
    "                 each header decoded, and its data in hex and text\n"
    "  --image N      with --dump: the track of image N (default 0)\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n"
    "  --             end of options: the next argument is IMAGE even if it\n"
    "                 starts with '-'\n");

// Reports a failure to write standard output; true when there was none.
// errno keeps the reason from the write that failed, which may be one made
// while printing, long before this flush.
bool Flushed(const Words& words) {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
    return true;
  }
  std::fprintf(stderr, "d88ls: %s\n",
               Format(words.Tr("cannot write the listing: %s"),
                      std::strerror(errno != 0 ? errno : EIO))
                   .c_str());
  return false;
}

// Why `path` cannot be read, in the system's words; a pipe's "Illegal seek"
// and a device's "No such device" are said plainly.
const char* OpenFailure(const Words& words, int error) {
  if (error == ESPIPE) {
    return words.Tr("cannot seek in it (a pipe is not an image file)");
  }
  if (error == ENODEV) {
    return words.Tr("it is a device, not an image file");
  }
  return error != 0 ? std::strerror(error) : words.Tr("unknown error");
}

// "d88ls: " and the message, on standard error; the exit code 1.
int Fail(const std::string& message) {
  std::fprintf(stderr, "d88ls: %s\n", message.c_str());
  return 1;
}

// A whole decimal number from 0 to INT32_MAX.
bool ParseNumber(const char* text, int32_t& value) {
  if (text == nullptr || *text < '0' || *text > '9') {
    return false;
  }
  errno = 0;
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || number > INT32_MAX) {
    return false;
  }
  value = static_cast<int32_t>(number);
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  StartTranslating();
  const Words words = Words::Local();
  const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "d88ls";
  const char* path = nullptr;
  int paths = 0;
  bool json = false;
  bool dump = false;
  int32_t dumpTrack = 0;
  bool imageGiven = false;
  int32_t dumpImage = 0;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (options && std::strcmp(arg, "--") == 0) {
      options = false;
    } else if (options && std::strcmp(arg, "--help") == 0) {
      errno = 0;
      std::fputs(Format(words.Tr(kUsage), "d88ls", "d88ls").c_str(), stdout);
      std::fputs(words.Tr(kHelp), stdout);
      return Flushed(words) ? 0 : 1;
    } else if (options && std::strcmp(arg, "--version") == 0) {
      errno = 0;
      std::printf("d88ls %s\n", D88CUT_VERSION);
      return Flushed(words) ? 0 : 1;
    } else if (options && std::strcmp(arg, "--json") == 0) {
      json = true;
    } else if (options && (std::strcmp(arg, "--dump") == 0 ||
                           std::strcmp(arg, "--image") == 0)) {
      const bool isDump = arg[2] == 'd';
      int32_t& value = isDump ? dumpTrack : dumpImage;
      if (!ParseNumber(i + 1 < argc ? argv[i + 1] : nullptr, value)) {
        return Fail(
            Format(words.Tr("%s needs a number (see d88ls --help)"), arg));
      }
      ++i;
      (isDump ? dump : imageGiven) = true;
    } else if (options && arg[0] == '-' && arg[1] != '\0') {
      return Fail(
          Format(words.Tr("unknown option %s (see d88ls --help)"), arg));
    } else {
      path = arg;
      ++paths;
    }
  }
  if (paths != 1) {
    std::fputs(Format(words.Tr(kUsage), program, program).c_str(), stderr);
    return 1;
  }
  if (dump ? json : imageGiven) {
    return Fail(dump ? words.Tr("--dump shows text only; leave out --json")
                     : words.Tr("--image goes with --dump"));
  }
  static D88Reader reader;
  errno = 0;
  if (!reader.Open(path)) {
    const int error = errno;
    return Fail(Format(words.Tr("cannot open %s: %s"), path,
                       OpenFailure(words, error)));
  }
  errno = 0;
  if (dump) {
    const TrackDump facts = DumpTrack(reader, dumpImage, dumpTrack);
    for (const std::string& line : DumpLines(words, facts)) {
      std::printf("%s\n", line.c_str());
    }
    // An index the file has no answer for is the caller's mistake.
    const bool answered = facts.problem != DumpProblem::kNoSuchImage &&
                          facts.problem != DumpProblem::kOutsideTable;
    return Flushed(words) && answered ? 0 : 1;
  }
  const ListingFacts facts = GatherFacts(reader);
  if (json) {
    std::printf("%s\n", ToJson(facts, Words::English()).c_str());
  } else {
    PrintText(words, facts, path, stdout);
  }
  return Flushed(words) ? 0 : 1;
}
