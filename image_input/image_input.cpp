#include "image_input.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#ifdef D88_READS_ARCHIVES
#include "archive_reader.h"
#include "entry_name.h"
#endif
#include "file_kind_words.h"
#include "read_file.h"
#include "text_format.h"

namespace d88 {

namespace {

// An image file may be as long as it is; the reader decides what of it is
// an image.
constexpr int64_t kAnyLength = INT64_MAX - 1;

// What `data`, a whole file, looks like.
FileKindFacts KindOf(const std::vector<uint8_t>& data) {
  return RecogniseFile(data.data(), std::min(data.size(), kFileKindHeadSize),
                       data.size());
}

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

bool UnpackArchive(const Words& words, ImageInput& input,
                   std::string& message) {
  const std::string& wanted = input.entry;
  // The D88 images inside, by their shown names; the chosen one's bytes.
  std::vector<std::string> images;
  std::vector<uint8_t> chosen;
  std::string chosenName;
  bool found = false;
  // The entry named, when it is there but gives no image.
  bool wantedTooLarge = false;
  bool wantedNotD88 = false;
  FileKindFacts wantedKind;
  std::string error;
  // Whether the entry named `name` is the one the user named: by its name
  // as d88ls shows it (in a UTF-8 terminal or another one, or on the
  // page), or as the archive stores it.
  const auto isNamed = [&](const std::string& name) {
    return !wanted.empty() &&
           (name == wanted || ShownEntryName(name) == wanted ||
            EntryNameText(name, true) == wanted ||
            EntryNameText(name, false) == wanted);
  };
  const bool read = ReadArchiveMemory(
      input.bytes.data(), input.bytes.size(), input.file.c_str(),
      [&](const ArchiveEntry& entry, bool tooLarge) {
        const std::string shown = ShownEntryName(entry.name);
        const bool named = isNamed(entry.name);
        if (tooLarge) {
          wantedTooLarge = wantedTooLarge || (named && !found);
          return;
        }
        // As d88ls lists them: what has a D88 header. An archive also
        // holds read-me files and pictures.
        const bool image = PlausibleD88Header(
            entry.data.data(), entry.data.size(), entry.data.size());
        if (image) images.push_back(shown);
        if (found) return;
        if (named) {
          // Named, an entry is taken as a file given alone would be: a
          // damaged image is still read, unless it looks like another
          // kind of file.
          const FileKindFacts kind = KindOf(entry.data);
          if (kind.kind == FileKind::kD88) {
            chosen = entry.data;
            chosenName = shown;
            found = true;
          } else if (!wantedNotD88) {
            wantedNotD88 = true;
            wantedKind = kind;
          }
          return;
        }
        if (wanted.empty() && image && images.size() == 1) {
          chosen = entry.data;
          chosenName = shown;
        }
      },
      error,
      // Only the entry named, whatever it holds, and what may be an image
      // (the test above, on the head) are unpacked.
      [&](const std::string& name, const uint8_t* head, size_t headSize,
          uint64_t largest) {
        return isNamed(name) || PlausibleD88Header(head, headSize, largest);
      });
  input.archiveImages = static_cast<int32_t>(images.size());
  const char* file = input.file.c_str();
  if (!read) {
    message =
        Format(words.Tr("cannot read the archive %s: %s"), file, error.c_str());
    return false;
  }
  if (!wanted.empty() && !found) {
    const std::string name = input.file + ":" + ShownEntryName(wanted);
    if (wantedTooLarge) {
      message = Format(words.Tr("%s: too large for a disk image; not read"),
                       name.c_str());
    } else if (wantedNotD88) {
      message = NotD88Text(words, name, wantedKind);
    } else if (images.empty()) {
      message = Format(words.Tr("%s holds no entry %s, and no D88 disk image"),
                       file, ShownEntryName(wanted).c_str());
    } else {
      message = Format(words.Tr("%s holds no entry %s; its D88 disk images "
                                "are %s"),
                       file, ShownEntryName(wanted).c_str(),
                       JoinNames(input.file, images).c_str());
    }
    return false;
  }
  if (wanted.empty() && images.size() != 1) {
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
  // the start is a file that can be read. (An archive's own path may hold
  // a ':', as a Windows drive's does.) A start that is a folder or cannot
  // be read is no archive: the argument's own error is said, so that
  // "backup:2024/x.d88" with a folder "backup" is said to be missing, not
  // "backup" to be a folder.
  if (error == ENOENT || error == ENOTDIR) {
    for (size_t colon = whole.find(':'); colon != std::string::npos;
         colon = whole.find(':', colon + 1)) {
      if (colon == 0 || colon + 1 == whole.size()) continue;
      const std::string start = whole.substr(0, colon);
      if (ReadRegularFile(start.c_str(), kAnyLength, input.bytes, size,
                          &input.identity) != 0) {
        continue;
      }
      error = 0;
      input.file = start;
      input.entry = whole.substr(colon + 1);
      break;
    }
  }
  if (error != 0) {
    message = Format(words.Tr("cannot open %s: %s"), input.file.c_str(),
                     OpenFailureText(words, error));
    return false;
  }
  input.kind = KindOf(input.bytes);
  input.shown = input.file;
  return true;
}

bool UnpackImage(const Words& words, ImageInput& input, std::string& message) {
  const char* file = input.file.c_str();
  if (!input.entry.empty() && !IsArchive(input.kind.kind)) {
    message = Format(words.Tr("%s is no archive: it holds no entry %s"), file,
                     input.entry.c_str());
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
