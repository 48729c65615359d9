// ReplaceFileContents failing from outside, in safe_write_probe run as a
// process: faults injected into its system calls (fiu-run), a file size
// limit, and SIGKILL at any moment. After each, the target is exactly the
// old bytes or exactly the new ones, and a failure leaves nothing behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "file_contents.h"
#include "scratch_dir.h"

namespace d88 {

namespace {

namespace fs = std::filesystem;
using d88test::Names;
using d88test::Pattern;
using d88test::ReadBytes;

// Splits a |-separated command, as D88CUT_EMULATOR holds it.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('|', start), text.size());
    words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// A started process, its standard error going into a pipe.
struct Child {
  pid_t pid = -1;
  int errFd = -1;
};

// Starts `words` (found on PATH) with standard error into a pipe and, when
// `sizeLimit` is not 0, files limited to that many bytes. A write past the
// limit then fails with EFBIG instead of raising SIGXFSZ.
Child Start(const std::vector<std::string>& words, rlim_t sizeLimit = 0) {
  std::vector<char*> args;
  args.reserve(words.size() + 1);
  for (const std::string& word : words) {
    args.push_back(const_cast<char*>(word.c_str()));
  }
  args.push_back(nullptr);
  int errPipe[2] = {-1, -1};
  if (pipe(errPipe) != 0) return {};
  const pid_t pid = fork();
  if (pid < 0) {
    close(errPipe[0]);
    close(errPipe[1]);
    return {};
  }
  if (pid == 0) {
    const rlimit limit{sizeLimit, sizeLimit};
    if (dup2(errPipe[1], 2) < 0 ||
        (sizeLimit != 0 && (signal(SIGXFSZ, SIG_IGN) == SIG_ERR ||
                            setrlimit(RLIMIT_FSIZE, &limit) != 0))) {
      _exit(127);
    }
    close(errPipe[0]);
    close(errPipe[1]);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(errPipe[1]);
  return {pid, errPipe[0]};
}

struct Outcome {
  // The exit code, or -1 when the process was killed.
  int exitCode = -1;
  std::string err;
};

Outcome Finish(const Child& child) {
  Outcome outcome;
  if (child.pid < 0) return outcome;
  char chunk[4096];
  ssize_t got = 0;
  while ((got = read(child.errFd, chunk, sizeof chunk)) > 0) {
    outcome.err.append(chunk, static_cast<size_t>(got));
  }
  close(child.errFd);
  int status = 0;
  if (waitpid(child.pid, &status, 0) == child.pid && WIFEXITED(status)) {
    outcome.exitCode = WEXITSTATUS(status);
  }
  return outcome;
}

class SafeFileFaultTest : public testing::Test {
 protected:
  void SetUp() override {
    d88test::WriteBytes(source, newBytes);
    d88test::WriteBytes(target, oldBytes);
  }

  // The probe's command line, after `prefix` and under the emulator if the
  // probe is built for another machine.
  std::vector<std::string> ProbeCommand(
      std::vector<std::string> prefix = {}) const {
    for (const std::string& word : Words(D88CUT_EMULATOR)) {
      prefix.push_back(word);
    }
    prefix.insert(prefix.end(), {PROBE_PATH, source.string(), target.string()});
    return prefix;
  }

  // The target holds the old bytes and is alone in its folder.
  void ExpectUntouched() {
    EXPECT_TRUE(ReadBytes(target) == oldBytes) << "the target changed";
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"disk.d88"});
  }

