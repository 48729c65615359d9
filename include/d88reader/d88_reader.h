// D88Reader: reads the disk images stored in a D88 file.
//
// Typical use:
//
//   static d88::D88Reader reader;
//   if (reader.Open("game.d88") && reader.SelectImage(0)) {
//     ...
//   }
//
// The reader reads an image file's bytes from one of two sources: a file it
// opens by name (Open), read through the C library's streams, or bytes the
// caller already holds in memory (OpenMemory), which must stay valid and
// unchanged until the reader is closed or opens something else. Every walk,
// lookup and copy is the same code whatever the source, so the two give
// the same answers for the same bytes.
//
// The reader knows the start offsets of up to kMaxImages disk images in the
// file. One image at a time is selected: its track table, disk size, media
// type, write-protect byte and name are loaded into the reader. Between
// calls it keeps that, the sector numbering range runs wrap at, for a file
// a 64 KiB window of the file's bytes and the file position, and a note of
// how far the last search walk got and the cylinders and heads it passed on
// the way, so that a search from the same track start that wants none of
// them goes on from there instead of passing the same records again (a
// long chain of records that many tracks point at is walked once). It
// keeps nothing else: no copy of what a walk found.
//
// The reader never prints and keeps no error code: every operation reports
// failure as `false` or as a count of 0. It allocates nothing and throws
// nothing. The window lives inside it, so a reader is about 66 KiB: give it
// static storage or a heap allocation of the caller's (a thread's stack may
// be smaller; WebAssembly's default stack is 64 KiB). Calls must not
// overlap. The file must not change while it is open; a program that must
// know it did not reads the file once into memory and opens that.
#ifndef D88CUT_READER_D88_READER_H_
#define D88CUT_READER_D88_READER_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "d88reader/d88_format.h"
#include "d88reader/d88reader_export.h"

namespace d88 {

// One sector record header as it is stored, for listings: where it lies,
// the sector ID, the record count it claims for its track, the size of the
// data after it, and header bytes 6 to 13, which the reader's walks do not
// use; the accessors name them.
struct D88RecordHeader {
  // Offset of the record's first byte from the start of its disk image.
  int64_t offset;
  uint8_t c;
  uint8_t h;
  uint8_t r;
  uint8_t n;
  // The records its track claims to hold (header bytes 4 and 5).
  int32_t sectorCount;
  // The data bytes that follow the header (bytes 14 and 15).
  int32_t dataSize;
  // Header bytes 6 to 13, raw.
  uint8_t flags[kSectorFlagsSize];

