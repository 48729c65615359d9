// d88ls's text output: one block per disk image with its tracks' sector IDs,
// what looks damaged and the files of its own file system, then what d88cut
// does with the first image.
#ifndef D88CUT_TOOL_D88LS_TEXT_LISTING_H_
#define D88CUT_TOOL_D88LS_TEXT_LISTING_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "listing_facts.h"
#include "words.h"

namespace d88 {

// Lines are wrapped to at most this many columns where they can be.
inline constexpr size_t kLineWidth = 78;

// The lines for one track: " 19  16 sectors  C9 H1 R1-16 N1", wrapped over
// continuation lines, then a line for each note.
std::vector<std::string> TrackLines(const Words& words,
                                    const TrackFacts& track);

// The lines for one cut: "  PROG  96 of 96 sectors, written", and where
// and why the run stops when it stops early, wrapped.
std::vector<std::string> CutLines(const Words& words, const CutFacts& cut);

// The lines for an image's file system: its heading, then a line for
// each file and folder, "  NAME  type  size  details", the details wrapped
// under an indent, and a damaged file's reason below it; or the line
// saying none was recognised.
std::vector<std::string> FileSystemLines(const Words& words,
                                         const FileSystemFacts& fs);

// Prints the whole listing to `out`; `path` names the file when it holds
// no complete image.
void PrintText(const Words& words, const ListingFacts& facts, const char* path,
               std::FILE* out);

}  // namespace d88

#endif  // D88CUT_TOOL_D88LS_TEXT_LISTING_H_
