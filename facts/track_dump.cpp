/*
 * Builds the dump of one track and formats bytes as `hexdump -C` rows. DumpTrack checks the image
 * and track index, gathers the whole image through GatherImage so that the track carries the same
 * notes as the listing, then reads each listed record's data. HexRows works on any byte buffer and
 * does not depend on the dump.
 */
#include "track_dump.h"

#include <algorithm>

#include "text_format.h"
#include "utf8.h"

namespace d88 {

// Checks run from cheapest to costliest: the image count, the fixed table bound, then the image's
// own table length, which is known only after GatherImage has selected the image.
TrackDump DumpTrack(D88Reader& reader, int32_t image, int32_t track) {
  TrackDump dump;
  dump.image = image;
  dump.imageCount = reader.GetImageCount();
  dump.trackIndex = track;
  if (image < 0 || image >= dump.imageCount) {
    dump.problem = DumpProblem::kNoSuchImage;
    return dump;
  }
  if (track < 0 || track >= kTrackCount) {
    dump.problem = DumpProblem::kOutsideTable;
    return dump;
  }
  const ImageFacts facts = GatherImage(reader, image);
  if (!facts.readable) {
    dump.problem = DumpProblem::kImageUnreadable;
    return dump;
  }
  dump.tableEntries = facts.tableEntries;
  // GatherImage leaves the image selected, so this is that image's offset.
  dump.imageOffset = reader.GetImageOffset();
  if (track >= facts.tableEntries) {
    dump.problem = DumpProblem::kPastTable;
    return dump;
  }
  // facts.tracks holds only tracks whose table entry is not 0, so an index found nowhere has entry
  // 0.
  const auto found =
      std::find_if(facts.tracks.begin(), facts.tracks.end(),
                   [&](const TrackFacts& t) { return t.track == track; });
  if (found == facts.tracks.end()) {
    dump.problem = DumpProblem::kAbsent;
    return dump;
  }
  dump.track = *found;
  if (dump.track.records.empty()) {
    dump.problem = DumpProblem::kNoRecords;
    return dump;
  }
  for (const D88RecordHeader& record : dump.track.records) {
    // The buffer is sized from the record's data size, then cut to the count ReadRecordData
    // returns.
    std::vector<uint8_t> bytes(static_cast<size_t>(record.dataSize));
    bytes.resize(static_cast<size_t>(
        reader.ReadRecordData(record, bytes.data(), record.dataSize)));
    dump.data.push_back(std::move(bytes));
  }
  return dump;
}

std::vector<std::string> HexRows(const uint8_t* bytes, size_t size,
                                 TextColumn column) {
  std::vector<std::string> rows;
  for (size_t row = 0; row < size; row += 16) {
    std::string line = Format("%08x ", static_cast<unsigned>(row));
    std::string text;
    for (size_t i = 0; i < 16; ++i) {
      // The extra space before the ninth byte makes hexdump's gap between the two halves.
      if (i == 8) {
        line += ' ';
      }
      if (row + i < size) {
        const uint8_t byte = bytes[row + i];
        line += Format(" %02x", byte);
        if (byte >= 0x20 && byte <= 0x7E) {
          text += static_cast<char>(byte);
        } else if (column == TextColumn::kKatakana && byte >= 0xA1 &&
                   byte <= 0xDF) {
          // 0xA1 maps to U+FF61 and 0xDF to U+FF9F; for example, 0xB1 becomes U+FF71.
          AppendUtf8(0xFF61 + (byte - 0xA1), text);
        } else {
          text += '.';
        }
      } else {
        // Padding the missing bytes keeps the text column aligned on a short last row.
        line += "   ";
      }
    }
    line += "  |";
    line += text;
    line += '|';
    rows.push_back(line);
  }
  return rows;
}

}  // namespace d88
