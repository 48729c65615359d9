#include "d88put.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cut_table.h"
#include "d88reader/d88_reader.h"
#include "file_kind.h"
#include "image_input.h"
#include "output_reader.h"
#include "put_plan.h"
#include "put_words.h"
#include "read_file.h"
#include "safe_file.h"
#include "text_format.h"
#include "translator.h"
#include "words.h"

namespace d88 {

namespace {

constexpr char kUsage[] =
    N_("Usage: %s [--force] [--dry-run] [-o OUT.d88] IMAGE.d88\n");

constexpr char kHelp[] = N_(
    "Puts the files PROG, PROG2 and MUSIC from the current folder (those\n"
    "that are there) back into the first disk image of IMAGE.d88, into the\n"
    "very sectors d88cut cuts them from. Only those sectors' data change.\n"
    "The image is replaced as a whole, through a temporary file beside it,\n"
    "so that it is never left half written.\n"
    "IMAGE.d88 may be a zip, LHA, 7z or gzip file holding a D88 image (with\n"
    "several, name one as ARCHIVE:ENTRY, as d88ls lists it). An archive is\n"
    "never written: the new image goes to OUT.d88 with -o.\n"
    "\n"
    "  -o OUT.d88  write the new image to OUT.d88 and leave IMAGE.d88 as it "
    "is\n"
    "  --dry-run   say what would be put, and write nothing\n"
    "  --force     put the files even into a write-protected image, and\n"
    "              replace an image that is read-only or has other names\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "  --          end of options: the next argument is IMAGE.d88 even if it\n"
    "              starts with '-'\n");

// One line on standard error; the exit code that goes with it.
int Fail(const std::string& message) {
  std::fprintf(stderr, "d88put: %s\n", message.c_str());
  return 1;
}

// Why an edited file cannot be read. A folder, a device or a pipe is
// refused before anything is read from it (ReadRegularFile): reading a
// pipe would wait for a writer, and /dev/zero would fill the memory.
std::string Reason(const Words& words, int error) {
  if (error == ESPIPE || error == ENODEV) {
    return words.Tr("it is not a regular file");
  }
  return std::strerror(error);
}

// What stands against replacing `target`: the file as the user left it
// (read-only for this user, or with other names that a replacement would
// leave on the old bytes) and a folder where no new file can be made.
struct TargetCheck {
  std::vector<TargetConcern> concerns;
  int64_t others = 0;
  std::string folder;
};

TargetCheck CheckTarget(const char* target, bool replacesImage,
                        const FileIdentity& image) {
  TargetCheck check;
  const ReplaceTargetFacts facts = LookAtReplaceTarget(target);
  // A target that cannot even be looked at fails the write, which says why.
  if (facts.error != 0) return check;
  if (facts.folderReadOnly) {
    check.concerns.push_back(TargetConcern::kFolderReadOnly);
    check.folder = facts.folder;
  }
  if (facts.readOnly) check.concerns.push_back(TargetConcern::kReadOnly);
  // The image's names as it was read; another OUT's as it is now.
  const FileIdentity file = replacesImage ? image : IdentityOf(target);
  if (facts.exists && file.known && file.links > 1) {
    check.concerns.push_back(TargetConcern::kOtherNames);
    check.others = static_cast<int64_t>(file.links - 1);
  }
  return check;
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
      return StatusAfterOutput(0);
    } else if (options && std::strcmp(arg, "--version") == 0) {
      std::printf("d88put %s\n", D88CUT_VERSION);
      return StatusAfterOutput(0);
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
#ifdef SIGXFSZ
  // A file-size limit (ulimit -f) then fails the write with EFBIG, which is
  // reported and cleaned up like any other failed write, instead of ending
  // the program and leaving the temporary file behind.
  std::signal(SIGXFSZ, SIG_IGN);
#endif

  // The edited files: those of the cut table that are here. One longer
  // than its cut is refused as being of the wrong size, with its own size.
  std::vector<PutFile> files;
  std::vector<int64_t> sizes;
  for (const CutEntry& cut : kCutTable) {
    PutFile file;
    file.name = cut.name;
    int64_t size = 0;
    const int error =
        ReadRegularFile(cut.name, cut.length, file.bytes, size, nullptr);
    if (error == ENOENT) {
      continue;
    }
    if (error != 0) {
      return Fail(Format(words.Tr("cannot read %s: %s"), cut.name,
                         Reason(words, error).c_str()));
    }
    files.push_back(std::move(file));
    sizes.push_back(size);
  }

  // The image is read once: the plan and the reader it walks with see these
  // bytes and no others, whatever happens to the file meanwhile. Its
  // identity as read tells, before the new file takes its place, whether
  // another program has written to it since.
  ImageInput input;
  std::string message;
  if (!ReadImageFile(words, image, input, message)) {
    return Fail(message);
  }
  // An image inside an archive is read, but the archive is never written:
  // replacing one entry would mean writing the whole archive anew, in a
  // format and with choices (compression, names' encoding, other entries'
  // times) this program does not own. The new image may go to a file of
  // its own with -o. An archive without a D88 image is said to be one.
  const bool unpacked = UnpackImage(words, input, message);
  const bool intoArchive =
      IsArchive(input.kind.kind) &&
      (output == nullptr || SameFileObject(IdentityOf(output), input.identity));
  if (intoArchive && !dryRun && (unpacked || input.archiveImages > 0)) {
    return Fail(Format(words.Tr("%s is an archive: d88put does not write "
                                "into it; unpack the D88 image and put the "
                                "files into that, or write the new image "
                                "elsewhere with -o OUT.d88"),
                       input.file.c_str()));
  }
  if (!unpacked) {
    return Fail(message);
  }
  std::vector<uint8_t>& bytes = input.bytes;
  const FileIdentity& identity = input.identity;
  const char* shown = input.shown.c_str();
  static D88Reader reader;
  // A dry run plans as --force would, to show what would change all the
  // same, and says that the disk is write-protected.
  const PutPlan plan = PlanPut(reader, bytes, files, force || dryRun);
  const bool writeProtected = reader.GetWriteProtect() == kWriteProtected;
  if (plan.Refused()) {
    PutProblem problem = plan.problem;
    for (size_t i = 0; i < files.size(); ++i) {
      if (problem.refusal == PutRefusal::kWrongSize &&
          problem.file == files[i].name) {
        problem.size = sizes[i];
      }
    }
    const std::string text = RefusalText(words, problem, shown, reader);
    reader.Open(nullptr);
    return Fail(text);
  }
  reader.Open(nullptr);

  // The file replaced must still be the image as it was read: a change
  // another program made meanwhile would be lost. With -o the image itself
  // is not replaced, and OUT is written whole whatever it held, unless OUT
  // is the image under another name.
  const bool replacesImage =
      output == nullptr || SameFileObject(IdentityOf(target), identity);
  const TargetCheck check = CheckTarget(target, replacesImage, identity);
  // Only a read-only folder stands even against --force: no new file can
  // be made there.
  const auto overruled = [force](TargetConcern concern) {
    return force && concern != TargetConcern::kFolderReadOnly;
  };

  if (dryRun) {
    for (const PutSummary& file : plan.files) {
      std::printf("%s\n", Format(words.Tr("would put ... %s"),
                                 DryRunText(words, file).c_str())
                              .c_str());
    }
    if (writeProtected && !force) {
      std::printf("%s\n",
                  Format(words.Tr("%s is write-protected (header byte 0x1A "
                                  "is 0x10): only --force puts the files"),
                         shown)
                      .c_str());
    }
    for (const TargetConcern concern : check.concerns) {
      if (overruled(concern)) continue;
      std::printf("%s\n", ConcernDryRunText(words, concern, target,
                                            check.others, check.folder)
                              .c_str());
    }
    if (intoArchive) {
      std::printf("%s\n",
                  Format(words.Tr("%s is an archive: d88put does not write "
                                  "into it, so only -o OUT.d88 puts the "
                                  "files"),
                         input.file.c_str())
                      .c_str());
    }
    std::printf("%s\n",
                Format(words.Tr("dry run: %s is not written"), target).c_str());
    return StatusAfterOutput(0);
  }
  if (plan.ChangesNothing() && replacesImage) {
    // The image holds the files already: rewriting it would change nothing
    // but its inode and time, and cost a write of the whole file.
    std::printf("%s\n", Format(words.Tr("%s already holds these files: "
                                        "nothing is written"),
                               shown)
                            .c_str());
    return StatusAfterOutput(0);
  }
  // Refused before a word about putting: nothing is made or changed.
  for (const TargetConcern concern : check.concerns) {
    if (!overruled(concern)) {
      return Fail(ConcernRefusalText(words, concern, target, check.others,
                                     check.folder));
    }
  }
  for (const PutSummary& file : plan.files) {
    std::printf("%s\n",
                Format(words.Tr("putting ... %s"), file.name.c_str()).c_str());
  }
  // The announcements come before any error about the write. A reader
  // that has gone wanted no more: nothing is written, as where SIGPIPE
  // ends the program at this very flush.
  if (FlushFindsOutputReaderGone()) return 1;
  ApplyPut(plan, bytes);
  // Only --force gets this far with a read-only target (CheckTarget).
  const SafeWriteResult written = ReplaceFileContents(
      target, bytes.data(), bytes.size(), replacesImage ? &identity : nullptr,
      force ? ReadOnlyTarget::kReplace : ReadOnlyTarget::kRefuse);
  if (!written.ok) {
    if (written.step == SafeWriteStep::kTargetChanged) {
      return Fail(Format(words.Tr("%s was changed by another program while "
                                  "the files were being put: nothing is "
                                  "put, and that program's change is kept"),
                         target));
    }
    if (written.step == SafeWriteStep::kSyncFolder) {
      return Fail(Format(words.Tr("%s is written, but whether its new name "
                                  "is on the disk is not known: %s"),
                         target, SafeWriteReason(written)));
    }
    return Fail(Format(words.Tr("cannot write %s: %s"), target,
                       SafeWriteReason(written)));
  }
  // What --force made of the file the user had protected.
  for (const TargetConcern concern : check.concerns) {
    const std::string text =
        ConcernForcedText(words, concern, target, check.others);
    if (!text.empty()) std::printf("%s\n", text.c_str());
  }
  return StatusAfterOutput(0);
}

}  // namespace d88
