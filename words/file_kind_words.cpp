/*
 * Turns the kind of a file that holds no D88 image into a clause in the user's language.
 * NotD88Text wraps that clause, with the file's name, into the one sentence that says no disk
 * image is there. KindText does the per-kind work and NotD88Text only builds on it.
 */
#include "file_kind_words.h"

#include "text_format.h"

namespace d88 {

std::string KindText(const Words& words, const FileKindFacts& kind) {
  switch (kind.kind) {
    case FileKind::kRawSectors:
      // Only the raw-sector case names a media: kind.media fills its %s.
      return Format(words.Tr("its size is that of a plain %s sector image "
                             "without a D88 header"),
                    kind.media);
    case FileKind::kZip:
      return words.Tr("it looks like a zip archive");
    case FileKind::kGzip:
      return words.Tr("it looks like a gzip-compressed file");
    case FileKind::kSevenZip:
      return words.Tr("it looks like a 7z archive");
    case FileKind::kLha:
      return words.Tr("it looks like an LHA archive");
    case FileKind::kTar:
      return words.Tr("it looks like a tar archive");
    case FileKind::kPng:
    // All four picture formats share one sentence.
    case FileKind::kJpeg:
    case FileKind::kGif:
    case FileKind::kBmp:
      return words.Tr("it looks like a picture");
    case FileKind::kText:
      return words.Tr("it looks like text");
    // A D88 file leaves the switch and gets the empty string, as does any kind value outside the
    // listed cases.
    case FileKind::kD88:
      break;
  }
  return "";
}

std::string NotD88Text(const Words& words, const std::string& name,
                       const FileKindFacts& kind) {
  return Format(words.Tr("%s: %s; it holds no D88 disk image"), name.c_str(),
                KindText(words, kind).c_str());
}

}  // namespace d88