  const std::string oldBytes = Pattern(3 << 20, 1);
  const std::string newBytes = Pattern(5 << 20, 2);
  d88test::ScratchDir inputs;
  d88test::ScratchDir dir;
  const fs::path source = inputs.Path() / "new.d88";
  const fs::path target = dir.Path() / "disk.d88";
};

// fiu-run's preload library makes the named call fail with errno `error`.
struct FaultCase {
  const char* name;
  const char* failPoint;
  int error;
  // The step the probe names.
  const char* step;
};

class SafeFileInjectedFaultTest
    : public SafeFileFaultTest,
      public testing::WithParamInterface<FaultCase> {};

TEST_P(SafeFileInjectedFaultTest, LeavesTheTargetAndNoTemporaryFile) {
  if (*FIU_SKIP != '\0') GTEST_SKIP() << FIU_SKIP;
  const FaultCase& c = GetParam();
  // -f "": no control pipes in the temporary folder.
  const std::string enable = std::string("enable name=") + c.failPoint +
                             ",failinfo=" + std::to_string(c.error);
  const Outcome outcome =
      Finish(Start(ProbeCommand({FIU_RUN, "-x", "-f", "", "-c", enable})));
  EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
  EXPECT_NE(
      outcome.err.find(std::string(c.step) + ": " + std::strerror(c.error)),
      std::string::npos)
      << outcome.err;
  ExpectUntouched();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SafeFileInjectedFaultTest,
    testing::Values(
        FaultCase{"Create", "posix/io/oc/open", ENOSPC, "create-temp"},
        FaultCase{"Write", "posix/io/rw/write", ENOSPC, "write"},
        FaultCase{"Sync", "posix/io/sync/fsync", EIO, "sync"},
        FaultCase{"Close", "posix/io/oc/close", EIO, "close"},
        FaultCase{"Rename", "posix/io/dir/rename", EXDEV, "rename"}),
    [](const testing::TestParamInfo<FaultCase>& info) {
      return std::string(info.param.name);
    });

// The layer syncs twice: the new file, then the folder that now names it.
// Some file systems cannot sync a folder at all and say EINVAL or ENOTSUP:
// the new name is then as lasting as they make it, and the write has
// succeeded. Any other failure of the folder's sync is reported, with the
// new contents already in place. The same EINVAL from the file's own sync
// is a failure. strace makes the Nth fsync fail.
struct SyncCase {
  const char* name;
  // Which fsync fails: 1 the file's, 2 the folder's.
  int call;
  const char* error;
  // "" for success, else the step and reason the probe names.
  const char* failure;
  bool targetIsNew;
};

class SafeFileSyncFaultTest : public SafeFileFaultTest,
                              public testing::WithParamInterface<SyncCase> {};

TEST_P(SafeFileSyncFaultTest, FolderThatCannotBeSyncedIsNoFailure) {
  if (*STRACE_SKIP != '\0') GTEST_SKIP() << STRACE_SKIP;
  const SyncCase& c = GetParam();
  const std::string inject = std::string("inject=fsync:error=") + c.error +
                             ":when=" + std::to_string(c.call);
  // LeakSanitizer cannot run under ptrace.
  const Outcome outcome = Finish(Start(ProbeCommand(
      {STRACE_PATH, "-f", "-o", "/dev/null", "-E",
       "ASAN_OPTIONS=detect_leaks=0", "-e", "trace=fsync", "-e", inject})));
  if (*c.failure == '\0') {
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  } else {
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    EXPECT_NE(outcome.err.find(c.failure), std::string::npos) << outcome.err;
  }
  EXPECT_TRUE(ReadBytes(target) == (c.targetIsNew ? newBytes : oldBytes))
      << "the target is not the " << (c.targetIsNew ? "new" : "old");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"disk.d88"});
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SafeFileSyncFaultTest,
    testing::Values(SyncCase{"FolderEinval", 2, "EINVAL", "", true},
                    SyncCase{"FolderEnotsup", 2, "EOPNOTSUPP", "", true},
                    SyncCase{"FolderEio", 2, "EIO",
                             "sync-folder: Input/output error", true},
                    SyncCase{"FileEinval", 1, "EINVAL",
                             "sync: Invalid argument", false}),
    [](const testing::TestParamInfo<SyncCase>& info) {
      return std::string(info.param.name);
    });

// Every write is cut short to a random part of what was asked: the layer
// must carry on from where each one stopped.
TEST_F(SafeFileFaultTest, ShortWritesAreCarriedOn) {
  if (*FIU_SKIP != '\0') GTEST_SKIP() << FIU_SKIP;
  const Outcome outcome =
      Finish(Start(ProbeCommand({FIU_RUN, "-x", "-f", "", "-c",
                                 "enable name=posix/io/rw/write/reduce"})));
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_TRUE(ReadBytes(target) == newBytes) << "the target is not the new";
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"disk.d88"});
}

// A file system that fills up part way through, as far as this process can
// tell: the file size limit.
TEST_F(SafeFileFaultTest, FileSizeLimit) {
  const Outcome outcome = Finish(Start(ProbeCommand(), 1 << 20));
  EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
  EXPECT_NE(outcome.err.find(std::string("write: ") + std::strerror(EFBIG)),
            std::string::npos)
      << outcome.err;
  ExpectUntouched();
}

// SIGKILL after delays spread from before the probe starts until half a run
// after it would have finished: the target is never a mix. A killed probe may
// leave its temporary file; it is removed after each run.
TEST_F(SafeFileFaultTest, KillAtAnyMomentLeavesOldOrNew) {
  using Clock = std::chrono::steady_clock;
  // How long a whole run takes: the slowest of three.
  Clock::duration whole{};
  for (int run = 0; run < 3; ++run) {
    d88test::WriteBytes(target, oldBytes);
    const Clock::time_point start = Clock::now();
    ASSERT_EQ(Finish(Start(ProbeCommand())).exitCode, 0);
    whole = std::max(whole, Clock::now() - start);
  }
  ASSERT_TRUE(ReadBytes(target) == newBytes);

  constexpr int kKills = 40;
  int olds = 0;
  int news = 0;
  int strays = 0;
  for (int round = 0; round < kKills; ++round) {
    d88test::WriteBytes(target, oldBytes);
    const Child child = Start(ProbeCommand());
    ASSERT_GT(child.pid, 0);
    std::this_thread::sleep_for(whole * 3 / 2 * round / (kKills - 1));
    kill(child.pid, SIGKILL);
    Finish(child);

    const std::optional<std::string> now = ReadBytes(target);
    const bool isOld = now == oldBytes;
    const bool isNew = now == newBytes;
    ASSERT_TRUE(isOld || isNew) << "a mix after kill " << round;
    olds += isOld ? 1 : 0;
    news += isNew ? 1 : 0;
    for (const std::string& name : Names(dir.Path())) {
      if (name == "disk.d88") continue;
      ++strays;
      fs::remove(dir.Path() / name);
    }
  }
  // The kills fell both before and after the rename.
  EXPECT_GT(olds, 0);
  EXPECT_GT(news, 0);
  std::printf("%d kills: %d old, %d new, %d temporary files left\n", kKills,
              olds, news, strays);
}

}  // namespace

}  // namespace d88
