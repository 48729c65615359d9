#include "d88put.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cut_table.h"
#include "d88_reader.h"
#include "put_plan.h"
#include "put_words.h"
#include "safe_file.h"
#include "text_format.h"
#include "translator.h"
#include "words.h"

namespace {

constexpr char kUsage[] =
    N_("Usage: %s [--force] [--dry-run] [-o OUT.d88] IMAGE.d88\n");

constexpr char kHelp[] = N_(
    "Puts the files PROG, PROG2 and MUSIC from the current folder (those\n"
    "that are there) back into the first disk image of IMAGE.d88, into the\n"
    "very sectors d88cut cuts them from. Only those sectors' data change.\n"
    "The image is replaced as a whole, through a temporary file beside it,\n"
    "so that it is never left half written.\n"
    "\n"
    "  -o OUT.d88  write the new image to OUT.d88 and leave IMAGE.d88 as it "
    "is\n"
    "  --dry-run   say what would be put, and write nothing\n"
    "  --force     put the files even into a write-protected image\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "  --          end of options: the next argument is IMAGE.d88 even if it\n"
    "              starts with '-'\n");

// One line on standard error; the exit code that goes with it.
int Fail(const std::string& message) {
  std::fprintf(stderr, "d88put: %s\n", message.c_str());
  return 1;
}

// The whole of a file; false with errno set when it cannot be read.
bool ReadWhole(const char* path, std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    return false;
  }
  // Room for the whole file at once, where its size can be told: growing
  // the buffer as it fills would copy a large image over and over.
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    if (size > 0) {
      bytes.reserve(static_cast<size_t>(size));
    }
    std::rewind(file);
  }
  uint8_t chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  errno = failed ? (error != 0 ? error : EIO) : 0;
  return !failed;
}

const char* Reason(int error) {
  return std::strerror(error != 0 ? error : EIO);
}

}  // namespace

int RunD88Put(int argc, char* argv[]) {
  const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "d88put";
  const Words words = Words::Local();
  const char* image = nullptr;
  const char* output = nullptr;
  int paths = 0;
  bool force = false;
  bool dryRun = false;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (options && std::strcmp(arg, "--") == 0) {
      options = false;
    } else if (options && std::strcmp(arg, "--help") == 0) {
      std::fputs(Format(words.Tr(kUsage), "d88put").c_str(), stdout);
      std::fputs(words.Tr(kHelp), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    } else if (options && std::strcmp(arg, "--version") == 0) {
      std::printf("d88put %s\n", D88CUT_VERSION);
      return std::fflush(stdout) == 0 ? 0 : 1;
    } else if (options && std::strcmp(arg, "--force") == 0) {
      force = true;
    } else if (options && std::strcmp(arg, "--dry-run") == 0) {
      dryRun = true;
    } else if (options && std::strcmp(arg, "-o") == 0) {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        return Fail(
            words.Tr("-o needs the name of the file to write (see "
                     "d88put --help)"));
      }
      output = argv[++i];
    } else if (options && arg[0] == '-' && arg[1] != '\0') {
      return Fail(
          Format(words.Tr("unknown option %s (see d88put --help)"), arg));
    } else {
      image = arg;
      ++paths;
    }
  }
  if (paths != 1) {
    std::fputs(Format(words.Tr(kUsage), program).c_str(), stderr);
    return 1;
  }
  const char* target = output != nullptr ? output : image;

  // The edited files: those of the cut table that are here.
  std::vector<PutFile> files;
  for (const CutEntry& cut : kCutTable) {
    PutFile file;
    file.name = cut.name;
    errno = 0;
    if (!ReadWhole(cut.name, file.bytes)) {
      if (errno == ENOENT) {
        continue;
      }
      return Fail(
          Format(words.Tr("cannot read %s: %s"), cut.name, Reason(errno)));
    }
    files.push_back(std::move(file));
  }

  static D88Reader reader;
  errno = 0;
  if (!reader.Open(image)) {
    return Fail(Format(words.Tr("cannot open %s: %s"), image, Reason(errno)));
  }
  std::vector<uint8_t> bytes;
  errno = 0;
  if (!ReadWhole(image, bytes)) {
    reader.Open(nullptr);
    return Fail(Format(words.Tr("cannot read %s: %s"), image, Reason(errno)));
  }
  const PutPlan plan = PlanPut(reader, bytes, files, force);
  if (plan.Refused()) {
    const std::string why = RefusalText(words, plan.problem, image, reader);
    reader.Open(nullptr);
    return Fail(why);
  }
  // Windows replaces no file that is open.
  reader.Open(nullptr);

  if (dryRun) {
    for (const PutSummary& file : plan.files) {
      std::printf("%s\n", Format(words.Tr("would put ... %s"),
                                 DryRunText(words, file).c_str())
                              .c_str());
    }
    std::printf("%s\n",
                Format(words.Tr("dry run: %s is not written"), target).c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  for (const PutSummary& file : plan.files) {
    std::printf("%s\n",
                Format(words.Tr("putting ... %s"), file.name.c_str()).c_str());
  }
  // The announcements come before any error about the write.
  std::fflush(stdout);
  ApplyPut(plan, bytes);
  const SafeWriteResult written =
      ReplaceFileContents(target, bytes.data(), bytes.size());
  if (!written.ok) {
    if (written.step == SafeWriteStep::kSyncFolder) {
      return Fail(Format(words.Tr("%s is written, but whether its new name "
                                  "is on the disk is not known: %s"),
                         target, SafeWriteReason(written)));
    }
    return Fail(Format(words.Tr("cannot write %s: %s"), target,
                       SafeWriteReason(written)));
  }
  return 0;
}
