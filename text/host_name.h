// A disk file's name as a name on the host: the same on every system, and
// never one that leaves the folder it is written into or that Windows
// gives another meaning.
#ifndef D88CUT_TEXT_HOST_NAME_H_
#define D88CUT_TEXT_HOST_NAME_H_

#include <string>
#include <vector>

namespace d88 {

// One part of a path (a folder's or a file's own name, with no '/') made
// safe as a file name, each change a '_':
// - control characters, and \ : * ? " < > | (a folder separator, a drive
//   letter's colon or a stream's, and wildcards on Windows), become '_';
// - trailing dots and spaces, which Windows drops, become '_' each, so
//   "." and ".." are "_" and "__", and an empty name is "_";
// - a name Windows keeps for a device (CON, PRN, AUX, NUL, COM0-9,
//   LPT0-9, CONIN$, CONOUT$, in any case, with any extension) gets '_'
//   after that word: "CON.TXT" is "CON_.TXT".
// Other bytes, UTF-8 included, are kept.
std::string HostNamePart(const std::string& part);

// A file's name as the file-system layer gives it ("DIR/SUB/NAME.EXT"),
// cut at '/' into its parts, each made safe.
std::vector<std::string> HostPath(const std::string& name);

// The parts joined with '/'.
std::string JoinPath(const std::vector<std::string>& parts);

// Letters in lower case (ASCII, Greek, Cyrillic and full-width Latin, the
// ones Shift-JIS has in two cases): the key two names collide under on a
// file system that ignores case, as Windows's and macOS's do.
std::string FoldCase(const std::string& text);

}  // namespace d88

#endif  // D88CUT_TEXT_HOST_NAME_H_
