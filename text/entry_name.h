// The names of the files inside an archive, as people see them. An
// archive's names are bytes its maker chose: UTF-8, the Shift-JIS of
// archives made on Japanese systems, or anything at all, control bytes
// included. The command-line programs and the browser page show them by
// the same rule, so that a name d88ls prints is the name the page offers
// and the one the user types back as ARCHIVE:ENTRY.
#ifndef D88CUT_TEXT_ENTRY_NAME_H_
#define D88CUT_TEXT_ENTRY_NAME_H_

#include <string>
#include <string_view>

namespace d88 {

// `raw`, an entry's name as the archive stores it, as text that is safe on
// a terminal. With `asText` (the output carries UTF-8, as the page's does):
// - well-formed UTF-8 as it is;
// - else Shift-JIS (code page 932) decoded to UTF-8, when every byte
//   between the control bytes belongs to a printable character;
// - else ASCII as it is and every byte from 0x80 as \xNN.
// Without `asText` (a terminal of another character set, where a UTF-8
// byte may be a control), ASCII as it is and every byte from 0x80 as \xNN,
// as the programs show a disk's names there.
// A control byte (below 0x20, 0x7F, and in UTF-8 U+0080-U+009F, whose
// bytes a terminal may take as the 8-bit CSI) is \xNN in every case, so an
// escape sequence in a name is shown, never performed. So are the bytes of
// the invisible marks and overrides that turn text's direction (U+061C,
// U+200E-U+200F, U+202A-U+202E, U+2066-U+2069), which would make a name
// display as another.
std::string EntryNameText(std::string_view raw, bool asText);

// The last part of `raw` after a '/' or '\' (archives made on Windows may
// separate folders with either). In a name read as Shift-JIS, where 0x5C is
// also the second byte of some characters (ソ is 0x83 0x5C), only a '\'
// that is a character of its own separates.
std::string_view LastEntryNamePart(std::string_view raw);

// The name of the one file a gzip-compressed file holds: the file's name
// `path` without its folders and its ".gz", ".z" or ".gzip" (in any case).
std::string GzipEntryName(std::string_view path);

}  // namespace d88

#endif  // D88CUT_TEXT_ENTRY_NAME_H_
