// d88ls [--json] IMAGE...: lists the disk images in D88 files (and in the
// archives that hold them), the sector IDs of their tracks and what looks
// damaged, and tells what d88cut does with each file's first image. d88ls
// --dump TRACK [--image N] IMAGE shows one track's records and bytes.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef D88LS_ARCHIVES
#include "archive_reader.h"
#endif

#include "d88reader/d88_reader.h"
#include "dump_words.h"
#include "file_kind.h"
#include "file_kind_words.h"
#include "json_listing.h"
#include "listing_facts.h"
#include "output_reader.h"
#include "text_format.h"
#include "text_listing.h"
#include "track_dump.h"
#include "translator.h"
#include "words.h"

using namespace d88;  // NOLINT(google-build-using-namespace)

namespace {

constexpr char kUsage[] =
    N_("Usage: %s [--json] IMAGE...\n"
       "       %s --dump TRACK [--image N] IMAGE\n");

constexpr char kHelp[] = N_(
    "Lists the disk images in each D88 file IMAGE: each image's name, media\n"
    "type, disk size and write protection, the sector IDs of every track\n"
    "that holds any, and what looks damaged; then, for each file d88cut\n"
    "cuts from the first image, how many sectors it gets, which of them the\n"
    "drive could not read cleanly, and where and why it stops short.\n"
    "An IMAGE may be a zip, LHA, 7z or gzip file: each D88 image inside is\n"
    "listed as ARCHIVE:ENTRY. With several, each is listed under its name.\n"
    "\n"
    "  --json         print the same as one JSON document (one a line, with\n"
    "                 its \"path\", for several files)\n"
    "  --dump TRACK   show the records of track index TRACK of one IMAGE:\n"
    "                 each header in stored order, and its data in hex and "
    "text\n"
    "  --image N      with --dump: the track of image N (default 0)\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n"
    "  --             end of options: the next argument is IMAGE even if it\n"
    "                 starts with '-'\n");

// Reports a failure to write standard output; true when there was none.
// errno keeps the reason from the write that failed, which may be one made
// while printing, long before this flush. A reader that closed the pipe
// (`d88ls ... | head -1`) wanted no more: that is no failure to report.
bool Flushed(const Words& words) {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
    return true;
  }
  const int error = errno != 0 ? errno : EIO;
  if (!OutputReaderGone(error)) {
    std::fprintf(
        stderr, "d88ls: %s\n",
        Format(words.Tr("cannot write the listing: %s"), std::strerror(error))
            .c_str());
  }
  return false;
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

// What the file at `path` looks like, from its first bytes and its size.
// The reader has opened it already, so it is a regular file: reading it
// cannot wait.
FileKindFacts KindOfFile(const char* path, int64_t size) {
  uint8_t head[kFileKindHeadSize];
  size_t got = 0;
  if (std::FILE* file = std::fopen(path, "rb")) {
    got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
  }
  return RecogniseFile(head, got, static_cast<uint64_t>(size));
}

// How one run of d88ls lists what it is given.
struct Lister {
  const Words& words;
  bool json = false;
  // Several listings: each under its name, each JSON document with its
  // path, one a line.
  bool many = false;
  bool first = true;

