/*
 * Turns d88ls's facts into lines in the output's language. Each Words method formats one kind of
 * fact: a media or status byte, an ID group, a track's head or label, a note, an image line, a
 * stop, a cut. The Tr, TrN and TrC calls fetch the translated message, and TrN picks its form by
 * the count given. Cut builds a cut's text from its marked sectors and stop, with Stop also used
 * by the put words. CutSummary joins Cut's two parts, while CutFileText uses the cut's counts
 * alone. Clauses gives the separator between clauses of a line.
 */
#include "words.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "cut_table.h"
#include "d88_text.h"
#include "text_format.h"

namespace d88 {

namespace {

// Most marked sectors named in a cut's line; the rest are counted.
constexpr size_t kMaxNamedSectors = 8;

// Joins pieces with `between`, which goes only between pieces, e.g. {"a", "b"} with ", " gives "a,
// b"; no pieces give "".
std::string Join(const std::vector<std::string>& pieces, const char* between) {
  std::string text;
  for (const std::string& piece : pieces) {
    if (!text.empty()) {
      text += between;
    }
    text += piece;
  }
  return text;
}

// Each R number becomes "R<n>", joined by commas, e.g. {1, 9} gives "R1, R9".
std::string RList(const std::vector<int32_t>& rs) {
  std::vector<std::string> pieces;
  pieces.reserve(rs.size());
  for (const int32_t r : rs) {
    pieces.push_back(Format("R%d", r));
  }
  return Join(pieces, ", ");
}

}  // namespace

// English with text names off, so names are escaped rather than decoded.
Words Words::English() { return Words(Translator::English(), false); }

// The user's language, with text names only when the output is UTF-8.
Words Words::Local() { return Words(Translator::User(), OutputIsUtf8()); }

// A language chosen by code shows names as text, whatever the output is.
Words Words::ForLanguage(std::string_view code) {
  return Words(Translator::ForLanguage(code), true);
}

// With text names on, a name that decodes from Shift JIS is shown decoded. When decoding fails, or
// text names are off, EscapeName writes it with escapes.
std::string Words::ShownName(const std::string& name) const {
  std::string text;
  if (textNames && DecodeShiftJis(name, text)) {
    return text;
  }
  return EscapeName(name);
}

// The five media codes have fixed names, and any other byte gives "unknown".
std::string Words::MediaName(int32_t mediaType) const {
  switch (mediaType) {
    case 0x00:
      return "2D";
    case 0x10:
      return "2DD";
    case 0x20:
      return "2HD";
    case 0x30:
      return "1D";
    case 0x40:
      return "1DD";
    default:
      return Tr("unknown");
  }
}

// Known status bytes get words, and any other byte is shown as 0x and two hex digits.
std::string Words::StatusName(uint8_t status) const {
  switch (status) {
    case kStatusOk:
      return Tr("ok");
    case kStatusDeletedData:
      return Tr("deleted data");
    case kStatusIdCrcError:
      return Tr("ID CRC error");
    case kStatusDataCrcError:
      return Tr("data CRC error");
    case kStatusNoAddressMark:
      return Tr("no address mark");
    case kStatusNoDataMark:
      return Tr("no data mark");
    default:
      return Format("0x%02X", status);
  }
}

const char* Words::Clauses() const {
  // TRANSLATORS: between the clauses of a line, as in "PROG  96 of 96
  // sectors, written; 1 with a data CRC error: ...; stops at ...".
  return Tr("; ");
}

// An unknown density byte is shown by its value.
std::string Words::DensityName(uint8_t density) const {
  switch (density) {
    case kDensityDouble:
      return Tr("double density (MFM)");
    case kDensitySingle:
      return Tr("single density (FM)");
    default:
      return Format(Tr("density byte 0x%02X"), density);
  }
}

// Only kWriteProtected and zero have words; any other value is shown as its byte.
std::string Words::WriteProtectName(int32_t writeProtect) const {
  if (writeProtect == kWriteProtected) {
    return Tr("write-protected");
  }
  if (writeProtect == 0) {
    return Tr("not write-protected");
  }
  return Format(Tr("write-protect byte 0x%02X"), writeProtect);
}

// Builds a compact ID run, e.g. "C0 H0 R1-16 N1". It adds " xN" when the run repeats, the data
// size in parentheses when oddSize is set, " FM" for single density, another density by its byte,
// and an interleave when one is above 0.
std::string Words::Group(const IdGroup& group) const {
  std::string text = Format("C%d H%d R%d", group.c, group.h, group.firstR);
  // A single R prints alone, e.g. "R1" rather than "R1-1".
  if (group.lastR != group.firstR) {
    text += Format("-%d", group.lastR);
  }
  text += Format(" N%d", group.n);
  if (group.repeats > 1) {
    text += Format(" x%d", group.repeats);
  }
  if (group.oddSize) {
    // Appended apart: g++ 12 at -O2 warns falsely (-Wrestrict) about
    // " " + std::string.
    text += ' ';
    text +=
        Format(TrN("(%d byte)", "(%d bytes)", group.dataSize), group.dataSize);
  }
  // Double density adds nothing, and single density adds " FM".
  if (group.density == kDensitySingle) {
    text += " FM";
  } else if (group.density != kDensityDouble) {
    text += ' ';
    text += Format(Tr("density 0x%02X"), group.density);
  }
  if (group.interleave > 0) {
    text += Format(Tr(", interleave %d"), group.interleave);
  }
  return text;
}

std::string Words::TrackHead(const TrackFacts& track) const {
  // Every head starts with the track index right-aligned in three columns and two spaces, e.g. "
  // 5  ".
  if (track.unformatted) {
    return Format("%3d  ", track.track) + Tr("unformatted");
  }
  const auto listed = static_cast<int32_t>(track.records.size());
  if (listed == 0) {
    return Format("%3d  ", track.track) + Tr("no records");
  }
  // A truncated track adds "+" to the count and takes no plural form.
  if (track.truncated) {
    return Format("%3d  ", track.track) + Format(Tr("%d+ sectors"), listed) +
           "  ";
  }
  // Heads with sectors end in two spaces for what follows them on the line; the unformatted and
  // empty heads do not.
  return Format("%3d  ", track.track) +
         Format(TrN("%d sector", "%d sectors", listed), listed) + "  ";
}

std::string Words::TrackLabel(const TrackFacts& track) const {
  if (track.unformatted) {
    return Format(Tr("track index %d: unformatted"), track.track);
  }
  if (track.records.empty()) {
    return Format(Tr("track index %d: no records"), track.track);
  }
  // C and H come from the first record only.
  return Format(Tr("track index %d: C%d H%d"), track.track,
                track.records.front().c, track.records.front().h);
}

std::string Words::Note(const TrackNote& note) const {
  switch (note.kind) {
    case FactKind::kListCut:
      // count is where the list stops and claims is the first record's count.
      return Format(Tr("the list stops at %d records; the track's walk goes "
                       "on (the first record claims %d)"),
                    note.count, note.claims);
    case FactKind::kClaimsDiffer:
      // A claim of zero gets its own sentence: a sector search ends at once while the listing's
      // walk reads on. The plural follows the records the walk found.
      if (note.claims == 0) {
        return Format(
            TrN("the first record claims 0 records, so a search for a sector "
                "(as d88cut makes) ends there and finds nothing; this "
                "listing's walk reads on: %d record",
                "the first record claims 0 records, so a search for a sector "
                "(as d88cut makes) ends there and finds nothing; this "
                "listing's walk reads on: %d records",
                note.count),
            note.count);
      }
      // Here the plural follows the claim, e.g. claims 16 and count 20 give "the first record
      // claims 16 records; the track's walk reaches 20".
      return Format(TrN("the first record claims %d record; the track's walk "
                        "reaches %d",
                        "the first record claims %d records; the track's walk "
                        "reaches %d",
                        note.claims),
                    note.claims, note.count);
    case FactKind::kRunsOn:
      // track names the track whose records the walk runs into.
      if (note.claims == 0) {
        return Format(
            Tr("the first record claims 0 records: a search for a sector (as "
               "d88cut makes) ends there, while this listing's walk runs on "
               "past the track's records into track %d's"),
            note.track);
      }
      return Format(Tr("the counts its records claim do not end the track's "
                       "walk at its last record: it runs on into track %d's "
                       "records"),
                    note.track);
    case FactKind::kShortData:
      // The plural changes the verb and the possessive too: "holds ... its" against "hold ...
      // their".
      return Format(TrN("%d sector holds less data than its size code says",
                        "%d sectors hold less data than their size code says",
                        note.count),
                    note.count);
    case FactKind::kLongData:
      return Format(TrN("%d sector holds more data than its size code says",
                        "%d sectors hold more data than their size code says",
                        note.count),
                    note.count);
    case FactKind::kMixedSizes: {
      std::vector<std::string> codes;
      // Each size code in values becomes "N<n>", e.g. {1, 3} gives "sector sizes differ: N1, N3".
      for (const int32_t n : note.values) {
        codes.push_back(Format("N%d", n));
      }
      return Format(Tr("sector sizes differ: %s"), Join(codes, ", ").c_str());
    }
    case FactKind::kOddIds:
      return Format(Tr("the IDs are not R 1 to %d of one cylinder and head"),
                    note.count);
    case FactKind::kStatus: {
      // values holds the R numbers of the sectors with this status, and count says how many there
      // are.
      const std::string rs = RList(note.values);
      switch (note.status) {
        case kStatusIdCrcError:
          return Format(TrN("%d sector has an ID CRC error: %s",
                            "%d sectors have an ID CRC error: %s", note.count),
                        note.count, rs.c_str());
        case kStatusDataCrcError:
          return Format(TrN("%d sector has a data CRC error: %s",
                            "%d sectors have a data CRC error: %s", note.count),
                        note.count, rs.c_str());
        case kStatusNoAddressMark:
          return Format(TrN("%d sector has no address mark: %s",
                            "%d sectors have no address mark: %s", note.count),
                        note.count, rs.c_str());
        case kStatusNoDataMark:
          return Format(TrN("%d sector has no data mark: %s",
                            "%d sectors have no data mark: %s", note.count),
                        note.count, rs.c_str());
        default:
          return Format(
              TrN("%d sector has the status byte 0x%02X: %s",
                  "%d sectors have the status byte 0x%02X: %s", note.count),
              note.count, note.status, rs.c_str());
      }
    }
    case FactKind::kDeleted:
      return Format(TrN("%d sector is marked deleted: %s",
                        "%d sectors are marked deleted: %s", note.count),
                    note.count, RList(note.values).c_str());
    case FactKind::kInsideHeader:
      return Format(Tr("table entry %" PRId64
                       " points inside the image's %d-byte header"),
                    note.entry, kImageHeaderSize);
    case FactKind::kSameAsTrack:
      return Format(Tr("starts where track %d starts: the same records"),
                    note.track);
    case FactKind::kInsideTrack:
      // Here entry carries the offset into that track's records.
      return Format(Tr("starts inside track %d's records, at offset %" PRId64),
                    note.track, note.entry);
    case FactKind::kTrackPastImage:
      return Format(Tr("table entry %" PRId64
                       " points past the image's end (disk size %" PRId64 ")"),
                    note.entry, note.diskSize);
    case FactKind::kDiskSizeUnusable:
      // Shares its sentence with the stop of the same kind.
      return DiskSizeTooLarge(note.diskSize);
    case FactKind::kTrackUnreachable:
      return Format(Tr("table entry %" PRId64
                       " leads 2 GiB or more into the file, past what the "
                       "reader reads"),
                    note.entry);
    case FactKind::kFileEndsBeforeTrack:
      return Format(Tr("table entry %" PRId64
                       ": the file ends before the track's first record"),
                    note.entry);
    default:  // no note is of this kind
      break;
  }
  return "";
}

std::string Words::ImageLine(const ImageFacts& image) const {
  const std::string shownName = ShownName(image.name);
  // diskSize is cast through uint32_t to int64_t, so the field prints as an unsigned 32-bit
  // number, e.g. a stored -1 prints as 4294967295.
  std::string line =
      Format(Tr("image %d  \"%s\"  media type 0x%02X (%s)  disk size %" PRId64
                " bytes"),
             image.index, shownName.c_str(), image.mediaType,
             MediaName(image.mediaType).c_str(),
             static_cast<int64_t>(static_cast<uint32_t>(image.diskSize)));
  // Write protection is said only when its byte is not zero.
  if (image.writeProtect != 0) {
    line += "  " + WriteProtectName(image.writeProtect);
  }
  return line;
}

std::string Words::ImageUnreadable(const ImageFacts& image) const {
  return Format(Tr("image %d: cannot be read"), image.index);
}

std::string Words::ShortTable(const ImageFacts& image) const {
  // The table is 4 bytes per entry from kTrackTableOffset, so the first track's byte is
  // kTrackTableOffset + 4 * entries, e.g. 10 entries add 40.
  return Format(Tr("track table of %d entries: the first track starts at "
                   "byte %d"),
                image.tableEntries, kTrackTableOffset + 4 * image.tableEntries);
}

std::string Words::MediaNote(const ImageFacts& image) const {
  const std::string name = MediaName(image.mediaType);
  switch (image.mediaMismatch) {
    case MediaMismatch::kNone:
      return "";
    case MediaMismatch::kUnknownType:
      return Format(Tr("media type 0x%02X is none of the types the format "
                       "defines"),
                    image.mediaType);
    case MediaMismatch::kTrackTooLarge:
      // largestTrack is the data bytes of the largest track.
      return Format(Tr("media type 0x%02X (%s) does not fit the tracks: one "
                       "holds %d bytes of data, more than a double-density "
                       "track can"),
                    image.mediaType, name.c_str(), image.largestTrack);
    case MediaMismatch::kTooManyTracks:
      return Format(Tr("media type 0x%02X (%s) does not fit the tracks: they "
                       "go up to track index %d, past a 2D disk's 42 "
                       "cylinders"),
                    image.mediaType, name.c_str(), image.lastTrack);
  }
  return "";
}

std::string Words::Summary(const ImageFacts& image) const {
  int32_t tracks = 0;
  int32_t unformatted = 0;
  // Counts only tracks that have records and start at or past the header's end, together with how
  // many of those are unformatted.
  for (const TrackFacts& track : image.tracks) {
    // Bytes of the header read as records are no track.
    if (track.records.empty() ||
        static_cast<uint32_t>(track.offset) < image.HeaderEnd()) {
      continue;
    }
    ++tracks;
    unformatted += track.unformatted ? 1 : 0;
  }
  // Unused is the table's entries minus every listed track, the skipped ones included, e.g. 164
  // entries and 80 tracks give 84.
  const int32_t unused =
      image.tableEntries - static_cast<int32_t>(image.tracks.size());
  // The plural follows tracks, and the unformatted count is said only when there is at least one.
  std::string text =
      unformatted == 0
          ? Format(TrN("%d track", "%d tracks", tracks), tracks)
          : Format(TrN("%d track, %d of them unformatted",
                       "%d tracks, %d of them unformatted", tracks),
                   tracks, unformatted);
  // Joined by Clauses, e.g. "80 tracks; 84 of the 164 table entries are unused".
  return text + Clauses() +
         Format(TrN("%d of the %d table entries is unused",
                    "%d of the %d table entries are unused", unused),
                unused, image.tableEntries);
}

std::string Words::TrailingBytes(int64_t bytes) const {
  return Format(TrN("%" PRId64 " byte after the last image",
                    "%" PRId64 " bytes after the last image", bytes),
                bytes);
}

std::string Words::NoImage(const char* path) const {
  return Format(Tr("%s: no complete disk image"), path);
}

std::string Words::CutHeading() const {
  return Format(Tr("What d88cut does with image %d:"), kCutImage);
}

std::string Words::Stop(const StopFacts& stop) const {
  // Reasons about the track's records build text and go on to the neighbour clause below. Every
  // other reason returns its sentence at once.
  std::string text;
  switch (stop.reason) {
    case FactKind::kNoImage:
      return Tr("the file holds no complete disk image");
    case FactKind::kImageUnreadable:
      return Format(Tr("image %d's header cannot be read"), kCutImage);
    case FactKind::kTrackOutsideTable:
      // The table's last index is kTrackCount - 1.
      return Format(
          Tr("track index %d is past the track table, which ends at %d"),
          stop.track, kTrackCount - 1);
    case FactKind::kTrackAbsent:
      return Tr("the track is absent (its table entry is 0)");
    case FactKind::kTrackPastImage:
      return Format(Tr("the track is absent: its table entry %" PRId64
                       " points past the image's end (disk size %" PRId64 ")"),
                    stop.entry, stop.diskSize);
    case FactKind::kDiskSizeUnusable:
      return DiskSizeTooLarge(stop.diskSize);
    case FactKind::kTrackUnreachable:
      return Format(Tr("the track's table entry %" PRId64
                       " leads 2 GiB or more into the file, past what the "
                       "reader reads"),
                    stop.entry);
    case FactKind::kFileEndsBeforeTrack:
      return Format(Tr("the file ends before the track's first record (table "
                       "entry %" PRId64 ")"),
                    stop.entry);
    case FactKind::kLastRecord:
      // record is where the walk ends and claims is that record's count, which picks the plural.
      text = Format(TrN("no record with that ID on the track: its walk ends at "
                        "record %d, which claims %d record",
                        "no record with that ID on the track: its walk ends at "
                        "record %d, which claims %d records",
                        stop.claims),
                    stop.record, stop.claims);
      break;
    case FactKind::kZeroCount:
      // listingReadsOn adds that the listing's walk passes the zero-claim record and reads on.
      text = stop.listingReadsOn
                 ? Format(Tr("the search for it ends before it, at record %d, "
                             "which claims 0 records (the listing's walk, "
                             "which passes such records, reads on)"),
                          stop.record)
                 : Format(Tr("the search for it ends before it, at record %d, "
                             "which claims 0 records"),
                          stop.record);
      break;
    case FactKind::kShortData:
      // dataSize and chunk fill the two numbers, e.g. 128 and 256 give "the sector holds 128 bytes
      // of data, fewer than 256".
      return Format(Tr("the sector holds %d bytes of data, fewer than %d"),
                    stop.dataSize, stop.chunk);
    case FactKind::kFileEndsInData:
      return Tr("the file ends inside the sector's data");
    case FactKind::kFileEndsInWalk:
      text = Format(TrN("the file ends after %d record of the track's walk, "
                        "before the sector",
                        "the file ends after %d records of the track's walk, "
                        "before the sector",
                        stop.record),
                    stop.record);
      break;
    default:  // no run stops for this
      return "";
  }
  // An otherN of 0 or more adds the sector with the same C, H and R but another size code, e.g.
  // otherN 2 adds "; C0 H0 R1 is there with N2".
  if (stop.otherN >= 0) {
    text += Clauses() + Format(Tr("C%d H%d R%d is there with N%d"), stop.c,
                               stop.h, stop.r, stop.otherN);
  }
  return text;
}

// count holds the name and the sector count. rest holds "written" or "not written", then a clause
// for each group of marked sectors, then the stop.
Words::CutText Words::Cut(const CutFacts& cut) const {
  CutText text;
  text.count =
      Format(TrN("%s  %d of %d sector,", "%s  %d of %d sectors,", cut.of),
             cut.name, cut.sectors, cut.of);
  text.rest = cut.written ? Tr("written") : Tr("not written");

  // The marked sectors, by kind, in the order the run meets them.
  struct Kind {
    // One group of marked sectors, either deleted or of one status, holding each sector's place in
    // the order met.
    bool deleted;
    uint8_t status;
    std::vector<std::string> sectors;
  };
  std::vector<Kind> kinds;
  // Finds the group for the flag and status and makes it when new, so groups keep the order their
  // first sector was met in. The pointer is taken after any push_back, so it stays valid for the
  // push that follows.
  auto add = [&](bool deleted, uint8_t status, const MarkedSector& sector) {
    Kind* kind = nullptr;
    for (Kind& seen : kinds) {
      if (seen.deleted == deleted && seen.status == status) {
        kind = &seen;
      }
    }
    if (kind == nullptr) {
      kinds.push_back({deleted, status, {}});
      kind = &kinds.back();
    }
    kind->sectors.push_back(Format(Tr("track %d, C%d H%d R%d"), sector.track,
                                   sector.c, sector.h, sector.r));
  };
  for (const MarkedSector& sector : cut.marked) {
    // A deleted sector can have a CRC error as well; deleted data is said
    // as deleted.
    if (sector.deleted || sector.status == kStatusDeletedData) {
      add(true, kStatusOk, sector);
    }
    // A sector with another status also joins that status's group, so one sector can be named in
    // two groups.
    if (sector.status != kStatusOk && sector.status != kStatusDeletedData) {
      add(false, sector.status, sector);
    }
  }
  for (Kind& kind : kinds) {
    const auto count = static_cast<int64_t>(kind.sectors.size());
    // Past kMaxNamedSectors the list keeps the first ones and counts the rest, e.g. 11 sectors
    // name 8 and add "and 3 more", while count still says 11.
    if (kind.sectors.size() > kMaxNamedSectors) {
      const auto more =
          static_cast<int64_t>(kind.sectors.size() - kMaxNamedSectors);
      kind.sectors.resize(kMaxNamedSectors);
      kind.sectors.push_back(Format(
          TrN("and %" PRId64 " more", "and %" PRId64 " more", more), more));
    }
    // TRANSLATORS: between the sectors of a list, each "track 21, C10 H1
    // R9".
    const std::string list = Join(kind.sectors, TrC("between sectors", "; "));
    std::string said;
    if (kind.deleted) {
      said = Format(TrN("%" PRId64 " marked deleted: %s",
                        "%" PRId64 " marked deleted: %s", count),
                    count, list.c_str());
    } else {
      switch (kind.status) {
        case kStatusIdCrcError:
          said = Format(TrN("%" PRId64 " with an ID CRC error: %s",
                            "%" PRId64 " with an ID CRC error: %s", count),
                        count, list.c_str());
          break;
        case kStatusDataCrcError:
          said = Format(TrN("%" PRId64 " with a data CRC error: %s",
                            "%" PRId64 " with a data CRC error: %s", count),
                        count, list.c_str());
          break;
        case kStatusNoAddressMark:
          said = Format(TrN("%" PRId64 " with no address mark: %s",
                            "%" PRId64 " with no address mark: %s", count),
                        count, list.c_str());
          break;
        case kStatusNoDataMark:
          said = Format(TrN("%" PRId64 " with no data mark: %s",
                            "%" PRId64 " with no data mark: %s", count),
                        count, list.c_str());
          break;
        default:
          said =
              Format(TrN("%" PRId64 " with the status byte 0x%02X: %s",
                         "%" PRId64 " with the status byte 0x%02X: %s", count),
                     count, kind.status, list.c_str());
          break;
      }
    }
    // Each group becomes one clause after "written" or "not written".
    text.rest += Clauses() + said;
  }

  if (cut.stopped) {
    const StopFacts& stop = cut.stop;
    // Without an image there is no place to name, so the reason follows a colon.
    if (stop.reason == FactKind::kNoImage ||
        stop.reason == FactKind::kImageUnreadable) {
      text.rest += ": " + Stop(stop);
    } else {
      text.rest +=
          Clauses() + Format(Tr("stops at track %d, C%d H%d R%d N%d: %s"),
                             stop.track, stop.c, stop.h, stop.r, stop.n,
                             Stop(stop).c_str());
    }
  }
  return text;
}

std::string Words::DiskSizeTooLarge(int64_t diskSize) const {
  return Format(Tr("the image's disk size field, %" PRId64
                   ", is 2 GiB or more: the reader takes every track as "
                   "past the image's end"),
                diskSize);
}

std::string Words::CutSummary(const CutFacts& cut) const {
  const CutText text = Cut(cut);
  // The count and the rest are joined by one space.
  return text.count + " " + text.rest;
}

std::string Words::CutFileText(const CutFacts& cut) const {
  // A cut that did not stop gives only its sector count.
  if (!cut.stopped) {
    return Format(TrN("%s: %d sector", "%s: %d sectors", cut.sectors), cut.name,
                  cut.sectors);
  }
  if (cut.partialBytes > 0) {
    // Here the plural follows partialBytes, e.g. 95 of 96 sectors and 12 bytes give "... and 12
    // bytes of the next, the rest zeros".
    return Format(TrN("%s: %d of %d sectors and %d byte of the next, the rest "
                      "zeros",
                      "%s: %d of %d sectors and %d bytes of the next, the rest "
                      "zeros",
                      cut.partialBytes),
                  cut.name, cut.sectors, cut.of, cut.partialBytes);
  }
  // No sector read and none written: "the rest zeros" would suggest a
  // file of zeros, where there is no file at all.
  if (cut.sectors == 0 && cut.partialBytes == 0) {
    return Format(
        TrN("%s: %d of %d sector: nothing is cut, no file written",
            "%s: %d of %d sectors: nothing is cut, no file written", cut.of),
        cut.name, cut.sectors, cut.of);
  }
  // Some sectors were cut, and the rest of the file is zeros; the plural follows cut.of.
  return Format(TrN("%s: %d of %d sector, the rest zeros",
                    "%s: %d of %d sectors, the rest zeros", cut.of),
                cut.name, cut.sectors, cut.of);
}

// Escapes every byte outside printable ASCII, and the backslash and double quote too, as \xNN. The
// escapes then stand apart from the name's bytes and the name can sit in quotes, e.g. A"B becomes
// A\x22B.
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

// ESPIPE and ENODEV get sentences of their own. Any other nonzero error gets strerror's text, and
// zero gives "unknown error".
const char* OpenFailureText(const Words& words, int error) {
  if (error == ESPIPE) {
    return words.Tr("cannot seek in it (a pipe is not an image file)");
  }
  if (error == ENODEV) {
    return words.Tr("it is a device, not an image file");
  }
  return error != 0 ? std::strerror(error) : words.Tr("unknown error");
}

}  // namespace d88
