// The d88get program, callable without ending the process: writes the
// files of a disk image's own file system into a folder on the host.
#ifndef D88CUT_TOOL_D88GET_D88GET_H_
#define D88CUT_TOOL_D88GET_D88GET_H_

namespace d88 {

// d88get [--image N] [-d FOLDER] [--force] IMAGE [NAME...]. Returns the
// exit code: 0 when every file asked for was written (or the file system
// holds none), 1 after any error.
int RunD88Get(int argc, char* argv[]);

}  // namespace d88

#endif  // D88CUT_TOOL_D88GET_D88GET_H_
