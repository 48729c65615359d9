#include "image_input.h"

#include <cerrno>
#include <utility>

#ifdef D88_READS_ARCHIVES
#include "archive_reader.h"
#endif
#include "entry_name.h"
#include "file_kind_words.h"
#include "read_file.h"
#include "text_format.h"
#include "translator.h"

namespace d88 {

namespace {

// An image file may be as long as it is; the reader decides what of it is
// an image.
constexpr int64_t kAnyLength = INT64_MAX - 1;

#ifdef D88_READS_ARCHIVES
// "x.zip:a.d88, x.zip:b.d88".
std::string JoinNames(const std::string& file,
                      const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) {
    if (!joined.empty()) joined += ", ";
    joined += file;
    joined += ':';
    joined += name;
  }
  return joined;
}

// How an entry answers to the name the user gave.
enum class Match {
  kNone,
  // By a form of it: as d88ls shows it (in a UTF-8 terminal or another
  // one, or on the page), or by its place, "#N".
  kShown,
  // By its name as the archive stores it.
  kRaw,
};

// An entry the user named, as it was found.
struct NamedEntry {
  bool seen = false;
  bool tooLarge = false;
  bool encrypted = false;
  FileKindFacts kind;
  std::vector<uint8_t> data;  // when it is a D88 image
  std::string shown;
};

// Keeps in `named` the first entry met, unless a later one of the same
// name is a D88 image and the first is not.
void Remember(NamedEntry& named, const ArchiveEntry& entry, bool tooLarge) {
  const FileKindFacts kind =
      tooLarge || entry.encrypted
          ? FileKindFacts()
          : RecogniseBytes(entry.data.data(), entry.data.size());
  if (named.seen &&
      (named.kind.kind == FileKind::kD88 || kind.kind != FileKind::kD88)) {
    return;
  }
  named.seen = true;
  named.tooLarge = tooLarge;
  named.encrypted = entry.encrypted;
  named.kind = kind;
  named.data =
      kind.kind == FileKind::kD88 ? entry.data : std::vector<uint8_t>();
  named.shown = ShownEntryName(entry.name);
}

bool UnpackArchive(const Words& words, ImageInput& input,
                   std::string& message) {
  const std::string& wanted = input.entry;
  const uint32_t wantedPlace = EntryPlaceOf(wanted);
  // The D88 images inside, by their shown names; the one taken when none
  // is named, and its name.
  std::vector<std::string> images;
  std::vector<uint8_t> chosen;
  std::string chosenName;
  // The entry named: the first whose stored name is the one given, which
  // wins over any other; else the first named by a form of its name, of
  // which there must be one alone (`shownPlaces`), else the name is
  // ambiguous.
  NamedEntry raw;
  NamedEntry shown;
  std::vector<std::string> shownPlaces;
  std::string error;
  const auto matchOf = [&](const ArchiveEntry& entry) {
    if (wanted.empty()) return Match::kNone;
    // A nameless entry's "#N" is no stored name.
    if (!entry.nameless && entry.name == wanted) return Match::kRaw;
    if (wantedPlace != 0 && entry.place == wantedPlace) return Match::kShown;
    if (!entry.nameless && (ShownEntryName(entry.name) == wanted ||
                            EntryNameText(entry.name, true) == wanted ||
                            EntryNameText(entry.name, false) == wanted)) {
      return Match::kShown;
    }
    return Match::kNone;
  };
  const bool read = ReadArchiveMemory(
      input.bytes.data(), input.bytes.size(), input.file.c_str(),
      [&](const ArchiveEntry& entry, bool tooLarge) {
        const Match match = matchOf(entry);
        if (match == Match::kRaw) {
          Remember(raw, entry, tooLarge);
        } else if (match == Match::kShown) {
          shownPlaces.push_back(EntryPlaceName(entry.place));
          if (shownPlaces.size() == 1) Remember(shown, entry, tooLarge);
        }
        if (tooLarge || entry.encrypted) return;
        // As d88ls lists them: what has a D88 header. An archive also
        // holds read-me files and pictures.
        if (!PlausibleD88Header(entry.data.data(), entry.data.size(),
                                entry.data.size())) {
          return;
        }
        images.push_back(ShownEntryName(entry.name));
        if (wanted.empty() && images.size() == 1) {
          chosen = entry.data;
          chosenName = images.back();
        }
      },
      error,
      // Only the entries named, whatever they hold, and what may be an
      // image (the test above, on the head) are unpacked.
      [&](const ArchiveEntry& entry, uint64_t largest) {
        return matchOf(entry) != Match::kNone ||
               PlausibleD88Header(entry.data.data(), entry.data.size(),
                                  largest);
      });
  input.archiveImages = static_cast<int32_t>(images.size());
  const char* file = input.file.c_str();
  if (!read) {
    message =
        Format(words.Tr("cannot read the archive %s: %s"), file, error.c_str());
    return false;
  }
  if (!wanted.empty()) {
    const std::string name = input.file + ":" + ShownEntryName(wanted);
    if (!raw.seen && shownPlaces.size() > 1) {
      // TRANSLATORS: the archive's name, the entry's name as the user gave
      // it, and the entries it names, each as ARCHIVE:#N.
      message = Format(words.Tr("%s: %s names several entries; name one by "
                                "its place in the archive, one of %s"),
                       file, ShownEntryName(wanted).c_str(),
                       JoinNames(input.file, shownPlaces).c_str());
      return false;
    }
    const NamedEntry& named = raw.seen ? raw : shown;
    if (!named.seen) {
      message =
          images.empty()
              ? Format(words.Tr("%s holds no entry %s, and no D88 disk image"),
                       file, ShownEntryName(wanted).c_str())
              : Format(words.Tr("%s holds no entry %s; its D88 disk images "
                                "are %s"),
                       file, ShownEntryName(wanted).c_str(),
                       JoinNames(input.file, images).c_str());
      return false;
    }
    if (named.tooLarge) {
      message = Format(words.Tr("%s: too large for a disk image; not read"),
                       name.c_str());
      return false;
    }
    if (named.encrypted) {
      message = Format(words.Tr("%s: encrypted; not read"), name.c_str());
      return false;
    }
    // Named, an entry is taken as a file given alone would be: a damaged
    // image is still read, unless it looks like another kind of file.
    if (named.kind.kind != FileKind::kD88) {
      message = NotD88Text(words, name, named.kind);
      return false;
    }
    chosen = named.data;
    chosenName = named.shown;
  } else if (images.size() != 1) {
    message =
        images.empty()
            ? Format(words.Tr("%s: the archive holds no D88 disk image"), file)
            : Format(words.Tr("%s holds several D88 disk images: name one "
                              "as d88ls lists it, one of %s"),
                     file, JoinNames(input.file, images).c_str());
    return false;
  }
  input.bytes = std::move(chosen);
  input.shown = input.file + ":" + chosenName;
  input.inArchive = true;
  return true;
}
#endif

}  // namespace

