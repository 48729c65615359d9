#include "put_plan.h"

#include <algorithm>
#include <map>
#include <utility>

namespace d88 {

namespace {

// A span of the image file that must keep its bytes: the image header, or
// a record header a walk reads (`track`, or -1 for the image header;
// `cut` when a cut's own walk reads it).
struct Guarded {
  int64_t begin;
  int64_t end;
  int32_t track;
  bool cut;
};

// A write with the file it comes from.
struct Piece {
  int64_t offset;
  std::vector<uint8_t> bytes;
  size_t file;
};

// The first offset in [begin, end) where `piece` would change `image`, or
// -1.
int64_t FirstChange(const std::vector<uint8_t>& image, const Piece& piece,
                    int64_t begin, int64_t end) {
  begin = std::max(begin, piece.offset);
  end = std::min(end, piece.offset + static_cast<int64_t>(piece.bytes.size()));
  for (int64_t at = begin; at < end; ++at) {
    const uint8_t old = at < static_cast<int64_t>(image.size())
                            ? image[static_cast<size_t>(at)]
                            : 0;
    if (piece.bytes[static_cast<size_t>(at - piece.offset)] != old) {
      return at;
    }
  }
  return -1;
}

// The bytes the pieces would change, as sorted, disjoint spans [first,
// second): from each piece's first changed byte to its last. A put that
// changes nothing has none, and then no header can change.
std::vector<std::pair<int64_t, int64_t>> Changed(
    const std::vector<uint8_t>& image, const std::vector<Piece>& pieces) {
  std::vector<std::pair<int64_t, int64_t>> spans;
  for (const Piece& piece : pieces) {
    const int64_t end = piece.offset + static_cast<int64_t>(piece.bytes.size());
    const int64_t first = FirstChange(image, piece, piece.offset, end);
    if (first < 0) {
      continue;
    }
    int64_t last = end - 1;
    while (FirstChange(image, piece, last, last + 1) < 0) {
      --last;
    }
    spans.emplace_back(first, last + 1);
  }
  std::sort(spans.begin(), spans.end());
  std::vector<std::pair<int64_t, int64_t>> merged;
  for (const auto& span : spans) {
    if (!merged.empty() && span.first <= merged.back().second) {
      merged.back().second = std::max(merged.back().second, span.second);
    } else {
      merged.push_back(span);
    }
  }
  return merged;
}

// A walk to guard: every track whose table entry leads to `start` has the
// same listing walk. `listed` names the lowest such track among those a
// listing walks (the track table's real entries), -1 if none; `cutTrack`
// the track of a cut's walk from here, which reads the records before
// `cutEnd` (a prefix of the listing walk: a search stops at a record
// claiming 0 records or at the one it looks for, where a listing goes
// on), -1 if none.
struct WalkStart {
  int32_t listed = -1;
  int32_t cutTrack = -1;
  int64_t cutEnd = 0;
};

// Adds the walks of the track table's real entries and of the cuts' runs,
// each distinct start once.
std::map<int64_t, WalkStart> WalkStarts(D88Reader& reader,
                                        const std::vector<CutRun>& runs) {
  std::map<int64_t, WalkStart> starts;
  D88TrackWalk walk;
  const int32_t entries = reader.TableEntries();
  for (int32_t track = 0; track < entries; ++track) {
    if (reader.StartTrackWalk(track, walk)) {
      WalkStart& start = starts[walk.position];
      if (start.listed < 0) {
        start.listed = track;
      }
    }
  }
  auto addCut = [&](int32_t track, int64_t end) {
    if (!reader.StartTrackWalk(track, walk)) {
      return;
    }
    WalkStart& start = starts[walk.position];
    if (start.cutTrack < 0 || end > start.cutEnd) {
      start.cutTrack = track;
      start.cutEnd = end;
    }
  };
  for (const CutRun& run : runs) {
    if (run.map.walkCount <= static_cast<int32_t>(run.walks.size())) {
      for (const D88WalkRange& range : run.walks) {
        addCut(range.track, range.end);
      }
    } else {
      // More walks than the map kept: every track the run covers, whole.
      for (const int32_t track : run.tracks) {
        addCut(track, INT64_MAX);
      }
    }
  }
  return starts;
}

// Adds each record header the walks read that lies in bytes the put would
// change; the others cannot change. A hostile track's walk may pass a
// million records, few or none of them under a sector's data: a walk holds
// only its position, passes the headers before the next change with one
// comparison each, and ends past the last change, as no later header can
// be touched.
void AddWalkHeaders(D88Reader& reader,
                    const std::map<int64_t, WalkStart>& starts,
                    const std::vector<std::pair<int64_t, int64_t>>& changed,
                    std::vector<Guarded>& guarded) {
  if (changed.empty()) {
    return;
  }
  const int64_t highest = changed.back().second;
  const int64_t imageOffset = reader.GetImageOffset();
  D88RecordHeader header;
  for (const auto& [position, start] : starts) {
    const int32_t track = start.listed >= 0 ? start.listed : start.cutTrack;
    D88TrackWalk walk;
    // Only the walk's position matters here: a listing walk from `position`
    // is the same for every track whose entry leads there.
    if (!reader.StartTrackWalk(track, walk)) {
      continue;
    }
    const int64_t end = start.listed >= 0 ? INT64_MAX : start.cutEnd;
    size_t next = 0;
    while (walk.position < highest && walk.position < end &&
           reader.NextRecord(walk, header)) {
      const int64_t at = imageOffset + header.offset;
      while (next < changed.size() && changed[next].second <= at) {
        ++next;
      }
      if (next == changed.size()) {
        break;
      }
      if (changed[next].first < at + kSectorHeaderSize) {
        const bool cut = start.cutTrack >= 0 && at < start.cutEnd;
        guarded.push_back(
            {at, at + kSectorHeaderSize, cut ? start.cutTrack : track, cut});
      }
    }
  }
}

}  // namespace

PutPlan PlanPut(D88Reader& reader, const std::vector<uint8_t>& image,
                const std::vector<PutFile>& files, bool force) {
  PutPlan plan;
  // The reader reads these very bytes: the plan's walks and its writes can
  // never be of two different files.
  reader.OpenMemory(image.data(), image.size());
  PutProblem& problem = plan.problem;
  constexpr size_t kRows = std::size(kCutTable);
  // The file for each row of the cut table, in the table's order.
  const PutFile* byRow[kRows] = {};
  bool any = false;
  for (const PutFile& file : files) {
    for (size_t row = 0; row < kRows; ++row) {
      if (file.name == kCutTable[row].name && byRow[row] == nullptr) {
        byRow[row] = &file;
        any = true;
      }
    }
  }
  if (!any) {
    problem.refusal = PutRefusal::kNoFiles;
    return plan;
  }
  if (reader.GetImageCount() == 0) {
    problem.refusal = PutRefusal::kNoImage;
    return plan;
  }
  std::vector<CutRun> runs;
  if (!MapCuts(reader, runs)) {
    problem.refusal = PutRefusal::kImageUnreadable;
    return plan;
  }
  if (reader.GetWriteProtect() == kWriteProtected && !force) {
    problem.refusal = PutRefusal::kWriteProtected;
    return plan;
  }

  // Each file's bytes go where its cut read them from; the bytes the cut
  // filled with zeros must be zeros.
  std::vector<Piece> pieces;
  for (size_t row = 0; row < kRows; ++row) {
    const PutFile* file = byRow[row];
    if (file == nullptr) {
      continue;
    }
    const CutEntry& entry = kCutTable[row];
    const CutRun& run = runs[row];
    problem.file = file->name;
    if (static_cast<int64_t>(file->bytes.size()) != entry.length) {
      problem.refusal = PutRefusal::kWrongSize;
      problem.size = static_cast<int64_t>(file->bytes.size());
      problem.length = entry.length;
      return plan;
    }
    // A run d88cut writes no file for takes nothing back either.
    if (!CutWritesFile(run.map.total)) {
      problem.refusal = PutRefusal::kNoSector;
      problem.run = run;
      return plan;
    }
    PutSummary summary;
    summary.name = file->name;
    // The run reads into a buffer from its first byte; the file is the
    // buffer from `skip` on.
    int64_t at = 0;
    for (const D88Chunk& chunk : run.chunks) {
      const int64_t begin = std::max<int64_t>(at, entry.skip);
      const int64_t end = std::min<int64_t>(at + chunk.length,
                                            int64_t{entry.skip} + entry.length);
      if (begin < end) {
        Piece piece;
        piece.offset = chunk.offset + (begin - at);
        piece.bytes.assign(file->bytes.begin() + (begin - entry.skip),
                           file->bytes.begin() + (end - entry.skip));
        piece.file = row;
        pieces.push_back(std::move(piece));
      }
      if (chunk.whole) {
        ++summary.sectors;
      } else {
        summary.partialBytes = chunk.length;
      }
      at += chunk.length;
    }
    const int64_t covered = std::max<int64_t>(0, at - entry.skip);
    const auto rest =
        std::find_if(file->bytes.begin() + covered, file->bytes.end(),
                     [](uint8_t byte) { return byte != 0; });
    if (rest != file->bytes.end()) {
      problem.refusal = PutRefusal::kBytesWithoutSector;
      problem.fileOffset = rest - file->bytes.begin();
      problem.covered = covered;
      problem.run = run;
      return plan;
    }
    plan.files.push_back(summary);
  }
  problem.file.clear();

  // What must keep its bytes: the image header, every record header that
  // a listing walk of a track or a cut's walk reads, and all that lies
  // outside the first image.
  const int64_t imageStart = reader.GetImageOffset();
  const int64_t imageEnd =
      imageStart + static_cast<uint32_t>(reader.GetDiskSize());
  std::vector<Guarded> guarded = {
      {imageStart, imageStart + kImageHeaderSize, -1, false}};
  AddWalkHeaders(reader, WalkStarts(reader, runs), Changed(image, pieces),
                 guarded);
  std::sort(
      guarded.begin(), guarded.end(),
      [](const Guarded& a, const Guarded& b) { return a.begin < b.begin; });
  for (const Piece& piece : pieces) {
    const char* name = kCutTable[piece.file].name;
    const int64_t outside =
        std::max(FirstChange(image, piece, 0, imageStart),
                 FirstChange(image, piece, imageEnd, INT64_MAX));
    if (outside >= 0) {
      problem.refusal = PutRefusal::kOutsideImage;
      problem.file = name;
      problem.imageOffset = outside;
      return plan;
    }
    // Spans are at most 688 bytes long: only those that begin less than
    // that before the piece can reach into it.
    const int64_t pieceEnd =
        piece.offset + static_cast<int64_t>(piece.bytes.size());
    auto first = std::lower_bound(
        guarded.begin(), guarded.end(), piece.offset - kImageHeaderSize,
        [](const Guarded& span, int64_t at) { return span.begin < at; });
    for (auto span = first; span != guarded.end() && span->begin < pieceEnd;
         ++span) {
      const int64_t changed = FirstChange(image, piece, span->begin, span->end);
      if (changed >= 0) {
        problem.refusal = PutRefusal::kChangesHeader;
        problem.file = name;
        problem.imageOffset = changed;
        problem.track = span->track;
        problem.cutWalk = span->cut;
        return plan;
      }
    }
  }

  // Pieces that share bytes must agree on them.
  std::vector<const Piece*> sorted;
  sorted.reserve(pieces.size());
  for (const Piece& piece : pieces) {
    sorted.push_back(&piece);
  }
  std::stable_sort(
      sorted.begin(), sorted.end(),
      [](const Piece* a, const Piece* b) { return a->offset < b->offset; });
  for (size_t i = 0; i < sorted.size(); ++i) {
    const Piece& a = *sorted[i];
    const int64_t aEnd = a.offset + static_cast<int64_t>(a.bytes.size());
    for (size_t j = i + 1; j < sorted.size() && sorted[j]->offset < aEnd; ++j) {
      const Piece& b = *sorted[j];
      const int64_t end =
          std::min(aEnd, b.offset + static_cast<int64_t>(b.bytes.size()));
      for (int64_t at = b.offset; at < end; ++at) {
        if (a.bytes[static_cast<size_t>(at - a.offset)] !=
            b.bytes[static_cast<size_t>(at - b.offset)]) {
          problem.refusal = PutRefusal::kFilesDisagree;
          problem.file = kCutTable[std::min(a.file, b.file)].name;
          problem.otherFile = kCutTable[std::max(a.file, b.file)].name;
          problem.imageOffset = at;
          return plan;
        }
      }
    }
  }

  for (Piece& piece : pieces) {
    for (PutSummary& summary : plan.files) {
      if (summary.name == kCutTable[piece.file].name) {
        for (size_t k = 0; k < piece.bytes.size(); ++k) {
          summary.changed +=
              piece.bytes[k] != image[static_cast<size_t>(piece.offset) + k];
        }
      }
    }
    plan.writes.push_back({piece.offset, std::move(piece.bytes)});
  }
  return plan;
}

void ApplyPut(const PutPlan& plan, std::vector<uint8_t>& image) {
  // Every write lies in bytes the reader read from the file; the bounds
  // only keep a plan made for another file from growing this one.
  for (const PutWrite& write : plan.writes) {
    for (size_t k = 0; k < write.bytes.size(); ++k) {
      const auto at = static_cast<size_t>(write.offset) + k;
      if (at < image.size()) {
        image[at] = write.bytes[k];
      }
    }
  }
}

}  // namespace d88