  // Lists the images the reader has open, under `name`.
  void List(D88Reader& reader, const std::string& name) {
    const ListingFacts facts = GatherFacts(reader);
    if (json) {
      std::printf("%s\n",
                  ToJson(facts, Words::English(),
                         many ? std::string_view(name) : std::string_view())
                      .c_str());
      return;
    }
    if (many) {
      std::printf("%s%s:\n", first ? "" : "\n", name.c_str());
    }
    first = false;
    PrintText(words, facts, name.c_str(), stdout);
  }
};

// Says that `name` holds no D88 image; false, as a file not read.
bool NotD88(const Words& words, const std::string& name,
            const FileKindFacts& kind) {
  std::fprintf(stderr, "d88ls: %s\n", NotD88Text(words, name, kind).c_str());
  return false;
}

#ifdef D88LS_ARCHIVES
// Lists each D88 image inside the archive at `path`; false when the
// archive cannot be read or holds none.
bool ListArchive(Lister& lister, const char* path) {
  const Words& words = lister.words;
  static D88Reader reader;
  int images = 0;
  bool ok = true;
  std::string error;
  const bool read = ReadArchive(
      path,
      [&](const ArchiveEntry& entry, bool tooLarge) {
        const std::string name =
            std::string(path) + ":" + ShownEntryName(entry.name);
        if (tooLarge) {
          std::fprintf(stderr, "d88ls: %s\n",
                       Format(words.Tr("%s: too large for a disk image; "
                                       "not read"),
                              name.c_str())
                           .c_str());
          ok = false;
          return;
        }
        // Only what has a D88 header is listed: an archive also holds
        // read-me files and pictures.
        if (!PlausibleD88Header(entry.data.data(), entry.data.size(),
                                entry.data.size())) {
          return;
        }
        reader.OpenMemory(entry.data.data(), entry.data.size());
        ++images;
        lister.List(reader, name);
        reader.OpenMemory(nullptr, 0);
      },
      error,
      // The same test on the head: what cannot be an image is not unpacked.
      // (An encrypted entry, which has no head, is passed over.)
      [](const ArchiveEntry& entry, uint64_t largest) {
        return PlausibleD88Header(entry.data.data(), entry.data.size(),
                                  largest);
      });
  if (!read) {
    std::fprintf(
        stderr, "d88ls: %s\n",
        Format(words.Tr("cannot read the archive %s: %s"), path, error.c_str())
            .c_str());
    return false;
  }
  if (images == 0) {
    std::fprintf(
        stderr, "d88ls: %s\n",
        Format(words.Tr("%s: the archive holds no D88 disk image"), path)
            .c_str());
    return false;
  }
  return ok;
}
#endif

// Lists the file at `path`: its images, or each image in the archive it
// is; false when it could not be read or is no D88 file.
bool ListPath(Lister& lister, const char* path) {
  static D88Reader reader;
  errno = 0;
  if (!reader.Open(path)) {
    const int error = errno;
    Fail(Format(lister.words.Tr("cannot open %s: %s"), path,
                OpenFailureText(lister.words, error)));
    return false;
  }
  const FileKindFacts kind = KindOfFile(path, reader.GetFileSize());
  if (kind.kind == FileKind::kD88) {
    lister.List(reader, path);
    return true;
  }
  if (IsArchive(kind.kind)) {
#ifdef D88LS_ARCHIVES
    return ListArchive(lister, path);
#else
    // Never opened, the archive may well hold an image: said as d88get and
    // d88put say it.
    Fail(Format(lister.words.Tr("%s: %s; this build reads no archives: "
                                "unpack the D88 image from it first"),
                path, KindText(lister.words, kind).c_str()));
    return false;
#endif
  }
  return NotD88(lister.words, path, kind);
}

}  // namespace

int main(int argc, char* argv[]) {
  StartTranslating();
  const Words words = Words::Local();
  const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "d88ls";
  std::vector<const char*> paths;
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
      paths.push_back(arg);
    }
  }
  if (paths.empty() || (dump && paths.size() != 1)) {
    std::fputs(Format(words.Tr(kUsage), program, program).c_str(), stderr);
    return 1;
  }
  if (dump ? json : imageGiven) {
    return Fail(dump ? words.Tr("--dump shows text only; leave out --json")
                     : words.Tr("--image goes with --dump"));
  }
  if (dump) {
    const char* path = paths[0];
    static D88Reader reader;
    errno = 0;
    if (!reader.Open(path)) {
      const int error = errno;
      return Fail(Format(words.Tr("cannot open %s: %s"), path,
                         OpenFailureText(words, error)));
    }
    const FileKindFacts kind = KindOfFile(path, reader.GetFileSize());
    if (kind.kind != FileKind::kD88) {
      NotD88(words, path, kind);
      return 1;
    }
    errno = 0;
    const TrackDump facts = DumpTrack(reader, dumpImage, dumpTrack);
    // An index the file has no answer for is the caller's mistake: said
    // on standard error, as the other mistakes are.
    const bool answered = facts.problem != DumpProblem::kNoSuchImage &&
                          facts.problem != DumpProblem::kOutsideTable;
    for (const std::string& line : DumpLines(words, facts)) {
      if (answered) {
        std::printf("%s\n", line.c_str());
      } else {
        Fail(line);
      }
    }
    return Flushed(words) && answered ? 0 : 1;
  }
  Lister lister{words};
  lister.json = json;
  // An archive may hold several images: each then goes under its name.
  lister.many = paths.size() > 1;
#ifdef D88LS_ARCHIVES
  static D88Reader probe;
  for (const char* path : paths) {
    // A tar archive's magic is in its first 512-byte header.
    uint8_t head[512] = {};
    size_t got = 0;
    // Only a regular file is read: a named pipe would wait for a writer.
    // The reader's open refuses anything else at once.
    if (!probe.Open(path)) {
      continue;
    }
    probe.Open(nullptr);
    if (std::FILE* file = std::fopen(path, "rb")) {
      got = std::fread(head, 1, sizeof head, file);
      std::fclose(file);
    }
    // Magic bytes alone decide here; ListPath checks the header too.
    if (IsArchive(RecogniseFile(head, got, 0).kind)) {
      lister.many = true;
    }
  }
#endif
  bool allRead = true;
  errno = 0;
  for (const char* path : paths) {
    if (!ListPath(lister, path)) {
      allRead = false;
    }
  }
  return Flushed(words) && allRead ? 0 : 1;
}
