// What d88cut does with each row of its cut table: the reader maps each run
// with the walk ReadSectors reads it with, so the counts are d88cut's own;
// the record headers along the way tell which sectors are marked and, where
// a run stops short, more about why.
#include "cut_facts.h"

#include <utility>

#include "records.h"

namespace d88 {

namespace {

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

StopFacts Explain(D88Reader& reader, const CutRun& run) {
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
    // The records the search read are the first where.records of the
    // track's listing walk, which makes the same steps: is the sector among
    // them with another size code? And does the listing's walk, which
    // passes records claiming 0, read on past where the search ended?
    D88TrackWalk walk;
    D88RecordHeader record;
    int32_t listed = 0;
    if (reader.StartTrackWalk(map.track, walk)) {
      while (listed <= where.records && reader.NextRecord(walk, record)) {
        if (listed < where.records && stop.otherN < 0 && record.c == stop.c &&
            record.h == stop.h && record.r == stop.r && record.n != stop.n) {
          stop.otherN = record.n;
        }
        ++listed;
      }
    }
    stop.listingReadsOn =
        stop.reason == FactKind::kZeroCount && listed > where.records;
  }
  return stop;
}

}  // namespace

StopFacts ExplainStop(D88Reader& reader, const CutRun& run) {
  return Explain(reader, run);
}

std::vector<CutFacts> GatherCuts(D88Reader& reader) {
  std::vector<CutRun> runs;
  MapCuts(reader, runs);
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
      // In d88cut's file only when it writes one.
      const bool inFile = facts.written && (chunk.whole || chunk.length > 0);
      if (inFile &&
          (facts.cutTracks.empty() || facts.cutTracks.back() != chunk.track)) {
        facts.cutTracks.push_back(chunk.track);
      }
      if (!chunk.whole) {
        facts.partialBytes = facts.written ? chunk.length : 0;
        continue;
      }
      // The record the chunk came from, as the run map says.
      D88RecordHeader record;
      if (!reader.ReadRecordHeaderAt(chunk.recordOffset, record)) {
        continue;
      }
      if (IsMarked(record)) {
        MarkedSector marked;
        marked.track = chunk.track;
        marked.record = chunk.record;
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
      facts.stop = Explain(reader, run);
    }
    cuts.push_back(std::move(facts));
  }
  return cuts;
}

}  // namespace d88
