// D88Reader: reads the disk images stored in a D88 file.
//
// Typical use:
//
//   D88Reader reader;
//   if (reader.Open("game.d88") && reader.SelectImage(0)) {
//     ...
//   }
//
// The reader owns one open file at a time and knows the start offsets of up
// to kMaxImages disk images in it. One image at a time is selected: its track
// table, disk size, media type and name are loaded into the reader.
//
// The reader never prints and keeps no error code: every operation reports
// failure as `false` or as a count of 0. It allocates nothing and throws
// nothing. It reads the file through a 64 KiB window it holds as a member
// (about 66 KiB in all: small enough for a caller's stack, though static
// storage suits it as well), and keeps a single file position, so calls
// must not overlap. The file must not change while it is open.
#ifndef D88CUT_READER_D88_READER_H_
#define D88CUT_READER_D88_READER_H_

#include <cstdint>
#include <cstdio>

#include "d88_format.h"
#include "d88reader_export.h"

// One sector record header as it is stored, for listings: where it lies,
// the sector ID, the record count it claims for its track, the size of the
// data after it, and the eight header bytes the reader does not interpret.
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
};

class D88READER_EXPORT D88Reader {
 public:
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
  bool Open(const char* path);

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

  // Reserved; nothing assigns it a value of its own, so it is always -1.
  int32_t GetReserved() const;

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

 private:
  // Bytes of the file the reader keeps at hand: walks read record headers
  // from here, so that passing a record costs no system call and a track is
  // read with one seek. 64 KiB: a reader still fits on a caller's stack.
  static constexpr int32_t kWindowSize = 65536;

  struct RecordHeader;
  struct Walk;

  void Close();
  bool Refuse();
  // Forgets the window, so that the next read comes from the file.
  void DropWindow();
  // Points at `size` bytes (at most kWindowSize) at file position
  // `position`, reading them into the window when they are not there;
  // nullptr when the file ends before their end or cannot be read there.
  const uint8_t* Peek(int64_t position, int32_t size);
  // Peek's way when the bytes are not in the window yet.
  const uint8_t* Refill(int64_t position, int32_t size);
  // Drops the window and moves the stream to `position`; false when it
  // cannot get there.
  bool SeekTo(int64_t position);
  // Copies `size` bytes at file position `position` to `out`; returns the
  // number that exist (fewer where the file ends).
  int32_t Copy(int64_t position, uint8_t* out, int32_t size);
  // Starts a walk at the first record of `track`; false when the track is
  // absent or cannot be reached.
  bool StartWalk(int32_t track, Walk& walk) const;
  // Reads the header of the walk's current record; false when the file
  // ends inside it.
  bool ReadRecordHeader(const Walk& walk, RecordHeader& record);
  // Steps past `record`, the walk's current record; false when the walk
  // ends there, because the record's count names it the last.
  static bool SkipToNextRecord(Walk& walk, const RecordHeader& record);

  FILE* file;
  int32_t reserved;
  int32_t imageCount;
  int32_t firstSector;
  int32_t lastSector;
  int32_t imageOffsets[kMaxImages];
  int32_t diskSize;
  int32_t imageOffset;
  int32_t trackOffsets[kTrackCount];
  int32_t mediaType;
  char diskName[kNameSize + 1];
  // The window: windowLength bytes from file position windowStart.
  int64_t windowStart;
  int32_t windowLength;
  uint8_t window[kWindowSize];
};

#endif  // D88CUT_READER_D88_READER_H_
