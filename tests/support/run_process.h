// Runs a program as a child process and collects what it did. POSIX only.
// D88CUT_EMULATOR, a |-separated command, runs the program when it is not
// built for this host (as with user-mode QEMU); empty, it runs directly.
#ifndef D88CUT_TESTS_SUPPORT_RUN_PROCESS_H_
#define D88CUT_TESTS_SUPPORT_RUN_PROCESS_H_

#include <string>
#include <vector>

namespace d88 {

namespace d88test {

struct ProcessResult {
  // Exit code, or -1 when the process did not exit normally.
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Where the child's standard streams lead, when not to the defaults: empty
// standard input, output and error captured in ProcessResult.
struct ProcessStreams {
  // Standard input is a pipe that delivers these bytes, then ends.
  bool inputPipe = false;
  std::string input;
  // No standard input at all: descriptor 0 is closed, and the program's
  // first open file gets it.
  bool closedInput = false;
  // Standard output goes to this file (for example /dev/full) instead.
  std::string outputPath;
  // The child speaks English in the C locale, whatever the tests' own
  // environment says, unless these NAME=value settings say otherwise.
  std::vector<std::string> environment;
};

// Who the child is and what it may do, when not this process's own: set in
// the child before the program starts.
struct ProcessLimits {
  // RLIMIT_FSIZE in bytes (ulimit -f); negative: unchanged.
  long long fileSizeLimit = -1;
  // The child runs as this user and group, with these supplementary groups;
  // negative: unchanged. Changing them needs root (RunningAsRoot).
  long long user = -1;
  long long group = -1;
  std::vector<unsigned> groups;
};

// The user that tests run programs as to see what an ordinary user sees:
// "nobody" on Linux.
constexpr unsigned kOrdinaryUser = 65534;
constexpr unsigned kOrdinaryGroup = 65534;

bool RunningAsRoot();

// Starts `program` with `argv` as its whole argument vector (argv[0]
// included, so a test decides the name it is started under), in the
// directory `workDir`.
ProcessResult RunProcess(const std::string& program,
                         const std::vector<std::string>& argv,
                         const std::string& workDir,
                         const ProcessStreams& streams = {},
                         const ProcessLimits& limits = {});

}  // namespace d88test

}  // namespace d88

#endif  // D88CUT_TESTS_SUPPORT_RUN_PROCESS_H_
