// ReplaceFileContents on POSIX systems: permission bits, owner, symbolic
// links, and targets that are not regular files.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "file_contents.h"
#include "safe_file.h"
#include "scratch_dir.h"

namespace d88 {

namespace {

namespace fs = std::filesystem;
using d88test::Names;
using d88test::ReadBytes;
using d88test::Replace;
using d88test::WriteBytes;

struct stat Stat(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info;
}

// Sets the process's umask for as long as it lives.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : saved(umask(mask)) {}
  ~ScopedUmask() { umask(saved); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t saved;
};

class SafeFilePermissionTest : public testing::TestWithParam<mode_t> {};

// The new file is a new inode: it has the old one's bits only if they are
// copied, whatever the umask.
TEST_P(SafeFilePermissionTest, ExistingFileKeepsItsBits) {
  const ScopedUmask mask(077);
  d88test::ScratchDir dir;
  const fs::path target = dir.Path() / "disk.d88";
  WriteBytes(target, "old");
  ASSERT_EQ(chmod(target.c_str(), GetParam()), 0);

  const SafeWriteResult result = Replace(target, "new");
  ASSERT_TRUE(result.ok) << SafeWriteReason(result);
  EXPECT_EQ(ReadBytes(target), "new");
  EXPECT_EQ(Stat(target).st_mode & 07777, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Modes, SafeFilePermissionTest,
                         testing::Values(0640, 0600, 0444, 0751, 0664, 04750,
                                         02770),
                         [](const testing::TestParamInfo<mode_t>& info) {
                           char octal[16];
                           std::snprintf(octal, sizeof octal, "Mode%04o",
                                         static_cast<unsigned>(info.param));
                           return std::string(octal);
                         });

TEST(SafeFilePosixTest, NewFileGetsTheUsualBitsLessTheUmask) {
  for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}}) {
    const ScopedUmask scoped(mask);
    d88test::ScratchDir dir;
    const fs::path target = dir.Path() / "disk.d88";
    ASSERT_TRUE(Replace(target, "new").ok);
    EXPECT_EQ(Stat(target).st_mode & 07777, 0666 & ~mask) << "umask " << mask;
  }
}

TEST(SafeFilePosixTest, OwnerAndGroupAreKept) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  d88test::ScratchDir dir;
  const fs::path target = dir.Path() / "disk.d88";
  WriteBytes(target, "old");
  ASSERT_EQ(chown(target.c_str(), 4321, 8765), 0);
  ASSERT_EQ(chmod(target.c_str(), 04750), 0);

  ASSERT_TRUE(Replace(target, "new").ok);
  EXPECT_EQ(Stat(target).st_uid, 4321u);
  EXPECT_EQ(Stat(target).st_gid, 8765u);
  // Giving a file away clears its set-user-ID bit: the bits come after.
  EXPECT_EQ(Stat(target).st_mode & 07777, 04750u);
}

// Links under a scratch folder that lead from "links/disk.d88" to
// "data/real.d88". Absolute link texts start with '@', for the folder.
struct LinkCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> links;
};

class SafeFileLinkTest : public testing::TestWithParam<LinkCase> {};

TEST_P(SafeFileLinkTest, FileAtTheEndIsReplacedAndLinksStay) {
  d88test::ScratchDir dir;
  fs::create_directory(dir.Path() / "links");
  fs::create_directory(dir.Path() / "data");
  WriteBytes(dir.Path() / "data/real.d88", "old contents");
  for (const auto& [link, text] : GetParam().links) {
    const std::string to = *text == '@' ? dir.File(text + 1) : text;
    fs::create_symlink(to, dir.Path() / link);
  }
  const std::vector<std::string> linkNames = Names(dir.Path() / "links");
  const struct stat before = Stat(dir.Path() / "data/real.d88");

  const SafeWriteResult result = Replace(dir.Path() / "links/disk.d88", "new");
  ASSERT_TRUE(result.ok) << SafeWriteReason(result);
  EXPECT_EQ(ReadBytes(dir.Path() / "data/real.d88"), "new");
  // A new file, beside the old one, with its bits.
  const struct stat after = Stat(dir.Path() / "data/real.d88");
  EXPECT_TRUE(S_ISREG(after.st_mode));
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  for (const auto& [link, text] : GetParam().links) {
    const fs::path path = dir.Path() / link;
    ASSERT_TRUE(fs::is_symlink(path)) << link;
    EXPECT_EQ(fs::read_symlink(path), *text == '@' ? dir.File(text + 1) : text);
  }
  EXPECT_EQ(Names(dir.Path() / "links"), linkNames);
}

