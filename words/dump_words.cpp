/*
 * Turns one dumped track into text lines. RecordLine describes a single record: its place in the
 * track and file, its ID and sizes, and any deleted mark, reserved bytes or short data. DumpLines
 * puts out one of two shapes. On a dump problem it gives one line saying why, plus the notes when
 * the track has no records. Otherwise it gives a header, the notes, and for each record a blank
 * line, the wrapped record line and its rows of bytes.
 */
#include "dump_words.h"

#include <algorithm>
#include <cinttypes>

#include "d88_text.h"
#include "text_format.h"

namespace d88 {

namespace {

// The record lines wrap as the listing's do; the rows of bytes are as wide
// as hexdump's.
constexpr size_t kDumpWidth = 78;

}  // namespace

// `index` counts from 0 but is shown from 1: record 0 of a 16-record track reads "record 1 of 16".
// The offset shown is the image's offset plus the record's, so it is a position in the whole file.
std::string RecordLine(const Words& words, const TrackDump& dump,
                       size_t index) {
  const D88RecordHeader& record = dump.track.records[index];
  const std::vector<uint8_t>& data = dump.data[index];
  std::string line = Format(
      words.Tr("record %d of %d at file offset %" PRId64
               ": C%d H%d R%d N%d, claims %d, %d bytes of data, %s, "
               "status %s"),
      static_cast<int>(index + 1), static_cast<int>(dump.track.records.size()),
      dump.imageOffset + record.offset, record.c, record.h, record.r, record.n,
      record.sectorCount, record.dataSize,
      words.DensityName(record.Density()).c_str(),
      words.StatusName(record.Status()).c_str());
  // Only the value kDeletedMark reads as "marked deleted"; any other nonzero byte is shown in hex,
  // and zero adds nothing.
  if (record.DeletedMark() == kDeletedMark) {
    line += words.Tr(", marked deleted");
  } else if (record.DeletedMark() != 0) {
    line +=
        Format(words.Tr(", deleted-mark byte 0x%02X"), record.DeletedMark());
  }
  const uint8_t* reserved = record.Reserved();
  // The five reserved bytes are listed only when at least one of them is nonzero.
  if (std::any_of(reserved, reserved + 5, [](uint8_t b) { return b != 0; })) {
    line +=
        Format(words.Tr(", reserved bytes %02X %02X %02X %02X %02X"),
               reserved[0], reserved[1], reserved[2], reserved[3], reserved[4]);
  }
  // Fewer bytes read than the header claims means the file ended early. For example, a dataSize of
  // 256 with 100 bytes read adds "(the file ends after 100 of them)".
  if (static_cast<int32_t>(data.size()) < record.dataSize) {
    line += Format(words.Tr(" (the file ends after %d of them)"),
                   static_cast<int>(data.size()));
  }
  return line;
}

std::vector<std::string> DumpLines(const Words& words, const TrackDump& dump) {
  std::vector<std::string> lines;
  // Every problem except kNone returns at once, so no record line is ever built for a track that
  // could not be read.
  switch (dump.problem) {
    case DumpProblem::kNone:
      break;
    case DumpProblem::kNoSuchImage:
      // TrN chooses "image" or "images" by imageCount.
      lines.push_back(Format(words.TrN("there is no image %d: the file holds "
                                       "%d image",
                                       "there is no image %d: the file holds "
                                       "%d images",
                                       dump.imageCount),
                             dump.image, dump.imageCount));
      return lines;
    case DumpProblem::kImageUnreadable:
      lines.push_back(Format(words.Tr("image %d: cannot be read"), dump.image));
      return lines;
    case DumpProblem::kOutsideTable:
      lines.push_back(Format(words.Tr("track index %d is outside the track "
                                      "table (0 to %d)"),
                             dump.trackIndex, kTrackCount - 1));
      return lines;
    case DumpProblem::kPastTable:
      lines.push_back(Format(words.Tr("track index %d is past image %d's "
                                      "track table, which has %d entries"),
                             dump.trackIndex, dump.image, dump.tableEntries));
      return lines;
    case DumpProblem::kAbsent:
      lines.push_back(Format(words.Tr("track index %d of image %d is absent "
                                      "(its table entry is 0)"),
                             dump.trackIndex, dump.image));
      return lines;
    case DumpProblem::kNoRecords:
      lines.push_back(Format(words.Tr("track index %d of image %d has no "
                                      "records"),
                             dump.trackIndex, dump.image));
      for (const TrackNote& note : dump.track.notes) {
        lines.push_back(std::string("  ") + words.Tr("note:") + " " +
                        words.Note(note));
      }
      return lines;
  }
  lines.push_back(Format(words.Tr("image %d, %s"), dump.image,
                         words.TrackLabel(dump.track).c_str()));
  for (const TrackNote& note : dump.track.notes) {
    lines.push_back(std::string("  ") + words.Tr("note:") + " " +
                    words.Note(note));
  }
  // An unformatted track gets only its header and notes; no record is listed.
  if (dump.track.unformatted) {
    return lines;
  }
  for (size_t i = 0; i < dump.track.records.size(); ++i) {
    lines.push_back("");
    // Continuation lines are indented two spaces and kept within kDumpWidth, then the hex rows of
    // that record's data follow.
    for (std::string& line :
         WrapText("", RecordLine(words, dump, i), "  ", kDumpWidth)) {
      lines.push_back(std::move(line));
    }
    for (std::string& row : HexRows(dump.data[i].data(), dump.data[i].size())) {
      lines.push_back(std::move(row));
    }
  }
  return lines;
}

}  // namespace d88
