// The D88 image a program is given on its command line: a D88 file, or a
// D88 image inside an archive (zip, LHA, 7z, gzip), read into memory for
// the reader's OpenMemory.
//
// An archive holding one D88 image gives that image. With several, the
// user names one as ARCHIVE:ENTRY, the name d88ls lists it under; the
// message for an archive named alone lists those names. A file that holds
// no D88 image at all (a plain sector image, a picture, text, an archive
// without one) is said to be so in one line, with what it looks like.
#ifndef D88CUT_IMAGE_INPUT_IMAGE_INPUT_H_
#define D88CUT_IMAGE_INPUT_IMAGE_INPUT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "file_identity.h"
#include "file_kind.h"
#include "words.h"

namespace d88 {

struct ImageInput {
  // The file read: the argument, or the archive part of ARCHIVE:ENTRY.
  std::string file;
  // The entry the argument names inside the archive; "" for none.
  std::string entry;
  // The file's bytes once read; the D88 image's once unpacked.
  std::vector<uint8_t> bytes;
  // The file's identity as it was read (the archive's, for an entry).
  FileIdentity identity;
  // What the file looks like.
  FileKindFacts kind;
  // The image's name in messages: the file's, or ARCHIVE:ENTRY.
  std::string shown;
  // The image came out of an archive.
  bool inArchive = false;
  // How many D88 images UnpackImage found inside the archive (the entry
  // named aside).
  int32_t archiveImages = 0;
};

// True when this build reads the images inside archives.
bool ReadsArchives();

// Reads the file `argument` names into `input` and tells what it looks
// like. A path that names no file but starts with one, followed by ':',
// names an entry of that file. False with `message` (one line, without the
// program's name) when there is no such file or it cannot be read.
bool ReadImageFile(const Words& words, const char* argument, ImageInput& input,
                   std::string& message);

// Leaves the D88 image in `input.bytes`: the file's own, or the one entry
// of the archive it is (or the entry named). False with `message` when the
// file holds no D88 image, the archive cannot be read or holds several
// and none is named, or this build reads no archives.
bool UnpackImage(const Words& words, ImageInput& input, std::string& message);

}  // namespace d88

#endif  // D88CUT_IMAGE_INPUT_IMAGE_INPUT_H_
