#include "run_process.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace d88 {

namespace d88test {

namespace {

std::string Slurp(int fd) {
  std::string text;
  lseek(fd, 0, SEEK_SET);
  char chunk[4096];
  ssize_t got = 0;
  while ((got = read(fd, chunk, sizeof chunk)) > 0) {
    text.append(chunk, static_cast<size_t>(got));
  }
  return text;
}

// Becomes who `limits` says, within its limits; false when that fails.
bool ApplyLimits(const ProcessLimits& limits) {
  if (limits.fileSizeLimit >= 0) {
    const rlimit limit = {static_cast<rlim_t>(limits.fileSizeLimit),
                          static_cast<rlim_t>(limits.fileSizeLimit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    // The program meets the limit as it would from a shell: a write past it
    // raises SIGXFSZ, which ends it unless it says otherwise itself.
    std::signal(SIGXFSZ, SIG_DFL);
  }
  if (limits.group >= 0 || limits.user >= 0) {
    std::vector<gid_t> groups(limits.groups.begin(), limits.groups.end());
    if (setgroups(groups.size(), groups.data()) != 0) return false;
  }
  // The group first: once the user is no longer root, it cannot be changed.
  if (limits.group >= 0) {
    const gid_t group = static_cast<gid_t>(limits.group);
    if (setresgid(group, group, group) != 0) return false;
  }
  if (limits.user >= 0) {
    const uid_t user = static_cast<uid_t>(limits.user);
    if (setresuid(user, user, user) != 0) return false;
  }
  return true;
}

}  // namespace

bool RunningAsRoot() { return geteuid() == 0; }

ProcessResult RunProcess(const std::string& program,
                         const std::vector<std::string>& argv,
                         const std::string& workDir,
                         const ProcessStreams& streams,
                         const ProcessLimits& limits) {
  ProcessResult result;
  // Unnamed temporary files capture the two output streams.
  std::FILE* outFile = std::tmpfile();
  std::FILE* errFile = std::tmpfile();
  if (outFile == nullptr || errFile == nullptr) {
    return result;
  }
  const int outFd = fileno(outFile);
  const int errFd = fileno(errFile);
  // With an emulator, `program` is handed to it, and QEMU's -0 gives the
  // program the argv[0] the test asked for.
  std::vector<std::string> words;
  const std::string emulator = D88CUT_EMULATOR;
  for (size_t start = 0; start < emulator.size();) {
    const size_t end = std::min(emulator.find('|', start), emulator.size());
    words.push_back(emulator.substr(start, end - start));
    start = end + 1;
  }
  const bool emulated = !words.empty();
  if (emulated) {
    words.insert(words.end(),
                 {"-0", argv.empty() ? program : argv[0], program});
    words.insert(words.end(), argv.empty() ? argv.end() : argv.begin() + 1,
                 argv.end());
  } else {
    words = argv;
  }
  std::vector<char*> args;
  args.reserve(words.size() + 1);
  for (const std::string& word : words) {
    args.push_back(const_cast<char*>(word.c_str()));
  }
  args.push_back(nullptr);

  int inputPipe[2] = {-1, -1};
  if (streams.inputPipe && pipe(inputPipe) != 0) {
    return result;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    const int inFd =
        streams.inputPipe ? inputPipe[0] : open("/dev/null", O_RDONLY);
    const int stdoutFd = streams.outputPath.empty()
                             ? outFd
                             : open(streams.outputPath.c_str(),
                                    O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (inFd < 0 || stdoutFd < 0 || dup2(inFd, 0) < 0 ||
        dup2(stdoutFd, 1) < 0 || dup2(errFd, 2) < 0 ||
        chdir(workDir.c_str()) != 0 || !ApplyLimits(limits)) {
      _exit(127);
    }
    if (streams.closedInput) {
      close(0);
    }
    if (streams.inputPipe) {
      close(inputPipe[1]);
    }
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_CTYPE"}) {
      unsetenv(name);
    }
    setenv("LANG", "C", 1);
    for (const std::string& setting : streams.environment) {
      const size_t equals = setting.find('=');
      setenv(setting.substr(0, equals).c_str(),
             setting.substr(equals + 1).c_str(), 1);
    }
    if (emulated) {
      execvp(args[0], args.data());
    } else {
      execv(program.c_str(), args.data());
    }
    _exit(127);
  }
  if (streams.inputPipe) {
    // The pipe holds the bytes until the child reads them or exits; a
    // child that never reads makes the write fail, which is fine, and must
    // not end this process with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    close(inputPipe[0]);
    const char* data = streams.input.data();
    size_t left = streams.input.size();
    while (left > 0) {
      const ssize_t wrote = write(inputPipe[1], data, left);
      if (wrote <= 0) break;
      data += wrote;
      left -= static_cast<size_t>(wrote);
    }
    close(inputPipe[1]);
  }
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  }
  result.out = Slurp(outFd);
  result.err = Slurp(errFd);
  std::fclose(outFile);
  std::fclose(errFile);
  return result;
}

}  // namespace d88test

}  // namespace d88
