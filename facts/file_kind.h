// What a file looks like when it is no D88 image: a raw sector image known
// by its size, an archive or a picture known by its first bytes (a tar
// archive by the magic in its first header), or text.
// A D88 file starts with a header whose disk size and track table hold
// offsets inside the image; when the first header's fields make no sense
// as such and the file is one of the kinds below, it holds no D88 image at
// all, and a listing of "damage" would only mislead. A damaged D88 image
// keeps a plausible header and is listed as it is.
#ifndef D88CUT_FACTS_FILE_KIND_H_
#define D88CUT_FACTS_FILE_KIND_H_

#include <cstddef>
#include <cstdint>

namespace d88 {

enum class FileKind {
  kD88,         // a plausible D88 header, or nothing else recognised
  kRawSectors,  // a plain sector image of a known disk's size
  kZip,
  kGzip,
  kSevenZip,
  kLha,
  kTar,
  kPng,
  kJpeg,
  kGif,
  kBmp,
  kText,
};

// How many bytes from the start of the file RecogniseFile looks at.
inline constexpr size_t kFileKindHeadSize = 4096;

struct FileKindFacts {
  FileKind kind = FileKind::kD88;
  // For kRawSectors: "2D", "2DD" or "2HD".
  const char* media = "";
};

// True when the first image header in `head` (the file's first bytes, as
// many as it has up to kFileKindHeadSize) could be a D88 header for a file
// of `fileSize` bytes: a disk size no floppy exceeds, and a track table
// whose used entries point inside the image.
bool PlausibleD88Header(const uint8_t* head, size_t headSize,
                        uint64_t fileSize);

// What the file looks like: kD88 unless its header is implausible and it
// matches one of the other kinds.
FileKindFacts RecogniseFile(const uint8_t* head, size_t headSize,
                            uint64_t fileSize);

// What a whole file held in memory, `size` bytes at `data`, looks like.
FileKindFacts RecogniseBytes(const uint8_t* data, size_t size);

// The archives: those a library may unpack.
bool IsArchive(FileKind kind);

}  // namespace d88

#endif  // D88CUT_FACTS_FILE_KIND_H_
