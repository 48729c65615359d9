#include "put_plan.h"

#include <algorithm>
#include <map>
#include <utility>

namespace d88 {

namespace {

// A span of the image file that must keep its bytes: the image header, or
// a record header a cut's walk reads (`track`, or -1 for the image header).
struct Guarded {
  int64_t begin;
  int64_t end;
  int32_t track;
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

// How far the walks of `run` read: on each track, from the first record up
// to the last one a sector of the run was found at, and on the track where
// the run stops, as far as that search went. Tracks whose entries are the
// same share their walks, so the count is kept by where a track starts. A
// put that leaves these record headers alone leaves the map of every run as
// it was.
void AddWalks(D88Reader& reader, const CutRun& run,
              std::map<int64_t, std::pair<int32_t, int32_t>>& walks) {
  auto note = [&](int32_t track, int32_t count) {
    D88SectorLocation where;
    if (!reader.LocateTrack(track, where)) {
      return;
    }
    auto& [walkTrack, walkCount] = walks[where.trackStart];
    if (count > walkCount) {
      walkTrack = track;
      walkCount = count;
    }
  };
  for (const D88Chunk& chunk : run.chunks) {
    note(chunk.track, chunk.record + 1);
  }
  if (run.map.stop != D88Stop::kNone && run.map.where.records > 0) {
    note(run.map.track, run.map.where.records);
  }
}

// The bytes the pieces write, as sorted, disjoint spans [first, second).
std::vector<std::pair<int64_t, int64_t>> Written(
    const std::vector<Piece>& pieces) {
  std::vector<std::pair<int64_t, int64_t>> spans;
  spans.reserve(pieces.size());
  for (const Piece& piece : pieces) {
    spans.emplace_back(piece.offset,
                       piece.offset + static_cast<int64_t>(piece.bytes.size()));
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

// Adds the record headers of the walks that lie in bytes a piece writes;
// the others cannot change. A hostile track's walk may pass a million
// records, few or none of them under a sector's data.
void AddWalkHeaders(D88Reader& reader,
                    const std::map<int64_t, std::pair<int32_t, int32_t>>& walks,
                    const std::vector<std::pair<int64_t, int64_t>>& written,
                    std::vector<Guarded>& guarded) {
  if (written.empty()) {
    return;
  }
  // The spans are sorted and disjoint: the first begins lowest, the last
  // ends highest.
  const int64_t lowest = written.front().first;
  const int64_t highest = written.back().second;
  const int64_t imageOffset = reader.GetImageOffset();
  std::vector<D88RecordHeader> headers;
  for (const auto& [start, walk] : walks) {
    const auto& [track, count] = walk;
    headers.resize(static_cast<size_t>(count));
    const int32_t read = reader.ReadRecordHeaders(track, headers.data(), count);
    for (int32_t i = 0; i < read; ++i) {
      const int64_t at = imageOffset + headers[static_cast<size_t>(i)].offset;
      const int64_t end = at + kSectorHeaderSize;
      if (end <= lowest || at >= highest) {
        continue;
      }
      // The first written span that ends after the header begins.
      const auto span = std::upper_bound(
          written.begin(), written.end(), at,
          [](int64_t begin, const std::pair<int64_t, int64_t>& bytes) {
            return begin < bytes.second;
          });
      if (span != written.end() && span->first < end) {
        guarded.push_back({at, end, track});
      }
    }
  }
}

}  // namespace

PutPlan PlanPut(D88Reader& reader, const std::vector<uint8_t>& image,
                const std::vector<PutFile>& files, bool force) {
  PutPlan plan;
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

  // What must keep its bytes: the image header, every record header any of
  // the cuts' walks reads, and all that lies outside the first image.
  const int64_t imageStart = reader.GetImageOffset();
  const int64_t imageEnd =
      imageStart + static_cast<uint32_t>(reader.GetDiskSize());
  std::vector<Guarded> guarded = {
      {imageStart, imageStart + kImageHeaderSize, -1}};
  std::map<int64_t, std::pair<int32_t, int32_t>> walks;
  for (const CutRun& run : runs) {
    AddWalks(reader, run, walks);
  }
  AddWalkHeaders(reader, walks, Written(pieces), guarded);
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