  // Byte 6: kDensityDouble (MFM) or kDensitySingle (FM); other values are
  // not defined by the format.
  uint8_t Density() const { return flags[kDensityOffset - kSectorFlagsOffset]; }
  // Byte 7: kDeletedMark when the sector carries a deleted-data mark, else 0.
  uint8_t DeletedMark() const {
    return flags[kDeletedMarkOffset - kSectorFlagsOffset];
  }
  // Byte 8: the status the drive reported (kStatusOk, kStatusDataCrcError,
  // ...).
  uint8_t Status() const { return flags[kStatusOffset - kSectorFlagsOffset]; }
  // Bytes 9 to 13, reserved: 5 bytes.
  const uint8_t* Reserved() const {
    return flags + (kStatusOffset + 1 - kSectorFlagsOffset);
  }
};

// Why a sector is not where a read looks for it, or why a run of sectors
// stops. Every sector operation ends in one of these; a read reports it
// only as a short count, the Locate functions name it.
enum class D88Stop : int32_t {
  kNone = 0,             // found; for a run: it got every byte it wanted
  kNoImage,              // no file is open, or no image is selected
  kBadSizeCode,          // a run's size code is outside 0 to 23
  kTrackOutsideTable,    // the track index is outside 0 to kTrackCount - 1
  kTrackAbsent,          // the track's table entry is 0
  kTrackPastImage,       // the entry is greater than the image's disk size
  kDiskSizeUnusable,     // the disk size field is 2 GiB or more: every
                         // entry counts as past it
  kTrackUnreachable,     // the entry is 2 GiB or more, or leads past 2 GiB
                         // into the file
  kFileEndsBeforeTrack,  // the file ends before the track's first header
  kFileEndsInWalk,       // the file ends inside a later record header
  kZeroCount,            // the walk ends at a record claiming 0 records
  kLastRecord,           // the walk ends at the record its count names the
                         // last, without the sector
  kShortData,            // the sector's data is shorter than the run's
                         // chunk
  kFileEndsInData,       // the file ends inside the bytes to read
};

// Where a sector lies, or how its search ended.
struct D88SectorLocation {
  D88Stop stop;
  // File offset of the track's first record; -1 when the lookup of the
  // track failed.
  int64_t trackStart;
  // Records the walk read, the one that matched or ended it included.
  int32_t records;
  // The record that matched, or that ended the walk (kZeroCount,
  // kLastRecord): its file offset, the count it claims and its data size.
  // The data follows the 16-byte header. Zero when there is none.
  int64_t recordOffset;
  int32_t sectorCount;
  int32_t dataSize;
};

// One piece of a run: where the bytes lie in the file, how many there are,
// and the record they belong to.
struct D88Chunk {
  int64_t offset;  // file offset of the first byte
  int32_t length;  // bytes the run takes from there
  // File offset of the record header the bytes belong to; they follow it.
  int64_t recordOffset;
  // False for the piece of the sector that ended the run (data shorter than
  // the chunk, or cut short by the end of the file): ReadSectors copies it
  // into the buffer without counting it.
  bool whole;
  int32_t track;
  uint8_t c;
  uint8_t h;
  uint8_t r;
  uint8_t n;
  // The record's position in its track's walk, from 0.
  int32_t record;
};

// The record headers one walk of a run read: every header from the track's
// first record up to the one the walk ended at, in stored order, lies in
// [first, end) of the file. The bytes between them are the records' data,
// which the walk passed over. A walk that read no header (the file ends
// before the track) has end == first.
struct D88WalkRange {
  int32_t track;
  int64_t first;
  int64_t end;
};

// What LocateSectors finds: the chunks ReadSectors would read, the walks
// that found them, and where and why the run stops.
struct D88RunMap {
  // In: room for the chunks. A run of `length` bytes of 128 << n byte
  // sectors has at most (length + chunk - 1) / chunk of them.
  D88Chunk* chunks;
  int32_t capacity;
  // Out: chunks found (those beyond `capacity` are counted but not
  // stored), and the bytes in whole chunks: what ReadSectors returns.
  int32_t count;
  int32_t total;
  // In: room for the walks, which may be none. A run makes at most one
  // walk for each track it reads from or stops on (tracks whose table
  // entries are equal share one), so never more than the sectors it wants
  // plus one.
  // Out: walks made (those beyond `walkCapacity` are counted but not
  // stored).
  D88WalkRange* walks;
  int32_t walkCapacity;
  int32_t walkCount;
  // Why the run stops (kNone: it got everything), the sector it wanted
  // then, and how that sector's search ended.
  D88Stop stop;
  int32_t track;
  int32_t c;
  int32_t h;
  int32_t r;
  int32_t n;
  D88SectorLocation where;
};

// A track's listing walk, as ReadSectorIds and ReadRecordHeaders make it:
// from the track's first record, listing every record, one with a count of
// 0 included, until the record whose position its count names the last,
// or until the file ends. A search (ReadSector, LocateSector, the walks of
// a run) makes the same steps from the same first record and reads a
// prefix of these records: it ends earlier only at the record it finds or
// at a record claiming 0 records, which this walk lists and passes.
// StartTrackWalk fills it; NextRecord steps it. The fields are the reader's;
// `stop` says why the walk ended.
struct D88TrackWalk {
  int32_t track;
  // File position of the next record header, and its position in the
  // track from 0 (the records listed so far).
  int64_t position;
  int32_t index;
  // kNone while the walk goes on; then kLastRecord (the last record listed
  // is the one its count names the last), kFileEndsBeforeTrack or
  // kFileEndsInWalk (the file ends where the next header would be), or why
  // the track cannot be walked at all (kTrackAbsent, ...).
  D88Stop stop;
};

class D88READER_EXPORT D88Reader {
 public:
  // The reader reads no byte at or past this file position, whatever the
  // platform's file offsets can reach, so that every platform reads the
  // same bytes. A D88 file's offsets are 32-bit; only a walk through a
  // damaged track could go further.
  static constexpr int64_t kMaxFileSize = INT32_MAX;

