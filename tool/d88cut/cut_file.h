// The cut step: three fixed runs of sectors, each written to a file of its
// own in the current directory.
#ifndef D88CUT_TOOL_CUT_FILE_H_
#define D88CUT_TOOL_CUT_FILE_H_

#include <cstdint>
#include <cstdio>

#include "cut_table.h"

namespace d88 {

// Every cut reads into this buffer from its first byte and writes from it.
inline constexpr int32_t kCutBufferSize = 327680;
extern uint8_t cutBuffer[kCutBufferSize];

// The output file of the cut in progress; no file stays open between cuts.
extern std::FILE* outFile;

// Reads `skip` + `length` bytes of sectors from the selected image and, if
// they make a file (CutWritesFile), announces the file on standard output
// and writes `length` bytes from `cutBuffer` + `skip` to the file `name`,
// replacing it. Bytes the read could not fill are zero. Returns true once
// the file has been written and closed without error. When nothing can be
// read it returns false silently; when the file cannot be written it says
// so on standard error and returns false. Arguments that do not fit the
// buffer are refused without reading.
bool CutFile(const char* name, int32_t track, int32_t c, int32_t h, int32_t r,
             int32_t n, int32_t skip, int32_t length);

// Runs the cut table in order, each cut whatever the earlier ones achieved.
// False when any output file could not be written.
bool RunCutStep();

}  // namespace d88

#endif  // D88CUT_TOOL_CUT_FILE_H_
