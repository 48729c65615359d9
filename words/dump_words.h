// The sentences of a track dump (d88ls --dump, the page's sector viewer):
// a heading, or why there is nothing to show, and each record's header
// fields in words.
#ifndef D88CUT_WORDS_DUMP_WORDS_H_
#define D88CUT_WORDS_DUMP_WORDS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "track_dump.h"
#include "words.h"

namespace d88 {

// The whole dump: a heading, then for each record a line of its header
// fields and the rows of its data.
std::vector<std::string> DumpLines(const Words& words, const TrackDump& dump);

// The header line of record `index` of the dump's track.
std::string RecordLine(const Words& words, const TrackDump& dump, size_t index);

}  // namespace d88

#endif  // D88CUT_WORDS_DUMP_WORDS_H_