  D88Reader();
  ~D88Reader();

  D88Reader(const D88Reader&) = delete;
  D88Reader& operator=(const D88Reader&) = delete;

  // With a path: closes any open file, opens `path` for binary reading and
  // indexes the disk images in it. True once the file is open, also when it
  // holds no complete image; false when it cannot be opened (the reader is
  // then closed). A path that cannot be read as a file counts as one that
  // cannot be opened: a directory, a pipe (the reader must seek), or a file
  // whose reading fails, as opposed to one that ends. After a false result
  // errno tells why, where the C library sets it. With nullptr: closes and
  // returns true.
  //
  // Neither form clears the last selection's track table, disk size, image
  // offset or name, and sector reads go on using them: select again after a
  // reopen before reading sectors.
  //
  // The file is opened without waiting on it: a named pipe, a socket, a
  // device or a folder is refused at once, with errno ESPIPE (pipe or
  // socket), ENODEV (device) or EISDIR (folder).
  bool Open(const char* path);

  // Like Open, for an image file's bytes the caller holds: `size` bytes at
  // `data`, which must stay valid and unchanged while the reader uses them
  // (until the next Open, OpenMemory or the reader's end). Bytes at or past
  // kMaxFileSize are not read, as in a file. True (a null `data` with a
  // `size` of 0 is an empty file); false for a null `data` with a size, and
  // the reader is then closed.
  bool OpenMemory(const uint8_t* data, size_t size);

  // Number of complete image headers found by the last Open, 0 to
  // kMaxImages; 0 while no file is open.
  int32_t GetImageCount() const;

  // Selects image `index` (0 to GetImageCount() - 1) and loads its header.
  // With no file open: false and nothing changes. Otherwise the current
  // selection is undone first, so a false result leaves no image selected.
  bool SelectImage(int32_t index);

  // The sector numbers that runs of sectors wrap at: after `last` comes
  // `first` on the next track. Defaults 1 and 16. Not checked.
  void SetSectorRange(int32_t first, int32_t last);

  // Name of the selected image: up to 16 bytes of 8-bit text, NUL-terminated.
  // Points into the reader; each selection replaces the text.
  const char* GetDiskName() const;

  // Media type byte of the selected image (0 to 255), -1 with none selected.
  int32_t GetMediaType() const;

  // Disk size field of the selected image, 0 after a selection that failed.
  // Negative for a field of 2 GiB or more.
  int32_t GetDiskSize() const;

  // Header byte 26 of the selected image: kWriteProtected when the disk is
  // write-protected, 0 when not (other values are not defined). -1 with
  // none selected.
  int32_t GetWriteProtect() const;

  // File offset of the selected image's first byte; -1 with none selected.
  int32_t GetImageOffset() const;

  // The size of the open file (or memory) in bytes, at most kMaxFileSize;
  // -1 with nothing open or when it cannot be told.
  int64_t GetFileSize();

  // How many entries the selected image's track table really has: 164
  // (kTrackCount), or fewer where the image keeps a shorter table. Such an
  // image starts its first track inside the 688-byte header, right after
  // the table's last entry, so the bytes past it are that track's first
  // record, not entries: a program that walks tracks stops here. The first
  // non-zero entry in index order tells: at byte 32 + 4 x k, the table has
  // k entries (160 and 154 occur on real disks). An entry that would end
  // the table at or before itself is a damaged entry, and the table keeps
  // 164. 0 with no image selected.
  int32_t TableEntries() const;

  // The selected image's track table entry for `track`: the offset of the
  // track's first record from the image start, as stored (negative for an
  // entry of 2 GiB or more). 0 for an absent track, a `track` outside 0 to
  // kTrackCount - 1, and after a selection that failed.
  int32_t GetTrackOffset(int32_t track) const;

