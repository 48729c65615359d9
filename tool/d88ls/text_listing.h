// d88ls's text output: one block per disk image with its tracks' sector IDs
// and what looks damaged, then what d88cut does with the first image.
#ifndef D88CUT_TOOL_D88LS_TEXT_LISTING_H_
#define D88CUT_TOOL_D88LS_TEXT_LISTING_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "listing_facts.h"

// Lines are wrapped to at most this many columns where they can be.
inline constexpr size_t kLineWidth = 78;

// The name as 8-bit text, with every byte outside printable ASCII (and the
// backslash and double quote) shown as \xNN, so that a Shift-JIS name is
// visible as bytes and never garbles the terminal.
std::string EscapeName(const std::string& name);

// "2D", "2DD", "2HD", or "unknown".
const char* MediaTypeName(int32_t mediaType);

// The IDs of `records` in stored order, folded into groups: runs of
// consecutive R, and runs of one ID repeated ("C0 H0 R0 N0 x212"), that
// share C, H, N, data size and flag bytes. A data size other than 128 << N
// and non-zero flag bytes are shown with their group.
std::vector<std::string> IdGroups(const std::vector<D88RecordHeader>& records);

// The lines for one track: " 19  16 sectors  C9 H1 R1-16 N1", wrapped over
// continuation lines, then a line for each note.
std::vector<std::string> TrackLines(const TrackFacts& track);

// What d88cut does with one cut, unwrapped: "PROG  96 of 96 sectors,
// written", and where and why the run stops when it stops early.
std::string CutSummary(const CutFacts& cut);

// The lines for one cut: "  " and CutSummary, wrapped.
std::vector<std::string> CutLines(const CutFacts& cut);

// Prints the whole listing to `out`; `path` names the file when it holds
// no complete image.
void PrintText(const ListingFacts& facts, const char* path, std::FILE* out);

#endif  // D88CUT_TOOL_D88LS_TEXT_LISTING_H_
