// What d88cut does with each row of its cut table: the reader maps each run
// with the walk ReadSectors reads it with, so the counts are d88cut's own;
// the record headers along the way tell which sectors are marked and, where
// a run stops short, more about why.
#include "cut_facts.h"

#include <map>
#include <utility>

#include "records.h"

namespace d88 {

namespace {

// The first `count` record headers of `track`'s walk, read once per track.
class HeaderCache {
 public:
  explicit HeaderCache(D88Reader& reader) : reader(reader) {}

  const std::vector<D88RecordHeader>& Get(int32_t track, int32_t count) {
    std::vector<D88RecordHeader>& headers = tracks[track];
    if (static_cast<int32_t>(headers.size()) < count) {
      headers.resize(static_cast<size_t>(count));
      headers.resize(static_cast<size_t>(
          reader.ReadRecordHeaders(track, headers.data(), count)));
    }
    return headers;
  }

 private:
  D88Reader& reader;
  std::map<int32_t, std::vector<D88RecordHeader>> tracks;
};

// The reader's stop as the listing tells it: an image that is there but
// cannot be selected is told apart from a file without one, and a run that
// stops with no other reason found no record with the ID it wants.
FactKind ReasonOf(D88Stop stop, bool anyImage) {
  switch (stop) {
    case D88Stop::kNoImage:
      return anyImage ? FactKind::kImageUnreadable : FactKind::kNoImage;
    case D88Stop::kBadSizeCode:
    case D88Stop::kNone:
      return FactKind::kLastRecord;
    default:
      return KindOf(stop);
  }
}

StopFacts Explain(D88Reader& reader, const CutRun& run, HeaderCache& headers) {
  const D88RunMap& map = run.map;
  StopFacts stop;
  stop.track = map.track;
  stop.c = map.c;
  stop.h = map.h;
  stop.r = map.r;
  stop.n = map.n;
  stop.reason = ReasonOf(map.stop, reader.GetImageCount() > 0);
  const D88SectorLocation& where = map.where;
  stop.record = where.records;
  stop.claims = where.sectorCount;
  stop.dataSize = where.dataSize;
  stop.chunk = run.chunk;
  stop.entry = static_cast<uint32_t>(reader.GetTrackOffset(map.track));
  stop.diskSize = static_cast<uint32_t>(reader.GetDiskSize());
  if (stop.reason == FactKind::kLastRecord ||
      stop.reason == FactKind::kZeroCount ||
      stop.reason == FactKind::kFileEndsInWalk) {
    // The records the search read: is the sector among them with another
    // size code? And does the listing's walk, which passes records
    // claiming 0, read on past where the search ended?
    const std::vector<D88RecordHeader>& read =
        headers.Get(map.track, where.records + 1);
    for (int32_t i = 0;
         i < where.records && i < static_cast<int32_t>(read.size()); ++i) {
      const D88RecordHeader& record = read[static_cast<size_t>(i)];
      if (record.c == stop.c && record.h == stop.h && record.r == stop.r &&
          record.n != stop.n) {
        stop.otherN = record.n;
        break;
      }
    }
    stop.listingReadsOn = stop.reason == FactKind::kZeroCount &&
                          static_cast<int32_t>(read.size()) > where.records;
  }
  return stop;
}

}  // namespace

StopFacts ExplainStop(D88Reader& reader, const CutRun& run) {
  HeaderCache headers(reader);
  return Explain(reader, run, headers);
}

std::vector<CutFacts> GatherCuts(D88Reader& reader) {
  std::vector<CutRun> runs;
  MapCuts(reader, runs);
  HeaderCache headers(reader);
  std::vector<CutFacts> cuts;
  for (const CutRun& run : runs) {
    CutFacts facts;
    const CutEntry& entry = *run.entry;
    facts.name = entry.name;
    facts.first[0] = entry.track;
    facts.first[1] = entry.c;
    facts.first[2] = entry.h;
    facts.first[3] = entry.r;
    facts.first[4] = entry.n;
    facts.sectors = run.sectors;
    facts.of = run.of;
    facts.written = CutWritesFile(run.map.total);
    facts.tracks = run.tracks;
    for (const D88Chunk& chunk : run.chunks) {
      if (!chunk.whole) {
        // In d88cut's file only when it writes one.
        facts.partialBytes = facts.written ? chunk.length : 0;
        continue;
      }
      const std::vector<D88RecordHeader>& read =
          headers.Get(chunk.track, chunk.record + 1);
      if (chunk.record >= static_cast<int32_t>(read.size())) {
        continue;
      }
      const D88RecordHeader& record = read[static_cast<size_t>(chunk.record)];
      if (IsMarked(record)) {
        MarkedSector marked;
        marked.track = chunk.track;
        marked.c = record.c;
        marked.h = record.h;
        marked.r = record.r;
        marked.n = record.n;
        marked.status = record.Status();
        marked.deleted = record.DeletedMark() == kDeletedMark;
        facts.marked.push_back(marked);
      }
    }
    facts.stopped = run.map.stop != D88Stop::kNone;
    if (facts.stopped) {
      facts.stop = Explain(reader, run, headers);
    }
    cuts.push_back(std::move(facts));
  }
  return cuts;
}

}  // namespace d88