  // The sector operations name a track by its index in the selected image's
  // track table (0 to kTrackCount - 1) and a sector by its ID: cylinder `c`,
  // head `h`, record `r` and size code `n`, each compared with the record's
  // byte (0 to 255) as a whole. Buffers belong to the caller and hold at
  // least `length` bytes; nothing is written at or past `length`. Every
  // operation returns 0 on a new reader and after a selection that failed.
  // A reopen keeps the last selection's track table, so reads after it,
  // before the next SelectImage, look for tracks where that image had them.

  // Copies the data of the first record on `track` whose ID matches, at
  // most `length` bytes. Returns the number of bytes that arrived from the
  // file; 0 when the track or the sector is not there, or `length` <= 0.
  int32_t ReadSector(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                     uint8_t* buffer, int32_t length);

  // Reads `length` bytes of consecutive sectors of 128 << `n` bytes each,
  // starting at the given one. After R == lastSector the run goes on at
  // R = firstSector of the next track index, with the head flipped (and
  // the cylinder stepped when the head was not 0). Returns the bytes read in
  // whole chunks: a sector that is missing or shorter than its chunk ends
  // the run and is not counted, although part of it may be in `buffer`.
  // 0 for `n` outside 0 to 23.
  int32_t ReadSectors(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                      uint8_t* buffer, int32_t length);

  // Steps (track, c, h, r) to the next sector of a run, as ReadSectors does:
  // after R == lastSector comes R = firstSector on the next track index,
  // with the head flipped (and the cylinder stepped when the head was not
  // 0); otherwise R goes up by one. A value at INT32_MAX stays there.
  void NextSector(int32_t& track, int32_t& c, int32_t& h, int32_t& r) const;

  // Lists the IDs of the records on `track` in stored order, 4 bytes each
  // (C, H, R, N). A record claiming 0 records is listed like any other: the
  // list ends when `length` is used up, at the record whose position its
  // count names the last, or where the file ends. Returns the number of
  // bytes written: whole entries only.
  int32_t ReadSectorIds(int32_t track, uint8_t* buffer, int32_t length);

  // Lists the record headers of `track` in stored order, walking exactly as
  // ReadSectorIds does, into at most `count` entries. Returns the number of
  // entries written.
  int32_t ReadRecordHeaders(int32_t track, D88RecordHeader* headers,
                            int32_t count);

  // Copies the data of a record that ReadRecordHeaders listed for the
  // selected image: at most `length` bytes. Returns the bytes that arrived.
  int32_t ReadRecordData(const D88RecordHeader& header, uint8_t* buffer,
                         int32_t length);

  // Starts the listing walk of `track` (see D88TrackWalk): true when the
  // track can be walked; otherwise false and `walk.stop` tells why.
  bool StartTrackWalk(int32_t track, D88TrackWalk& walk);

  // The walk's next record: true and its header; false when the walk has
  // ended, and `walk.stop` tells why. A walk holds no more than its
  // position, so a caller can pass a long one without keeping its headers.
  bool NextRecord(D88TrackWalk& walk, D88RecordHeader& header);

  // Reads the record header at file offset `fileOffset` of the selected
  // image's file, as a walk would: true when its 16 bytes exist. Its
  // `offset` is then relative to the image's start, as in a listing. The
  // offsets a run map reports lead here.
  bool ReadRecordHeaderAt(int64_t fileOffset, D88RecordHeader& header);

  // The reads above answer with a count; these say where the bytes are, or
  // why they are not there, from the same walks.

  // Looks up `track`: true when its first record header can be read;
  // otherwise `where.stop` tells why not.
  bool LocateTrack(int32_t track, D88SectorLocation& where);

  // Finds the sector ReadSector would copy: true and its record, or false
  // and how the search ended.
  bool LocateSector(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                    D88SectorLocation& where);

  // Walks the run ReadSectors(track, c, h, r, n, buffer, length) would
  // read, without reading its data, and fills `map`: each chunk with the
  // record it came from, each walk with the headers it read, and the stop.
  // Returns map.total, which is what ReadSectors returns.
  int32_t LocateSectors(int32_t track, int32_t c, int32_t h, int32_t r,
                        int32_t n, int32_t length, D88RunMap& map);

