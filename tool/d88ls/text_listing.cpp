#include "text_listing.h"

#include <cinttypes>
#include <cstring>

#include "cut_table.h"
#include "text_format.h"

namespace {

// Continuation lines of a track start under its sector count.
constexpr char kTrackIndent[] = "       ";
// Continuation lines of a cut start under its sector count.
constexpr char kCutIndent[] = "    ";

bool SameKind(const D88RecordHeader& a, const D88RecordHeader& b) {
  return a.c == b.c && a.h == b.h && a.n == b.n && a.dataSize == b.dataSize &&
         std::memcmp(a.flags, b.flags, sizeof a.flags) == 0;
}

std::string GroupText(const D88RecordHeader& first, int32_t lastR,
                      int32_t repeats) {
  std::string text = Format("C%d H%d R%d", first.c, first.h, first.r);
  if (lastR != first.r) {
    text += Format("-%d", lastR);
  }
  text += Format(" N%d", first.n);
  if (repeats > 1) {
    text += Format(" x%d", repeats);
  }
  // Sizes no size code gives are shown with the group.
  if (first.dataSize != SectorLength(first.n)) {
    text += Format(" (%d bytes)", first.dataSize);
  }
  if (HasFlags(first)) {
    text += " [flags";
    for (const uint8_t byte : first.flags) {
      text += Format(" %02X", byte);
    }
    text += "]";
  }
  return text;
}

// `first` followed by `words` joined with spaces, wrapped to kLineWidth;
// each continuation line starts with `indent`. `first` ends with whatever
// separates it from the first word.
std::vector<std::string> Wrap(std::string first,
                              const std::vector<std::string>& words,
                              const char* indent) {
  std::vector<std::string> lines;
  std::string line = std::move(first);
  bool empty = true;
  for (const std::string& word : words) {
    if (!empty && line.size() + 1 + word.size() > kLineWidth) {
      lines.push_back(line);
      line = indent;
      empty = true;
    }
    if (!empty) {
      line += ' ';
    }
    line += word;
    empty = false;
  }
  lines.push_back(line);
  return lines;
}

// The pieces of a list, each but the last with its comma, to wrap as words.
std::vector<std::string> ListWords(std::vector<std::string> pieces) {
  for (size_t i = 0; i + 1 < pieces.size(); ++i) {
    pieces[i] += ',';
  }
  return pieces;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

void PrintLines(const std::vector<std::string>& lines, std::FILE* out) {
  for (const std::string& line : lines) {
    std::fprintf(out, "%s\n", line.c_str());
  }
}

}  // namespace

std::string EscapeName(const std::string& name) {
  std::string text;
  for (const char character : name) {
    const auto byte = static_cast<unsigned char>(character);
    if (byte < 0x20 || byte > 0x7E || byte == '\\' || byte == '"') {
      text += Format("\\x%02X", byte);
    } else {
      text += static_cast<char>(byte);
    }
  }
  return text;
}

const char* MediaTypeName(int32_t mediaType) {
  switch (mediaType) {
    case 0x00:
      return "2D";
    case 0x10:
      return "2DD";
    case 0x20:
      return "2HD";
    default:
      return "unknown";
  }
}

std::vector<std::string> IdGroups(const std::vector<D88RecordHeader>& records) {
  std::vector<std::string> groups;
  const size_t count = records.size();
  for (size_t i = 0; i < count;) {
    const D88RecordHeader& first = records[i];
    // A group is either one ID repeated, or R counting up by one.
    const bool repeated = i + 1 < count && SameKind(records[i + 1], first) &&
                          records[i + 1].r == first.r;
    size_t last = i;
    while (last + 1 < count) {
      const D88RecordHeader& next = records[last + 1];
      const int32_t wantedR =
          repeated ? first.r : first.r + static_cast<int32_t>(last + 1 - i);
      if (!SameKind(next, first) || next.r != wantedR) {
        break;
      }
      ++last;
    }
    const auto size = static_cast<int32_t>(last - i + 1);
    groups.push_back(GroupText(first, repeated ? first.r : records[last].r,
                               repeated ? size : 1));
    i = last + 1;
  }
  return groups;
}

std::vector<std::string> TrackLines(const TrackFacts& track) {
  const auto listed = static_cast<int32_t>(track.records.size());
  std::vector<std::string> lines;
  if (listed == 0) {
    lines.push_back(Format("%3d  no records", track.track));
  } else {
    lines = Wrap(Format("%3d  %d%s %s  ", track.track, listed,
                        track.truncated ? "+" : "",
                        listed == 1 && !track.truncated ? "sector" : "sectors"),
                 ListWords(IdGroups(track.records)), kTrackIndent);
  }
  for (const TrackNote& note : track.notes) {
    for (std::string& line : Wrap(std::string(kTrackIndent) + "note: ",
                                  Words(note.text), kTrackIndent)) {
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

std::string CutSummary(const CutFacts& cut) {
  std::string text = Format("%s  %d of %d sectors, %s", cut.name, cut.sectors,
                            cut.of, cut.written ? "written" : "not written");
  if (cut.stopped) {
    const StopFacts& stop = cut.stop;
    if (stop.reason == StopReason::kNoImage ||
        stop.reason == StopReason::kImageUnreadable) {
      text += ": " + stop.text;
    } else {
      text += Format("; stops at track %d, C%d H%d R%d N%d: ", stop.track,
                     stop.c, stop.h, stop.r, stop.n) +
              stop.text;
    }
  }
  return text;
}

std::vector<std::string> CutLines(const CutFacts& cut) {
  // The count stays on the first line: "  NAME  K of M sectors, ".
  const std::string summary = CutSummary(cut);
  const size_t head = summary.find("sectors, ") + 9;
  return Wrap("  " + summary.substr(0, head), Words(summary.substr(head)),
              kCutIndent);
}

void PrintText(const ListingFacts& facts, const char* path, std::FILE* out) {
  if (facts.images.empty()) {
    std::fprintf(out, "%s: no complete disk image\n", path);
  }
  for (const ImageFacts& image : facts.images) {
    if (image.index > 0) {
      std::fputc('\n', out);
    }
    if (!image.readable) {
      std::fprintf(out, "image %d: cannot be read\n", image.index);
      continue;
    }
    std::fprintf(out,
                 "image %d  \"%s\"  media type 0x%02X (%s)  disk size %" PRIu32
                 " bytes\n",
                 image.index, EscapeName(image.name).c_str(), image.mediaType,
                 MediaTypeName(image.mediaType),
                 static_cast<uint32_t>(image.diskSize));
    int32_t present = 0;
    for (const TrackFacts& track : image.tracks) {
      present += track.records.empty() ? 0 : 1;
      PrintLines(TrackLines(track), out);
    }
    std::fprintf(out, "%d track%s present, %d absent\n", present,
                 present == 1 ? "" : "s", kTrackCount - present);
  }
  std::fprintf(out, "\nWhat d88cut does with image %d:\n", kCutImage);
  for (const CutFacts& cut : facts.cuts) {
    PrintLines(CutLines(cut), out);
  }
}
