// d88cut's cut step: three fixed runs of sectors, each written to a file
// of its own in the current directory. d88cut and the page both cut with
// it, so the page's files are d88cut's byte for byte. Built, like d88cut,
// without exceptions or RTTI: it needs the C library alone.
#ifndef D88CUT_CUT_CUT_FILE_H_
#define D88CUT_CUT_CUT_FILE_H_

#include <cstdint>
#include <cstdio>

#include "cut_table.h"
#include "d88reader/d88_reader.h"

namespace d88 {

// "The file cannot be opened." in Shift-JIS (code page 932): what d88cut
// says of an image it cannot open, as these bytes whatever the console's
// or the locale's encoding.
inline constexpr char kOpenFailedMessage[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76"
    "\x83\x93\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1.\n";

// Every cut reads into this buffer from its first byte and writes from it;
// what a cut does not clear stays there for the next.
inline constexpr int32_t kCutBufferSize = 327680;
extern uint8_t cutBuffer[kCutBufferSize];

// The output file of the cut in progress; no file stays open between cuts.
extern std::FILE* outFile;

// Reads `skip` + `length` bytes of sectors from the image selected in
// `reader` and, if they make a file (CutWritesFile), announces the file on
// standard output and writes `length` bytes from `cutBuffer` + `skip` to the
// file `name`, replacing it. Bytes the read could not fill are zero.
//
// The bytes go to a temporary file beside the file, ".NAME.XXXXXX", and
// only once it is written and closed is it renamed over the old file, which
// keeps its permission bits; a symbolic link is followed and the file it
// leads to replaced. A failure leaves the old file as it was and no
// temporary file. A file that cannot be written (read-only) is not
// replaced; a device is written as it is.
//
// Returns true once the file has been written without error. When nothing
// can be read it returns false silently; when the file cannot be written it
// says so on standard error and returns false. Arguments that do not fit
// the buffer are refused without reading.
bool CutFile(D88Reader& reader, const char* name, int32_t track, int32_t c,
             int32_t h, int32_t r, int32_t n, int32_t skip, int32_t length);

// Selects d88cut's image and sector range in `reader`, which holds the
// image file open, and runs the cut table in order, each cut whatever the
// earlier ones achieved. A file without a complete image is not an error:
// the selection fails and every read finds nothing. False when any output
// file could not be written.
bool RunCutStep(D88Reader& reader);

}  // namespace d88

#endif  // D88CUT_CUT_CUT_FILE_H_