 private:
  // Bytes of the file the reader keeps at hand: walks read record headers
  // from here, so that passing a record costs no system call and a track is
  // read with one seek. A record's data (at most 65,535 bytes) always fits.
  static constexpr int32_t kWindowSize = 65536;

  struct Batch;
  struct FoundRecord;
  struct RecordHeader;
  struct Walk;

  void Close();
  bool Refuse();

  // The byte source: memory when `memory` is set, else the file through
  // the window. Everything above reads through these three.

  // Points at `size` bytes (at most kWindowSize) at file position
  // `position`; nullptr when the source ends before their end or cannot be
  // read there.
  const uint8_t* Peek(int64_t position, int32_t size);
  // Where the bytes in hand end, as a file position: after a Peek that
  // succeeded, all from its position up to here are at hand in one piece.
  int64_t HeldEnd() const;
  // Copies `size` bytes (at most kWindowSize) at file position `position`
  // to `out`, or only counts them when `out` is nullptr; returns the number
  // that exist (fewer where the source ends).
  int32_t Copy(int64_t position, uint8_t* out, int32_t size);
  // Reads `size` bytes at `position` into `out` afresh, bypassing the
  // window (headers of images, read once); false when fewer arrive, with
  // `failed` set when the file could not be read, as opposed to ending.
  bool ReadExactly(int64_t position, uint8_t* out, int32_t size, bool& failed);

  // The file's side of the source.
  // Forgets the window, so that the next read comes from the file.
  void DropWindow();
  // Peek's way when the bytes are not in the window yet.
  const uint8_t* Refill(int64_t position, int32_t size);
  // Drops the window and moves the stream to `position`; false when it
  // cannot get there.
  bool SeekTo(int64_t position);

  // Indexes the images of the source just opened.
  bool IndexImages();
  // Starts a walk at the first record of `track`; kNone, or why the track
  // cannot be walked.
  D88Stop StartWalk(int32_t track, Walk& walk) const;
  // One walk from the first record of the batch's track: for each sector k
  // of the batch, the first record with its ID goes into found[k]. Returns
  // how the walk ended; kNone when it found them all, at the last one
  // found.
  D88SectorLocation FindRecords(const Batch& batch, FoundRecord* found);
  // The search ReadSector makes: the first record with the ID, or why the
  // walk ended without it.
  bool Search(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
              D88SectorLocation& where);
  // The run ReadSectors reads: copies into `buffer` when it is not nullptr,
  // maps the chunks into `map` when it is not nullptr. Returns the bytes in
  // whole chunks.
  int32_t Run(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
              int32_t length, uint8_t* buffer, D88RunMap* map);
  // Reads the header of the walk's current record; false when the source
  // ends inside it.
  bool ReadRecordHeader(const Walk& walk, RecordHeader& record);
  // Steps past `record`, the walk's current record; false when the walk
  // ends there, because the record's count names it the last.
  static bool SkipToNextRecord(Walk& walk, const RecordHeader& record);

  // How far the last search walk got: from the record at file position
  // `start`, up to the record at `end`, the `index`th of its track, which
  // it did not pass; `passed` has bit (2C + H) mod 64 set for every record
  // before that. A search from the same record that wants none of those
  // bits goes on from there. `start` is -1 when there is none.
  struct PassedWalk {
    int64_t start;
    int64_t end;
    int32_t index;
    uint64_t passed;
  };
  // Forgets the last walk: the bytes it passed may no longer be the same.
  void ForgetWalk();

  FILE* file;
  PassedWalk lastWalk;
  // An image file's bytes held by the caller (OpenMemory), or nullptr.
  const uint8_t* memory;
  int64_t memorySize;
  int32_t imageCount;
  int32_t firstSector;
  int32_t lastSector;
  int32_t imageOffsets[kMaxImages];
  int32_t diskSize;
  int32_t imageOffset;
  int32_t trackOffsets[kTrackCount];
  int32_t mediaType;
  int32_t writeProtect;
  char diskName[kNameSize + 1];
  // The window: windowLength bytes from file position windowStart.
  int64_t windowStart;
  int32_t windowLength;
  uint8_t window[kWindowSize];
};

}  // namespace d88

#endif  // D88CUT_READER_D88_READER_H_
