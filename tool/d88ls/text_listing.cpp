/*
 * Builds d88ls's text listing as lines of text and prints them. PrintText walks each image in
 * turn: its heading line, notes on a short track table or an unfitting media type, each track's
 * lines from TrackLines, a summary, then FileSystemLines; after all images come any trailing bytes
 * and the cuts from CutLines. Each builder takes its sentences from Words and wraps them to
 * kLineWidth with WrapText or WrapList, so continuation lines start under the indent constant of
 * their kind. The builders only return lines, and PrintLines alone writes them out.
 */
#include "text_listing.h"

#include "d88_text.h"
#include "fs_listing_words.h"
#include "fs_words.h"
#include "id_groups.h"
#include "text_format.h"

namespace d88 {

namespace {

// Continuation lines of a track start under its sector count.
constexpr char kTrackIndent[] = "       ";
// Continuation lines of a cut start under its sector count.
constexpr char kCutIndent[] = "    ";
// Notes on an image as a whole, and its files' lines.
constexpr char kImageIndent[] = "  ";
// Continuation lines of a file, and its damage, start further in.
constexpr char kFileIndent[] = "      ";

void PrintLines(const std::vector<std::string>& lines, std::FILE* out) {
  for (const std::string& line : lines) {
    std::fprintf(out, "%s\n", line.c_str());
  }
}

// Takes `more` by value and moves each string out, so a vector returned by a builder is spliced on
// without copying its lines.
void Append(std::vector<std::string>& lines, std::vector<std::string> more) {
  for (std::string& line : more) {
    lines.push_back(std::move(line));
  }
}

// Only the first line carries the indent plus the translated "note:"; later lines start at the
// bare indent.
std::vector<std::string> NoteLines(const Words& words, const std::string& text,
                                   const char* indent) {
  return WrapText(std::string(indent) + words.Tr("note:") + " ", text, indent,
                  kLineWidth);
}

}  // namespace

std::vector<std::string> TrackLines(const Words& words,
                                    const TrackFacts& track) {
  std::vector<std::string> lines;
  // A track with no records, or marked unformatted, gets TrackHead's whole line with no groups;
  // its notes still follow below it.
  if (track.records.empty() || track.unformatted) {
    lines.push_back(words.TrackHead(track));
  } else {
    // A group's own words stay together.
    std::vector<std::string> groups;
    // FoldIds folds the records into groups, and each group's text is one item to WrapList, so
    // that no group is split across two lines.
    for (const IdGroup& group : FoldIds(track.records)) {
      groups.push_back(words.Group(group));
    }
    lines = WrapList(words.TrackHead(track), groups, kTrackIndent, kLineWidth);
  }
  for (const TrackNote& note : track.notes) {
    Append(lines, NoteLines(words, words.Note(note), kTrackIndent));
  }
  return lines;
}

std::vector<std::string> CutLines(const Words& words, const CutFacts& cut) {
  // The count stays on the first line: "  NAME  K of M sectors, ".
  const Words::CutText text = words.Cut(cut);
  return WrapText("  " + text.count + " ", text.rest, kCutIndent, kLineWidth);
}

std::vector<std::string> FileSystemLines(const Words& words,
                                         const FileSystemFacts& fs) {
  std::vector<std::string> lines{FileSystemHeading(words, fs)};
  for (const FileDamage& damage : fs.info.directoryDamage) {
    Append(lines,
           NoteLines(words,
                     Format(words.Tr("the directory is damaged: %s"),
                            DamageText(words, damage, fs.info.kind).c_str()),
                     kImageIndent));
  }
  for (const DiskFile& file : fs.files) {
    // Name, type and size stay on the first line; the details wrap.
    const std::string head = kImageIndent + FileHead(words, file);
    const std::vector<std::string> details = FileDetails(words, file);
    if (details.empty()) {
      lines.push_back(head);
    } else {
      // Two spaces part the head from the first detail; a file with no details keeps just its head
      // line.
      Append(lines, WrapList(head + "  ", details, kFileIndent, kLineWidth));
    }
    // The damage reason goes on its own lines under the file, indented like the file's wrapped
    // details.
    if (file.damage.Damaged()) {
      Append(lines,
             WrapText(std::string(kFileIndent) + words.Tr("damaged:") + " ",
                      DamageText(words, file.damage, fs.info.kind), kFileIndent,
                      kLineWidth));
    }
  }
  return lines;
}

void PrintText(const Words& words, const ListingFacts& facts, const char* path,
               std::FILE* out) {
  // With no image, the path is named once, but the cut heading below is still printed.
  if (facts.images.empty()) {
    std::fprintf(out, "%s\n", words.NoImage(path).c_str());
  }
  for (const ImageFacts& image : facts.images) {
    // A blank line parts each image from the one before it; the image with index 0 gets none.
    if (image.index > 0) {
      std::fputc('\n', out);
    }
    // An unreadable image gets its one line, with no tracks, summary or files.
    if (!image.readable) {
      std::fprintf(out, "%s\n", words.ImageUnreadable(image).c_str());
      continue;
    }
    std::fprintf(out, "%s\n", words.ImageLine(image).c_str());
    // A table with fewer than kTrackCount entries gets a note.
    if (image.tableEntries < kTrackCount) {
      PrintLines(NoteLines(words, words.ShortTable(image), kImageIndent), out);
    }
    if (const std::string media = words.MediaNote(image); !media.empty()) {
      PrintLines(NoteLines(words, media, kImageIndent), out);
    }
    for (const TrackFacts& track : image.tracks) {
      PrintLines(TrackLines(words, track), out);
    }
    std::fprintf(out, "%s\n", words.Summary(image).c_str());
    PrintLines(FileSystemLines(words, image.fileSystem), out);
  }
  // Trailing bytes are reported only when at least one image was found.
  if (facts.trailingBytes > 0 && !facts.images.empty()) {
    std::fprintf(out, "\n%s\n",
                 words.TrailingBytes(facts.trailingBytes).c_str());
  }
  // The cut heading is printed even when there are no cuts.
  std::fprintf(out, "\n%s\n", words.CutHeading().c_str());
  for (const CutFacts& cut : facts.cuts) {
    PrintLines(CutLines(words, cut), out);
  }
}

}  // namespace d88
