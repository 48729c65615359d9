// A directory entry's name as text. Trailing spaces of the name and of the
// extension are padding; NAME.EXT, or NAME when the extension is empty.
#ifndef D88CUT_FILESYSTEM_FILE_NAME_H_
#define D88CUT_FILESYSTEM_FILE_NAME_H_

#include <cstdint>
#include <string>
#include <vector>

namespace d88 {

struct NameText {
  std::string text;
  bool decoded = false;  // a byte became katakana or a Shift-JIS character
  bool escaped = false;  // a byte is shown as \xNN
};

// How the bytes of a name are read.
enum class NameCharset : int32_t {
  // ASCII 0x20-0x7E and JIS X 0201 half-width katakana 0xA1-0xDF.
  kJisX0201 = 0,
  // Shift-JIS (code page 932) where the whole name decodes, else as
  // kJisX0201.
  kShiftJis,
};

// `name` and `extension` as stored, padding included.
NameText DecodeFileName(const std::vector<uint8_t>& name,
                        const std::vector<uint8_t>& extension,
                        NameCharset charset);

}  // namespace d88

#endif  // D88CUT_FILESYSTEM_FILE_NAME_H_