INSTANTIATE_TEST_SUITE_P(
    Links, SafeFileLinkTest,
    testing::Values(
        LinkCase{"Relative", {{"links/disk.d88", "../data/real.d88"}}},
        LinkCase{"Absolute", {{"links/disk.d88", "@data/real.d88"}}},
        // Each hop is read from the folder its link is in.
        LinkCase{"Chain",
                 {{"links/disk.d88", "hop"},
                  {"links/hop", "@data/middle"},
                  {"data/middle", "real.d88"}}},
        // The folder part of a path may itself go through a link.
        LinkCase{"ThroughLinkedFolder",
                 {{"links/disk.d88", "../shortcut/real.d88"},
                  {"shortcut", "data"}}}),
    [](const testing::TestParamInfo<LinkCase>& info) {
      return std::string(info.param.name);
    });

TEST(SafeFilePosixTest, LinkToNothingCreatesTheFileItNames) {
  d88test::ScratchDir dir;
  fs::create_symlink("made.d88", dir.Path() / "out.d88");

  ASSERT_TRUE(Replace(dir.Path() / "out.d88", "new").ok);
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "out.d88"));
  EXPECT_EQ(ReadBytes(dir.Path() / "made.d88"), "new");
  EXPECT_EQ(Names(dir.Path()),
            (std::vector<std::string>{"made.d88", "out.d88"}));
}

// A rename cannot cross file systems: with the link on one and its file on
// another, only a temporary file beside the file itself can be renamed.
TEST(SafeFilePosixTest, TemporaryFileGoesBesideTheFileNotTheLink) {
  d88test::ScratchDir dir;
  std::string other = "/dev/shm/d88cut-test-XXXXXX";
  struct stat shm {};
  if (stat("/dev/shm", &shm) != 0 || shm.st_dev == Stat(dir.Path()).st_dev ||
      mkdtemp(other.data()) == nullptr) {
    GTEST_SKIP() << "needs /dev/shm on a file system of its own";
  }
  const fs::path real = fs::path(other) / "real.d88";
  WriteBytes(real, "old");
  fs::create_symlink(real, dir.Path() / "disk.d88");

  const SafeWriteResult result = Replace(dir.Path() / "disk.d88", "new");
  EXPECT_TRUE(result.ok) << SafeWriteReason(result);
  EXPECT_EQ(ReadBytes(real), "new");
  EXPECT_EQ(Names(other), std::vector<std::string>{"real.d88"});
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"disk.d88"});
  fs::remove_all(other);
}

TEST(SafeFilePosixTest, LinkLoopFailsAndMakesNothing) {
  d88test::ScratchDir dir;
  fs::create_symlink("b", dir.Path() / "a");
  fs::create_symlink("a", dir.Path() / "b");

  const SafeWriteResult result = Replace(dir.Path() / "a", "new");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.step, SafeWriteStep::kResolve);
  EXPECT_EQ(result.error, ELOOP);
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"a", "b"}));
}

// The temporary file is named after the target, cut short to stay within
// the 255-byte limit for a name.
TEST(SafeFilePosixTest, LongestNameStillGetsATemporaryFile) {
  d88test::ScratchDir dir;
  const std::string name = std::string(251, 'n') + ".d88";
  WriteBytes(dir.Path() / name, "old");

  const SafeWriteResult result = Replace(dir.Path() / name, "new");
  ASSERT_TRUE(result.ok) << SafeWriteReason(result);
  EXPECT_EQ(ReadBytes(dir.Path() / name), "new");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{name});
}

// Renaming over a device or a pipe would replace it with a plain file.
TEST(SafeFilePosixTest, PipeIsNotReplaced) {
  d88test::ScratchDir dir;
  ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);

  const SafeWriteResult result = Replace(dir.Path() / "pipe", "new");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, EINVAL);
  EXPECT_TRUE(fs::is_fifo(dir.Path() / "pipe"));
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"pipe"});
}

}  // namespace

}  // namespace d88