bool ReadsArchives() {
#ifdef D88_READS_ARCHIVES
  return true;
#else
  return false;
#endif
}

bool ReadImageFile(const Words& words, const char* argument, ImageInput& input,
                   std::string& message) {
  input = ImageInput();
  int64_t size = 0;
  const std::string whole = argument;
  int error =
      ReadRegularFile(argument, kAnyLength, input.bytes, size, &input.identity);
  input.file = whole;
  // ARCHIVE:ENTRY, when the whole is no file: the first ':' before which
  // the start is a file. (An archive's own path may hold a ':', as a
  // Windows drive's does.) A start that is missing or a folder is no
  // archive: the argument's own error is said, so that "backup:2024/x.d88"
  // with a folder "backup" is said to be missing, not "backup" to be a
  // folder. A start that is there but cannot be read (no permission, a
  // pipe) is what the user meant: its own error is said.
  if (error == ENOENT || error == ENOTDIR) {
    for (size_t colon = whole.find(':'); colon != std::string::npos;
         colon = whole.find(':', colon + 1)) {
      if (colon == 0 || colon + 1 == whole.size()) continue;
      const std::string start = whole.substr(0, colon);
      const int startError = ReadRegularFile(
          start.c_str(), kAnyLength, input.bytes, size, &input.identity);
      if (startError == ENOENT || startError == ENOTDIR ||
          startError == EISDIR) {
        continue;
      }
      error = startError;
      input.file = start;
      if (error == 0) input.entry = whole.substr(colon + 1);
      break;
    }
  }
  if (error != 0) {
    message = Format(words.Tr("cannot open %s: %s"), input.file.c_str(),
                     OpenFailureText(words, error));
    return false;
  }
  input.kind = RecogniseBytes(input.bytes.data(), input.bytes.size());
  input.shown = input.file;
  return true;
}

bool UnpackImage(const Words& words, ImageInput& input, std::string& message) {
  const char* file = input.file.c_str();
  if (!input.entry.empty() && !IsArchive(input.kind.kind)) {
    message = Format(words.Tr("%s is no archive: it holds no entry %s"), file,
                     EntryNameText(input.entry, OutputIsUtf8()).c_str());
    return false;
  }
  if (input.kind.kind == FileKind::kD88) {
    return true;
  }
  if (!IsArchive(input.kind.kind)) {
    message = NotD88Text(words, input.file, input.kind);
    return false;
  }
#ifdef D88_READS_ARCHIVES
  return UnpackArchive(words, input, message);
#else
  message = Format(words.Tr("%s: %s; this build reads no archives: unpack "
                            "the D88 image from it first"),
                   file, KindText(words, input.kind).c_str());
  return false;
#endif
}

}  // namespace d88
