/*
 * Words d88put says. These are a put's refusal in one sentence, a dry-run line for each file, and
 * three sentences for each target concern, one for refusing, one for a dry run and one after
 * --force. RefusalText works from a PutProblem. For a cut that stops short, it asks ExplainStop
 * where and why through the open reader, then uses the listing's own Words::Stop wording. CutNames
 * draws its names from the cut table, so the no-files refusal follows that table. FolderText
 * serves both the refusal and the dry-run texts.
 */
#include "put_words.h"

#include <cinttypes>

#include "cut_facts.h"
#include "cut_table.h"
#include "text_format.h"

namespace d88 {

namespace {

// "PROG, PROG2 or MUSIC", from the cut table.
std::string CutNames(const Words& words) {
  // Puts ", " between names and the " or " text before the last, e.g. two names give "A or B" and
  // one name gives just "A".
  std::string names;
  const size_t count = std::size(kCutTable);
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) {
      // TRANSLATORS: between the names "PROG, PROG2 or MUSIC": first
      // between any two, then before the last.
      names += i + 1 == count ? words.Tr(" or ") : words.Tr(", ");
    }
    names += kCutTable[i].name;
  }
  return names;
}

// Where and why the file's cut stops, in d88ls's words.
std::string StopText(const Words& words, const PutProblem& problem,
                     D88Reader& reader) {
  // Asks why the run named in the problem stopped, reading through the open image.
  const StopFacts stop = ExplainStop(reader, problem.run);
  // With no image, or an unreadable one, there is no place to name, so the reason stands alone.
  if (stop.reason == FactKind::kNoImage ||
      stop.reason == FactKind::kImageUnreadable) {
    return words.Stop(stop);
  }
  // Otherwise the place comes first, as the track and the sector's ID, then the reason after a
  // colon, e.g. "the cut stops at track 21, C10 H1 R9 N1: ...".
  return Format(words.Tr("the cut stops at track %d, C%d H%d R%d N%d: %s"),
                stop.track, stop.c, stop.h, stop.r, stop.n,
                words.Stop(stop).c_str());
}

// "cannot write disk.d88: the folder games is read-only".
std::string FolderText(const Words& words, const char* target,
                       const std::string& folder) {
  // An empty folder name stands for the current folder.
  if (folder.empty()) {
    return Format(words.Tr("cannot write %s: the current folder is read-only"),
                  target);
  }
  return Format(words.Tr("cannot write %s: the folder %s is read-only"), target,
                folder.c_str());
}

}  // namespace

// The read-only and hard-link sentences point to --force. The folder concern takes FolderText's
// sentence, which does not mention --force.
std::string ConcernRefusalText(const Words& words, TargetConcern concern,
                               const char* target, int64_t others,
                               const std::string& folder) {
  switch (concern) {
    case TargetConcern::kReadOnly:
      return Format(words.Tr("%s is read-only: nothing is put (--force "
                             "replaces it all the same, and it stays "
                             "read-only)"),
                    target);
    case TargetConcern::kOtherNames:
      // The plural follows others, e.g. others 2 gives "2 other names (hard links)".
      return Format(
          words.TrN("%s has %" PRId64 " other name (a hard link), which "
                    "would keep the old image: nothing is put (--force "
                    "replaces it all the same)",
                    "%s has %" PRId64 " other names (hard links), which "
                    "would keep the old image: nothing is put (--force "
                    "replaces it all the same)",
                    others),
          target, others);
    case TargetConcern::kFolderReadOnly:
      return FolderText(words, target, folder);
  }
  // Reached only for a concern value outside the three enumerators.
  return "";
}

std::string ConcernDryRunText(const Words& words, TargetConcern concern,
                              const char* target, int64_t others,
                              const std::string& folder) {
  switch (concern) {
    case TargetConcern::kReadOnly:
      // A dry run refuses nothing, so the sentence says what it would take to replace the file
      // rather than that nothing is put.
      return Format(words.Tr("%s is read-only: only --force replaces it"),
                    target);
    case TargetConcern::kOtherNames:
      return Format(words.TrN("%s has %" PRId64 " other name (a hard link): "
                              "only --force replaces it",
                              "%s has %" PRId64 " other names (hard links): "
                              "only --force replaces it",
                              others),
                    target, others);
    case TargetConcern::kFolderReadOnly:
      return FolderText(words, target, folder);
  }
  return "";
}

std::string ConcernForcedText(const Words& words, TargetConcern concern,
                              const char* target, int64_t others) {
  switch (concern) {
    case TargetConcern::kReadOnly:
      return Format(words.Tr("%s was read-only: it is replaced all the same, "
                             "and stays read-only"),
                    target);
    case TargetConcern::kOtherNames:
      // The plural changes the pronoun as well: "it still holds" against "they still hold".
      return Format(words.TrN("%s had %" PRId64 " other name (a hard link): "
                              "it still holds the old image",
                              "%s had %" PRId64 " other names (hard links): "
                              "they still hold the old image",
                              others),
                    target, others);
    case TargetConcern::kFolderReadOnly:
      // A read-only folder has no forced sentence.
      return "";
  }
  return "";
}

