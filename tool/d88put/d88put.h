// The d88put program, callable without ending the process (the page runs
// it too): puts PROG, PROG2 and MUSIC from the current folder back into the
// first disk image of a D88 file, into the sectors d88cut cuts them from.
#ifndef D88CUT_TOOL_D88PUT_D88PUT_H_
#define D88CUT_TOOL_D88PUT_D88PUT_H_

namespace d88 {

// d88put [--force] [--dry-run] [-o OUT.d88] IMAGE.d88. Returns the exit
// code: 0 when the files were put (or, with --dry-run, could be), 1 after
// any error, with nothing changed.
int RunD88Put(int argc, char* argv[]);

}  // namespace d88

#endif  // D88CUT_TOOL_D88PUT_D88PUT_H_
