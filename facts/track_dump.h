// One track's records in stored order, with their data, as d88ls --dump
// and the page's sector viewer show them: the facts here, the sentences in
// words/dump_words.h. Data is shown as rows of hex and text, as
// `hexdump -C` shows bytes.
#ifndef D88CUT_FACTS_TRACK_DUMP_H_
#define D88CUT_FACTS_TRACK_DUMP_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "d88reader/d88_reader.h"
#include "listing_facts.h"

namespace d88 {

// Why a track cannot be dumped.
enum class DumpProblem {
  kNone,
  kNoSuchImage,      // the file holds fewer images
  kImageUnreadable,  // the image's header cannot be read
  kOutsideTable,     // the index is outside 0 to 163
  kPastTable,        // past the image's shorter track table
  kAbsent,           // table entry 0
  kNoRecords,        // the entry leads to no record (the notes say why)
};

struct TrackDump {
  int32_t image = 0;
  int32_t imageCount = 0;
  int32_t trackIndex = 0;
  DumpProblem problem = DumpProblem::kNone;
  // The image's table length (kPastTable).
  int32_t tableEntries = kTrackCount;
  // The file offset of the image; the track's records and notes as the
  // listing has them.
  int64_t imageOffset = 0;
  TrackFacts track;
  // Each record's data, as far as the file holds it.
  std::vector<std::vector<uint8_t>> data;
};

// Gathers track `track` of image `image` of the file open in `reader`.
TrackDump DumpTrack(D88Reader& reader, int32_t image, int32_t track);

// What the text column of a dump shows for a byte that is not printable
// ASCII.
enum class TextColumn {
  // A '.', as `hexdump -C` shows it: d88ls --dump, which a terminal of any
  // character set shows and which reads like hexdump's rows.
  kAscii,
  // The half-width katakana of JIS X 0201 for 0xA1 to 0xDF (U+FF61 to
  // U+FF9F, as UTF-8), a '.' for the rest: the text of the machines these
  // disks come from, as the page's sector viewer shows it. Each is one
  // column wide, so the rows stay aligned.
  kKatakana,
};

// The rows of `hexdump -C` for `size` bytes: offset, 16 bytes in hex (a
// gap after the eighth) and the printable ASCII ones ('.' for others, or
// half-width katakana as `column` says):
// "00000010  43 30 39 20 48 31 20 52  30 31 20 0a 0b 0c 0d 0e  |C09 H1 R01
// .....|". The last row may be shorter; no rows for no bytes.
std::vector<std::string> HexRows(const uint8_t* bytes, size_t size,
                                 TextColumn column = TextColumn::kAscii);

}  // namespace d88

#endif  // D88CUT_FACTS_TRACK_DUMP_H_