std::string RefusalText(const Words& words, const PutProblem& problem,
                        const char* image, D88Reader& reader) {
  // A C string of problem.file, valid while problem lives, used by the cases below.
  const char* file = problem.file.c_str();
  switch (problem.refusal) {
    case PutRefusal::kNone:
      return "";
    case PutRefusal::kNoFiles:
      // Names what d88put looks for, from the cut table.
      return Format(words.Tr("no %s in this folder: nothing to put"),
                    CutNames(words).c_str());
    case PutRefusal::kNoImage:
      return Format(words.Tr("%s holds no complete disk image"), image);
    case PutRefusal::kImageUnreadable:
      return Format(words.Tr("the first disk image of %s cannot be read"),
                    image);
    case PutRefusal::kWriteProtected:
      // Names the header byte and value that mark the image write-protected, and --force as the
      // way past it.
      return Format(words.Tr("%s is write-protected (header byte 0x1A is "
                             "0x10); --force puts the files all the same"),
                    image);
    case PutRefusal::kWrongSize:
      // size is the file's own size and length the bytes the cut makes for it. The plural follows
      // size.
      return Format(words.TrN("%s is %" PRId64 " byte, but d88cut cuts "
                              "%" PRId64 " bytes for it",
                              "%s is %" PRId64 " bytes, but d88cut cuts "
                              "%" PRId64 " bytes for it",
                              problem.size),
                    file, problem.size, problem.length);
    case PutRefusal::kNoSector:
      return Format(words.Tr("the image has no sector for %s (%s)"), file,
                    StopText(words, problem, reader).c_str());
    case PutRefusal::kBytesWithoutSector:
      // fileOffset is where the nonzero bytes without a sector begin, and covered is how many
      // bytes go back. The stop text says why the sectors end there.
      return Format(
          words.Tr("%s holds bytes other than zero from offset %" PRId64
                   ", where the image has no sector for them: only the "
                   "first %" PRId64 " bytes go back (%s)"),
          file, problem.fileOffset, problem.covered,
          StopText(words, problem, reader).c_str());
    case PutRefusal::kChangesHeader:
      // A negative track puts the changed byte in the image's header. Otherwise cutWalk picks
      // between a record header the cuts follow and one only a track walk reads.
      if (problem.track < 0) {
        return Format(words.Tr("putting %s would change the image's header, "
                               "at byte %" PRId64 " of %s"),
                      file, problem.imageOffset, image);
      }
      if (problem.cutWalk) {
        return Format(words.Tr("putting %s would change a record header of "
                               "track %d, at byte %" PRId64
                               " of %s, which the cuts follow to find their "
                               "sectors"),
                      file, problem.track, problem.imageOffset, image);
      }
      return Format(words.Tr("putting %s would change a record header of "
                             "track %d, at byte %" PRId64
                             " of %s, which a walk through that track's "
                             "records reads"),
                    file, problem.track, problem.imageOffset, image);
    case PutRefusal::kOutsideImage:
      return Format(words.Tr("putting %s would change bytes outside the "
                             "first disk image, at byte %" PRId64 " of %s"),
                    file, problem.imageOffset, image);
    case PutRefusal::kFilesDisagree:
      // When both names are the same, one file puts two values into the byte, and the sentence
      // names it once.
      if (problem.file == problem.otherFile) {
        return Format(words.Tr("%s puts two different values into byte "
                               "%" PRId64 " of %s"),
                      file, problem.imageOffset, image);
      }
      return Format(words.Tr("%s and %s put different values into byte "
                             "%" PRId64 " of %s, a sector both cuts read"),
                    file, problem.otherFile.c_str(), problem.imageOffset,
                    image);
  }
  // Reached only for a refusal value outside the listed cases.
  return "";
}

std::string DryRunText(const Words& words, const PutSummary& file) {
  // Whole sectors first, then any partial bytes of the next, e.g. 96 sectors and 12 bytes give "96
  // sectors and 12 bytes of the next".
  std::string sectors =
      Format(words.TrN("%d sector", "%d sectors", file.sectors), file.sectors);
  if (file.partialBytes > 0) {
    sectors =
        Format(words.TrN("%s and %d byte of the next",
                         "%s and %d bytes of the next", file.partialBytes),
               sectors.c_str(), file.partialBytes);
  }
  // changed counts the bytes the put alters. Zero means the image would stay as it is, so no byte
  // count is said.
  if (file.changed == 0) {
    return Format(words.Tr("%s: %s, as they are (nothing changes)"),
                  file.name.c_str(), sectors.c_str());
  }
  // The plural follows changed, e.g. 12 gives "12 bytes change".
  return Format(words.TrN("%s: %s, %" PRId64 " byte changes",
                          "%s: %s, %" PRId64 " bytes change", file.changed),
                file.name.c_str(), sectors.c_str(), file.changed);
}

}  // namespace d88
