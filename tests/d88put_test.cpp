// d88put run as a process: cut then put gives the same image, new content
// lands in the cut's sectors only, -o and --dry-run leave the image alone,
// every refusal changes nothing and leaves nothing behind, permission bits
// and symbolic links are kept, and a write that fails midway (injected with
// fiu-run) changes nothing. As an ordinary user: an image or folder the
// user protected is refused unless --force, a file-size limit is a failed
// write, and the group is kept.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "d88_image_writer.h"
#include "run_process.h"
#include "sample_images.h"
#include "scratch_dir.h"
#ifdef D88_READS_ARCHIVES
#include <archive.h>

#include "write_archive.h"
#endif

namespace d88 {

namespace {

namespace fs = std::filesystem;
using d88image::Bytes;
using d88image::ImageBuilder;
using d88image::MakeTrack;
using d88image::SectorRecord;
using d88test::ProcessResult;

class D88PutTest : public testing::Test {
 protected:
  ProcessResult Run(const std::vector<std::string>& argv) {
    return d88test::RunProcess(PROGRAM_PATH, argv, dir.Path().string());
  }
  ProcessResult Cut(const std::string& image) {
    return d88test::RunProcess(D88CUT_PATH, {"d88cut", image},
                               dir.Path().string());
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  Bytes Read(const std::string& name) const {
    return d88image::ReadFile(dir.File(name));
  }
  void Write(const std::string& name, const Bytes& bytes) {
    ASSERT_TRUE(d88image::WriteFile(dir.File(name), bytes));
  }
  // d88put as an ordinary user: "nobody" when the tests run as root (who
  // may write anything, so that permissions would not show), the tests'
  // own user otherwise.
  ProcessResult RunAsUser(const std::vector<std::string>& argv,
                          d88test::ProcessLimits limits = {}) {
    if (d88test::RunningAsRoot()) {
      limits.user = d88test::kOrdinaryUser;
      if (limits.group < 0) limits.group = d88test::kOrdinaryGroup;
    }
    return d88test::RunProcess(PROGRAM_PATH, argv, dir.Path().string(), {},
                               limits);
  }
  // Makes the scratch folder and everything in it the ordinary user's, as
  // a user's own folder is; as that user already, they are.
  void GiveToUser() {
    if (!d88test::RunningAsRoot()) return;
    Own(dir.Path(), d88test::kOrdinaryUser, d88test::kOrdinaryGroup);
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
      Own(entry.path(), d88test::kOrdinaryUser, d88test::kOrdinaryGroup);
    }
  }
  static void Own(const fs::path& path, unsigned user, unsigned group) {
    ASSERT_EQ(lchown(path.c_str(), user, group), 0) << path;
  }
  static struct stat Stat(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info;
  }

  d88test::ScratchDir dir;
};

TEST_F(D88PutTest, CutThenPutGivesTheSameImage) {
  struct Case {
    const char* what;
    Bytes image;
    std::string out;
  };
  const Case cases[] = {
      {"the sample", d88image::Make2DImage().Build(),
       "putting ... PROG\nputting ... PROG2\nputting ... MUSIC\n"},
      {"a damaged image", d88test::ShortSectorSample(),
       "putting ... PROG\nputting ... PROG2\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    for (const char* name : {"PROG", "PROG2", "MUSIC"}) {
      fs::remove(dir.Path() / name);
    }
    Write("a.d88", test.image);
    ASSERT_EQ(Cut("a.d88").exitCode, 0);
    // In place, nothing changes, so the image file is left as it is: the
    // same file, not rewritten.
    struct stat before {};
    ASSERT_EQ(stat(dir.File("a.d88").c_str(), &before), 0);
    const ProcessResult put = Run({"d88put", "a.d88"});
    EXPECT_EQ(put.exitCode, 0) << put.err;
    EXPECT_EQ(put.out, "a.d88 already holds these files: nothing is written\n");
    EXPECT_EQ(put.err, "");
    EXPECT_EQ(Read("a.d88"), test.image);
    struct stat after {};
    ASSERT_EQ(stat(dir.File("a.d88").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // Into another file, the copy is written, every file announced.
    const ProcessResult copy = Run({"d88put", "-o", "b.d88", "a.d88"});
    EXPECT_EQ(copy.exitCode, 0) << copy.err;
    EXPECT_EQ(copy.out, test.out);
    EXPECT_EQ(Read("b.d88"), test.image);
  }
}

TEST_F(D88PutTest, NewContentGoesIntoTheCutsSectorsOfTheOutput) {
  const Bytes image = d88image::Make2DImage().Build();
  Write("a.d88", image);
  ASSERT_EQ(Cut("a.d88").exitCode, 0);
  Bytes prog = Read("PROG");
  for (size_t at = 0; at < prog.size(); at += 97) prog[at] ^= 0x5A;
  // The last byte too: a file read one byte short would lose it.
  prog.back() ^= 0x5A;
  Write("PROG", prog);

  const ProcessResult dry = Run({"d88put", "--dry-run", "a.d88"});
  EXPECT_EQ(dry.exitCode, 0);
  EXPECT_EQ(dry.out,
            "would put ... PROG: 96 sectors, 255 bytes change\n"
            "would put ... PROG2: 96 sectors, as they are (nothing changes)\n"
            "would put ... MUSIC: 12 sectors, as they are (nothing changes)\n"
            "dry run: a.d88 is not written\n");
  EXPECT_EQ(Read("a.d88"), image);

  const ProcessResult put = Run({"d88put", "-o", "b.d88", "a.d88"});
  EXPECT_EQ(put.exitCode, 0) << put.err;
  EXPECT_EQ(Read("a.d88"), image);
  const Bytes changed = Read("b.d88");
  ASSERT_EQ(changed.size(), image.size());
  // Only bytes of PROG's sectors: tracks 19 to 24, past each record's
  // 16-byte header.
  for (size_t at = 0; at < image.size(); ++at) {
    if (changed[at] == image[at]) continue;
    ASSERT_GE(at, 688u + 19 * 16 * 272);
    ASSERT_LT(at, 688u + 25 * 16 * 272);
    ASSERT_GE((at - 688) % 272, 16u) << at;
  }
  fs::remove(dir.Path() / "PROG");
  ASSERT_EQ(Cut("b.d88").exitCode, 0);
  EXPECT_EQ(Read("PROG"), prog);
}

// A PNG file's first bytes and some more.
Bytes PngStart() {
  Bytes bytes(900, 0xEE);
  const char start[] = "\x89PNG\r\n\x1A\n";
  std::copy(start, start + 8, bytes.begin());
  return bytes;
}

TEST_F(D88PutTest, RefusalsChangeNothingAndLeaveNothingBehind) {
  struct Case {
    const char* what;
    Bytes image;
    // Files to leave in the folder: name and bytes.
    std::vector<std::pair<std::string, Bytes>> files;
    std::vector<std::string> argv;
    std::string err;
  };
  const Bytes sample = d88image::Make2DImage().Build();
  const Bytes zeros(24576, 0);
  Bytes beyond = zeros;
  beyond[40 * 256 + 128] = 7;
  const Case cases[] = {
      {"no files",
       sample,
       {},
       {"d88put", "a.d88"},
       "d88put: no PROG, PROG2 or MUSIC in this folder: nothing to put\n"},
      {"a file of the wrong size",
       sample,
       {{"PROG2", Bytes(100, 1)}},
       {"d88put", "a.d88"},
       "d88put: PROG2 is 100 bytes, but d88cut cuts 24576 bytes for it\n"},
      {"a file longer than its cut",
       sample,
       {{"PROG2", Bytes(1000000, 1)}},
       {"d88put", "a.d88"},
       "d88put: PROG2 is 1000000 bytes, but d88cut cuts 24576 bytes for it\n"},
      {"bytes where the image has no sector",
       d88test::ShortSectorSample(),
       {{"PROG", beyond}},
       {"d88put", "a.d88"},
       "d88put: PROG holds bytes other than zero from offset 10368, where "
       "the image has no sector for them: only the first 10368 bytes go "
       "back (the cut stops at track 21, C10 H1 R9 N1: the sector holds 128 "
       "bytes of data, fewer than 256)\n"},
      {"a cut that reads nothing",
       d88test::ShortSectorSample(),
       {{"MUSIC", Bytes(3072, 0)}},
       {"d88put", "a.d88"},
       "d88put: the image has no sector for MUSIC (the cut stops at track "
       "44, C22 H0 R1 N1: the track is absent (its table entry is 0))\n"},
      {"a write-protected image",
       d88image::Make2DImage().SetWriteProtect(0x10).Build(),
       {{"PROG", zeros}},
       {"d88put", "a.d88"},
       "d88put: a.d88 is write-protected (header byte 0x1A is 0x10); "
       "--force puts the files all the same\n"},
      {"no image",
       Bytes(500, 0),
       {{"PROG", zeros}},
       {"d88put", "a.d88"},
       "d88put: a.d88 holds no complete disk image\n"},
      {"an image that is not there",
       sample,
       {{"PROG", zeros}},
       {"d88put", "missing.d88"},
       "d88put: cannot open missing.d88: No such file or directory\n"},
      {"a text file",
       Bytes(2000, 'x'),
       {{"PROG", zeros}},
       {"d88put", "a.d88"},
       "d88put: a.d88: it looks like text; it holds no D88 disk image\n"},
      {"a picture",
       PngStart(),
       {{"PROG", zeros}},
       {"d88put", "--dry-run", "a.d88"},
       "d88put: a.d88: it looks like a picture; it holds no D88 disk "
       "image\n"},
      {"a plain 2D sector image",
       Bytes(327680, 0xE5),
       {{"PROG", zeros}},
       {"d88put", "-o", "new.d88", "a.d88"},
       "d88put: a.d88: its size is that of a plain 2D sector image without "
       "a D88 header; it holds no D88 disk image\n"},
      {"an entry of a file that is no archive",
       sample,
       {{"PROG", zeros}},
       {"d88put", "--dry-run", "a.d88:b.d88"},
       "d88put: a.d88 is no archive: it holds no entry b.d88\n"},
      {"an output that cannot be written",
       sample,
       {{"MUSIC", Bytes(3072)}},
       {"d88put", "-o", "no/such/folder.d88", "a.d88"},
       "d88put: cannot write no/such/folder.d88: No such file or "
       "directory\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    fs::remove_all(dir.Path());
    fs::create_directories(dir.Path());
    Write("a.d88", test.image);
    std::vector<std::string> names = {"a.d88"};
    for (const auto& [name, bytes] : test.files) {
      Write(name, bytes);
      names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    const ProcessResult result = Run(test.argv);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, test.err);
    EXPECT_EQ(Read("a.d88"), test.image);
    EXPECT_EQ(Names(), names);
  }
}

// A folder, a device or a pipe by one of the cut files' names is refused
// before it is read: reading a pipe would wait for a writer, and /dev/zero
// would fill the memory.
TEST_F(D88PutTest, NamesThatAreNotFilesAreRefusedBeforeTheyAreRead) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& path);
    std::string err;
  };
  const Case cases[] = {
      {"a folder", [](const fs::path& path) { fs::create_directory(path); },
       "d88put: cannot read PROG: Is a directory\n"},
      {"a device",
       [](const fs::path& path) { fs::create_symlink("/dev/zero", path); },
       "d88put: cannot read PROG: it is not a regular file\n"},
      {"a pipe",
       [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
       "d88put: cannot read PROG: it is not a regular file\n"},
  };
  const Bytes image = d88image::Make2DImage().Build();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    fs::remove_all(dir.Path());
    fs::create_directories(dir.Path());
    Write("a.d88", image);
    test.make(dir.Path() / "PROG");
    const ProcessResult result = Run({"d88put", "a.d88"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, test.err);
    EXPECT_EQ(Read("a.d88"), image);
  }
}

// A run that ends in part of a sector: the whole sectors and the bytes of
// the next are counted each in its own number.
TEST_F(D88PutTest, DryRunCountsSectorsAndBytesApart) {
  ImageBuilder image = d88image::Make2DImage();
  std::vector<SectorRecord> track19 = MakeTrack(9, 1);
  track19[1].data.resize(128);
  image.ReplaceTrack(19, track19);
  std::vector<SectorRecord> track44 = MakeTrack(22, 0);
  track44[1].data.resize(1);
  image.ReplaceTrack(44, track44);
  Write("a.d88", image.Build());
  ASSERT_EQ(Cut("a.d88").exitCode, 0);
  const ProcessResult dry = Run({"d88put", "--dry-run", "a.d88"});
  EXPECT_EQ(dry.exitCode, 0) << dry.err;
  EXPECT_EQ(dry.out,
            "would put ... PROG: 1 sector and 128 bytes of the next, as they "
            "are (nothing changes)\n"
            "would put ... PROG2: 96 sectors, as they are (nothing changes)\n"
            "would put ... MUSIC: 1 sector and 1 byte of the next, as they "
            "are (nothing changes)\n"
            "dry run: a.d88 is not written\n");
}

TEST_F(D88PutTest, ForcePutsIntoAWriteProtectedImageAndKeepsTheFlag) {
  Write("a.d88", d88image::Make2DImage().SetWriteProtect(0x10).Build());
  ASSERT_EQ(Cut("a.d88").exitCode, 0);
  Bytes music = Read("MUSIC");
  music[5] ^= 1;
  Write("MUSIC", music);
  // A dry run shows what would change all the same, and what stands in
  // the way; with --force, nothing does.
  const std::string wouldPut =
      "would put ... PROG: 96 sectors, as they are (nothing changes)\n"
      "would put ... PROG2: 96 sectors, as they are (nothing changes)\n"
      "would put ... MUSIC: 12 sectors, 1 byte changes\n";
  const ProcessResult dry = Run({"d88put", "--dry-run", "a.d88"});
  EXPECT_EQ(dry.exitCode, 0) << dry.err;
  EXPECT_EQ(dry.out, wouldPut +
                         "a.d88 is write-protected (header byte 0x1A is "
                         "0x10): only --force puts the files\n"
                         "dry run: a.d88 is not written\n");
  const ProcessResult forcedDry =
      Run({"d88put", "--dry-run", "--force", "a.d88"});
  EXPECT_EQ(forcedDry.out, wouldPut + "dry run: a.d88 is not written\n");
  EXPECT_EQ(Read("a.d88"),
            d88image::Make2DImage().SetWriteProtect(0x10).Build());
  const ProcessResult put = Run({"d88put", "--force", "a.d88"});
  EXPECT_EQ(put.exitCode, 0) << put.err;
  EXPECT_EQ(Read("a.d88")[26], 0x10);
  fs::remove(dir.Path() / "MUSIC");
  ASSERT_EQ(Cut("a.d88").exitCode, 0);
  EXPECT_EQ(Read("MUSIC"), music);
}

TEST_F(D88PutTest, PermissionBitsAndSymbolicLinksAreKept) {
  Write("a.d88", d88image::Make2DImage().Build());
  ASSERT_EQ(Cut("a.d88").exitCode, 0);
  Bytes prog = Read("PROG");
  prog[0] ^= 1;
  Write("PROG", prog);
  fs::permissions(dir.Path() / "a.d88", fs::perms(0640));
  fs::create_symlink("a.d88", dir.Path() / "link.d88");
  const ProcessResult put = Run({"d88put", "link.d88"});
  EXPECT_EQ(put.exitCode, 0) << put.err;
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "link.d88"));
  EXPECT_EQ(fs::status(dir.Path() / "a.d88").permissions() & fs::perms::all,
            fs::perms(0640));
  EXPECT_NE(Read("a.d88"), d88image::Make2DImage().Build());
  fs::remove(dir.Path() / "PROG");
  ASSERT_EQ(Cut("a.d88").exitCode, 0);
  EXPECT_EQ(Read("PROG"), prog);
}

TEST_F(D88PutTest, AWriteThatFailsChangesNothing) {
  if (*FIU_SKIP != '\0') GTEST_SKIP() << FIU_SKIP;
  const Bytes image = d88image::Make2DImage().Build();
  Write("a.d88", image);
  ASSERT_EQ(Cut("a.d88").exitCode, 0);
  Bytes prog = Read("PROG");
  prog[0] ^= 1;
  Write("PROG", prog);
  for (const char* failure : {"enable name=posix/io/rw/write,failinfo=28",
                              "enable name=posix/io/sync/fsync,failinfo=5",
                              "enable name=posix/io/dir/rename,failinfo=18"}) {
    SCOPED_TRACE(failure);
    const ProcessResult result = d88test::RunProcess(
        FIU_RUN,
        {"fiu-run", "-x", "-f", "", "-c", failure, PROGRAM_PATH, "a.d88"},
        dir.Path().string());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err.rfind("d88put: cannot write a.d88: ", 0), 0u)
        << result.err;
    EXPECT_EQ(Read("a.d88"), image);
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"MUSIC", "PROG", "PROG2", "a.d88"}));
  }
}

// The file d88put replaces as the user left it: read-only for them, with
// other names, or in a folder they may not write to. Each is refused with
// nothing changed and nothing left; --force replaces the file all the same
// and says what it did (a read-only folder still refuses); a dry run shows
// what would change and says what stands in the way. As an ordinary user:
// root may write to any file.
TEST_F(D88PutTest, AFileTheUserProtectedIsRefusedUnlessForced) {
  struct Case {
    const char* what;
    void (*protect)(const fs::path& dir);
    std::vector<std::string> argv;  // after "d88put" and its options
    std::string target;             // the file replaced
    std::string refused;            // d88put's error, "d88put: " left out
    std::string dryRun;             // a dry run's note
    // --force's note; empty: --force is refused the same way.
    std::string forced;
    std::vector<std::string> otherNames;  // names left on the old image
  };
  const auto mode = [](const fs::path& path, unsigned bits) {
    fs::permissions(path, fs::perms(bits));
  };
  const Case cases[] = {
      {"a read-only image",
       [](const fs::path& dir) {
         fs::permissions(dir / "a.d88", fs::perms(0444));
       },
       {"a.d88"},
       "a.d88",
       "a.d88 is read-only: nothing is put (--force replaces it all the "
       "same, and it stays read-only)",
       "a.d88 is read-only: only --force replaces it",
       "a.d88 was read-only: it is replaced all the same, and stays "
       "read-only",
       {}},
      {"an image with two other names",
       [](const fs::path& dir) {
         fs::create_hard_link(dir / "a.d88", dir / "b.d88");
         fs::create_hard_link(dir / "a.d88", dir / "c.d88");
       },
       {"a.d88"},
       "a.d88",
       "a.d88 has 2 other names (hard links), which would keep the old "
       "image: nothing is put (--force replaces it all the same)",
       "a.d88 has 2 other names (hard links): only --force replaces it",
       "a.d88 had 2 other names (hard links): they still hold the old image",
       {"b.d88", "c.d88"}},
      {"an output with another name",
       [](const fs::path& dir) {
         fs::copy_file(dir / "a.d88", dir / "out.d88");
         fs::create_hard_link(dir / "out.d88", dir / "old.d88");
       },
       {"-o", "out.d88", "a.d88"},
       "out.d88",
       "out.d88 has 1 other name (a hard link), which would keep the old "
       "image: nothing is put (--force replaces it all the same)",
       "out.d88 has 1 other name (a hard link): only --force replaces it",
       "out.d88 had 1 other name (a hard link): it still holds the old image",
       {"old.d88"}},
      {"a read-only output",
       [](const fs::path& dir) {
         fs::copy_file(dir / "a.d88", dir / "out.d88");
         fs::permissions(dir / "out.d88", fs::perms(0400));
       },
       {"-o", "out.d88", "a.d88"},
       "out.d88",
       "out.d88 is read-only: nothing is put (--force replaces it all the "
       "same, and it stays read-only)",
       "out.d88 is read-only: only --force replaces it",
       "out.d88 was read-only: it is replaced all the same, and stays "
       "read-only",
       {}},
      // The image itself may be written to, but no new file can be made
      // beside it: the folder is named, not the image.
      {"a read-only folder",
       [](const fs::path& dir) { fs::permissions(dir, fs::perms(0555)); },
       {"a.d88"},
       "a.d88",
       "cannot write a.d88: the current folder is read-only",
       "cannot write a.d88: the current folder is read-only",
       "",
       {}},
      {"an output in a read-only folder",
       [](const fs::path& dir) {
         fs::create_directory(dir / "out");
         fs::permissions(dir / "out", fs::perms(0555));
       },
       {"-o", "out/b.d88", "a.d88"},
       "out/b.d88",
       "cannot write out/b.d88: the folder out is read-only",
       "cannot write out/b.d88: the folder out is read-only",
       "",
       {}},
  };
  const Bytes image = d88image::Make2DImage().Build();
  Write("a.d88", image);
  ASSERT_EQ(Cut("a.d88").exitCode, 0);
  Bytes prog = Read("PROG");
  prog[0] ^= 1;
  // The byte that changes: PROG starts on track 19, past the header of
  // its first record.
  Bytes changed = image;
  changed[688 + 19 * 16 * 272 + 16] ^= 1;
  // Everything in the folder, for "nothing changed, nothing left".
  const auto snapshot = [this] {
    std::vector<std::pair<std::string, Bytes>> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
      const std::string name =
          entry.path().lexically_relative(dir.Path()).string();
      files.emplace_back(name, entry.is_regular_file() ? Read(name) : Bytes());
    }
    std::sort(files.begin(), files.end());
    return files;
  };
  const auto unprotect = [this, &mode] {
    mode(dir.Path(), 0755);
    if (fs::exists(dir.Path() / "out")) mode(dir.Path() / "out", 0755);
  };
  for (const Case& test : cases) {
    for (const char* run : {"refused", "--dry-run", "--force"}) {
      SCOPED_TRACE(std::string(test.what) + ", " + run);
      unprotect();
      fs::remove_all(dir.Path());
      fs::create_directories(dir.Path());
      Write("a.d88", image);
      Write("PROG", prog);
      test.protect(dir.Path());
      GiveToUser();
      const fs::path target = dir.Path() / test.target;
      const bool targetExisted = fs::exists(target);
      struct stat before {};
      if (targetExisted) before = Stat(target);
      const auto files = snapshot();
      std::vector<std::string> argv = {"d88put"};
      if (std::string(run) != "refused") argv.push_back(run);
      argv.insert(argv.end(), test.argv.begin(), test.argv.end());
      const ProcessResult result = RunAsUser(argv);
      if (std::string(run) == "--dry-run") {
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out,
                  "would put ... PROG: 96 sectors, 1 byte changes\n" +
                      test.dryRun + "\ndry run: " + test.target +
                      " is not written\n");
        EXPECT_EQ(snapshot(), files);
      } else if (std::string(run) == "refused" || test.forced.empty()) {
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "d88put: " + test.refused + "\n");
        EXPECT_EQ(snapshot(), files);
      } else {
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, "putting ... PROG\n" + test.forced + "\n");
        EXPECT_EQ(Read(test.target), changed);
        EXPECT_EQ(Read("a.d88"), test.target == "a.d88" ? changed : image);
        const struct stat after = Stat(target);
        EXPECT_NE(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        EXPECT_EQ(after.st_nlink, 1u);
        for (const std::string& name : test.otherNames) {
          EXPECT_EQ(Stat(dir.Path() / name).st_ino, before.st_ino) << name;
          EXPECT_EQ(Read(name), image) << name;
        }
        std::vector<std::string> names = {"PROG", "a.d88", test.target};
        names.insert(names.end(), test.otherNames.begin(),
                     test.otherNames.end());
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        EXPECT_EQ(Names(), names);
      }
    }
  }
  unprotect();
}

// Under a file-size limit smaller than the image (ulimit -f), the write
// fails like any other: d88put is not killed by SIGXFSZ, says why, and
// leaves the image and the folder as they were, with or without -o.
TEST_F(D88PutTest, AFileSizeLimitIsAFailedWrite) {
  const Bytes image = d88image::Make2DImage().Build();
  Write("a.d88", image);
  ASSERT_EQ(Cut("a.d88").exitCode, 0);
  fs::remove(dir.Path() / "PROG2");
  fs::remove(dir.Path() / "MUSIC");
  Bytes prog = Read("PROG");
  prog[0] ^= 1;
  Write("PROG", prog);
  GiveToUser();
  d88test::ProcessLimits limits;
  limits.fileSizeLimit = 300LL * 1024;
  ASSERT_GT(image.size(), 300u * 1024);
  for (const char* target : {"a.d88", "b.d88"}) {
    SCOPED_TRACE(target);
    std::vector<std::string> argv = {"d88put", "a.d88"};
    if (std::string(target) != "a.d88") {
      argv.insert(argv.begin() + 1, {"-o", target});
    }
    const ProcessResult result = RunAsUser(argv, limits);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "putting ... PROG\n");
    EXPECT_EQ(result.err, std::string("d88put: cannot write ") + target +
                              ": File too large\n");
    EXPECT_EQ(Read("a.d88"), image);
    EXPECT_EQ(Names(), (std::vector<std::string>{"PROG", "a.d88"}));
  }
}

// An ordinary user cannot give a file away: the new image is theirs. It
// keeps the image's group where the user belongs to that group, whoever
// owned the image; otherwise it takes the user's own group. Needs root,
// to start d88put as a user with a group besides their own.
TEST_F(D88PutTest, TheImagesGroupIsKeptWhereTheUserBelongsToIt) {
  if (!d88test::RunningAsRoot()) {
    GTEST_SKIP() << "needs root to run d88put as a user of another group";
  }
  constexpr unsigned kOther = 4321;
  constexpr unsigned kUser = d88test::kOrdinaryUser;
  constexpr unsigned kGroup = d88test::kOrdinaryGroup;
  struct Case {
    const char* what;
    unsigned owner;
    unsigned group;
    std::vector<unsigned> userGroups;
    unsigned newGroup;
  };
  const Case cases[] = {
      {"the user's, in a group of theirs", kUser, kOther, {kOther}, kOther},
      {"another's, in a group of the user's", kOther, kOther, {kOther}, kOther},
      {"the user's, in a group not theirs", kUser, kOther, {}, kGroup},
  };
  const Bytes image = d88image::Make2DImage().Build();
  Write("a.d88", image);
  ASSERT_EQ(Cut("a.d88").exitCode, 0);
  fs::remove(dir.Path() / "PROG2");
  fs::remove(dir.Path() / "MUSIC");
  Bytes prog = Read("PROG");
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    prog[0] ^= 1;
    Write("PROG", prog);
    GiveToUser();
    const fs::path path = dir.Path() / "a.d88";
    Own(path, test.owner, test.group);
    fs::permissions(path, fs::perms(0664));
    d88test::ProcessLimits limits;
    limits.groups = test.userGroups;
    const ProcessResult result = RunAsUser({"d88put", "a.d88"}, limits);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(Stat(path).st_uid, kUser);
    EXPECT_EQ(Stat(path).st_gid, test.newGroup);
    EXPECT_EQ(Stat(path).st_mode & 07777, 0664u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"PROG", "a.d88"}));
  }
}

// What the user needs and no more: a folder they may write to but not
// read (its new name cannot be synced then, which is not an error), and
// no standard input, so that the temporary file gets descriptor 0.
TEST_F(D88PutTest, PutsWithAWriteOnlyFolderAndNoStandardInput) {
  const Bytes image = d88image::Make2DImage().Build();
  Write("a.d88", image);
  ASSERT_EQ(Cut("a.d88").exitCode, 0);
  fs::remove(dir.Path() / "PROG2");
  fs::remove(dir.Path() / "MUSIC");
  Bytes prog = Read("PROG");
  prog[0] ^= 1;
  Write("PROG", prog);
  Bytes changed = image;
  changed[688 + 19 * 16 * 272 + 16] ^= 1;
  GiveToUser();
  d88test::ProcessStreams noInput;
  noInput.closedInput = true;
  d88test::ProcessLimits user;
  if (d88test::RunningAsRoot()) {
    user.user = d88test::kOrdinaryUser;
    user.group = d88test::kOrdinaryGroup;
  }
  const ProcessResult closed = d88test::RunProcess(
      PROGRAM_PATH, {"d88put", "a.d88"}, dir.Path().string(), noInput, user);
  EXPECT_EQ(closed.exitCode, 0) << closed.err;
  EXPECT_EQ(Read("a.d88"), changed);
  prog[0] ^= 1;
  Write("PROG", prog);
  fs::permissions(dir.Path(), fs::perms(0333));
  const ProcessResult writeOnly = RunAsUser({"d88put", "a.d88"});
  fs::permissions(dir.Path(), fs::perms(0755));
  EXPECT_EQ(writeOnly.exitCode, 0) << writeOnly.err;
  EXPECT_EQ(writeOnly.err, "");
  EXPECT_EQ(Read("a.d88"), image);
  EXPECT_EQ(Names(), (std::vector<std::string>{"PROG", "a.d88"}));
}

TEST_F(D88PutTest, SpeaksJapaneseWhenTheLocaleAsks) {
  if (std::setlocale(LC_ALL, "ja_JP.UTF-8") == nullptr) {
    GTEST_SKIP() << "no ja_JP.UTF-8 locale here (Debian: locales; "
                    "localedef -i ja_JP -f UTF-8 ja_JP.UTF-8)";
  }
  std::setlocale(LC_ALL, "C");
  Write("a.d88", d88image::Make2DImage().Build());
  Write("PROG2", Bytes(100, 1));
  d88test::ProcessStreams japanese;
  japanese.environment = {"LANG=ja_JP.UTF-8"};
  const ProcessResult refused = d88test::RunProcess(
      PROGRAM_PATH, {"d88put", "a.d88"}, dir.Path().string(), japanese);
  EXPECT_EQ(refused.exitCode, 1);
  // "PROG2 は 100 バイトですが、d88cut が切り出す大きさは 24576 バイトです"
  EXPECT_EQ(refused.err,
            "d88put: PROG2 \u306f 100 \u30d0\u30a4\u30c8\u3067\u3059\u304c"
            "\u3001d88cut \u304c\u5207\u308a\u51fa\u3059\u5927\u304d\u3055"
            "\u306f 24576 \u30d0\u30a4\u30c8\u3067\u3059\n");
  const ProcessResult help = d88test::RunProcess(
      PROGRAM_PATH, {"d88put", "--help"}, dir.Path().string(), japanese);
  EXPECT_EQ(help.out.rfind("\u4f7f\u3044\u65b9: d88put [--force]", 0), 0u)
      << help.out;
  // In the C locale, the same refusal in English.
  const ProcessResult english = Run({"d88put", "a.d88"});
  EXPECT_EQ(english.err,
            "d88put: PROG2 is 100 bytes, but d88cut cuts 24576 bytes for it\n");
}

TEST_F(D88PutTest, CommandLine) {
  struct Case {
    std::vector<std::string> argv;
    int exitCode;
    std::string err;
  };
  const Case cases[] = {
      {{"d88put"},
       1,
       "Usage: d88put [--force] [--dry-run] [-o OUT.d88] IMAGE.d88\n"},
      {{"./put", "a", "b"},
       1,
       "Usage: ./put [--force] [--dry-run] [-o OUT.d88] IMAGE.d88\n"},
      {{"d88put", "--forse", "a.d88"},
       1,
       "d88put: unknown option --forse (see d88put --help)\n"},
      {{"d88put", "a.d88", "-o"},
       1,
       "d88put: -o needs the name of the file to write (see d88put "
       "--help)\n"},
      {{"d88put", "-o", "", "a.d88"},
       1,
       "d88put: -o needs the name of the file to write (see d88put "
       "--help)\n"},
      // "-" alone, and anything after "--", is a file's name.
      {{"d88put", "-"},
       1,
       "d88put: cannot open -: No such file or directory\n"},
      {{"d88put", "--", "--force"},
       1,
       "d88put: cannot open --force: No such file or directory\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.err);
    const ProcessResult result = Run(test.argv);
    EXPECT_EQ(result.exitCode, test.exitCode);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, test.err);
  }
  const ProcessResult version = Run({"d88put", "--version"});
  EXPECT_EQ(version.out, "d88put " D88CUT_VERSION "\n");
  const ProcessResult help = Run({"d88put", "a.d88", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option :
       {"-o OUT.d88", "--dry-run", "--force", "--help", "--version", "--  "}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
}

// A named pipe and a device are refused at once by all three programs, by
// name and reason, whether IMAGE or an edited file is one: none of them
// waits for a writer or reads on for ever.
TEST_F(D88PutTest, SpecialFilesAreRefusedAtOnce) {
  if (std::string(D88CUT_EMULATOR) != "" || !fs::exists("/usr/bin/timeout")) {
    GTEST_SKIP() << "needs /usr/bin/timeout and a native build";
  }
  ASSERT_EQ(mkfifo(dir.File("img").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(dir.File("PROG").c_str(), 0600), 0);
  Write("a.d88", d88image::Make2DImage().Build());
  struct Case {
    const char* program;
    std::vector<std::string> args;
    std::string err;  // empty: only the exit code is checked
  };
  const Case cases[] = {
      {D88LS_PATH,
       {"img"},
       "d88ls: cannot open img: cannot seek in it (a pipe is not an image "
       "file)\n"},
      {D88LS_PATH,
       {"/dev/zero"},
       "d88ls: cannot open /dev/zero: it is a device, not an image file\n"},
      {D88CUT_PATH, {"img"}, ""},
      {PROGRAM_PATH,
       {"a.d88"},
       "d88put: cannot read PROG: it is not a regular file\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.program) + " " + test.args[0]);
    std::vector<std::string> argv = {"timeout", "5", test.program};
    argv.insert(argv.end(), test.args.begin(), test.args.end());
    const ProcessResult result =
        d88test::RunProcess("/usr/bin/timeout", argv, dir.Path().string());
    EXPECT_EQ(result.exitCode, 1);
    if (!test.err.empty()) {
      EXPECT_EQ(result.err, test.err);
    }
  }
  // The image itself, with no edited file in the way.
  fs::remove(dir.Path() / "PROG");
  Write("PROG", Bytes(24576, 0));
  const std::pair<const char*, std::string> images[] = {
      {"img",
       "d88put: cannot open img: cannot seek in it (a pipe is not an image "
       "file)\n"},
      {"/dev/zero",
       "d88put: cannot open /dev/zero: it is a device, not an image file\n"},
  };
  for (const auto& [image, err] : images) {
    SCOPED_TRACE(image);
    const ProcessResult result = d88test::RunProcess(
        "/usr/bin/timeout", {"timeout", "5", PROGRAM_PATH, image},
        dir.Path().string());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, err);
  }
}

// Another track's record header inside PROG's first sector: track 50's
// entry points 40 bytes into its data, where d88ls lists one record C25 H0
// R1. A put that would change it is refused, and the image stays.
TEST_F(D88PutTest, AnotherTracksHeaderIsNotChanged) {
  ImageBuilder builder = d88image::Make2DImage();
  std::vector<SectorRecord> prog = MakeTrack(9, 1);
  const uint8_t header[16] = {25, 0, 1, 1, 1, 0, 0,   0,
                              0,  0, 0, 0, 0, 0, 100, 0};
  std::copy(header, header + 16, prog[0].data.begin() + 40);
  builder.ReplaceTrack(19, prog);
  const uint32_t track19 = 688 + 19 * 16 * 272;
  builder.SetTrackOffset(50, track19 + 16 + 40);
  const Bytes image = builder.Build();
  Write("a.d88", image);
  ASSERT_EQ(Cut("a.d88").exitCode, 0);
  Bytes edited = Read("PROG");
  edited[40] = 255;
  edited[41] = 255;
  edited[42] = 255;
  edited[44] = 4;
  Write("PROG", edited);
  const ProcessResult put = Run({"d88put", "a.d88"});
  EXPECT_EQ(put.exitCode, 1);
  EXPECT_EQ(put.err,
            "d88put: putting PROG would change a record header of "
            "track 50, at byte " +
                std::to_string(track19 + 16 + 40) +
                " of a.d88, which a walk through that track's "
                "records reads\n");
  EXPECT_EQ(Read("a.d88"), image);
}

// Another program saves into the image while d88put writes the new one
// (its sync is held up by strace for a moment): d88put keeps that save,
// says so and leaves no temporary file.
TEST_F(D88PutTest, AChangeToTheImageWhilePuttingIsKept) {
  if (*STRACE_SKIP != '\0') GTEST_SKIP() << STRACE_SKIP;
  const Bytes image = d88image::Make2DImage().Build();
  Write("a.d88", image);
  ASSERT_EQ(Cut("a.d88").exitCode, 0);
  Bytes prog = Read("PROG");
  prog[0] ^= 1;
  Write("PROG", prog);
  const fs::path path = dir.Path() / "a.d88";
  fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(1));
  ProcessResult put;
  std::thread run([&] {
    put = d88test::RunProcess(
        STRACE_PATH,
        // LeakSanitizer cannot run under ptrace.
        {"strace", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0", "-e",
         "trace=fsync", "-e", "inject=fsync:delay_enter=1500000", PROGRAM_PATH,
         "a.d88"},
        dir.Path().string());
  });
  // The temporary file appears before d88put writes and syncs it.
  bool saved = false;
  for (int wait = 0; wait < 1000 && !saved; ++wait) {
    for (const std::string& name : Names()) {
      if (name.rfind(".a.d88.", 0) == 0) saved = true;
    }
    if (!saved) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  Bytes other = image;
  if (saved) {
    const std::string save = "EMULATOR-SAVE";
    std::copy(save.begin(), save.end(), other.begin() + 700);
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 700, SEEK_SET);
    std::fwrite(save.data(), 1, save.size(), file);
    std::fclose(file);
  }
  run.join();
  ASSERT_TRUE(saved) << "d88put made no temporary file: " << put.err;
  EXPECT_EQ(put.exitCode, 1);
  EXPECT_EQ(put.err,
            "d88put: a.d88 was changed by another program while the files "
            "were being put: nothing is put, and that program's change is "
            "kept\n");
  EXPECT_EQ(Read("a.d88"), other);
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"MUSIC", "PROG", "PROG2", "a.d88"}));
}

#ifdef D88_READS_ARCHIVES
// The image inside an archive is read as the unpacked image is: --dry-run
// shows the same plan and -o writes the same new image. The archive itself
// is never written: without -o d88put refuses, and the folder is left as
// it was.
TEST_F(D88PutTest, AnImageInsideAnArchiveIsReadButTheArchiveNotWritten) {
  const Bytes sample = d88image::Make2DImage().Build();
  Write("a.d88", sample);
  ASSERT_EQ(Cut("a.d88").exitCode, 0);
  Bytes prog = Read("PROG");
  prog[300] ^= 0x55;
  Write("PROG", prog);
  const ProcessResult plainDry = Run({"d88put", "--dry-run", "a.d88"});
  ASSERT_EQ(plainDry.exitCode, 0) << plainDry.err;
  const std::string plan =
      plainDry.out.substr(0, plainDry.out.find("dry run: "));
  ASSERT_NE(plan.find("would put ... PROG: 96 sectors, 1 byte changes"),
            std::string::npos);
  ASSERT_EQ(Run({"d88put", "-o", "plain.d88", "a.d88"}).exitCode, 0);
  const Bytes put = Read("plain.d88");
  fs::remove(dir.Path() / "plain.d88");
  fs::remove(dir.Path() / "a.d88");

  for (const d88test::ArchiveKind& kind : d88test::ArchiveKinds()) {
    const std::string name = std::string("x") + kind.suffix;
    SCOPED_TRACE(name);
    ASSERT_TRUE(d88test::WriteArchive(
        dir.File(name), kind.format, kind.filter,
        kind.one
            ? std::vector<std::pair<std::string, Bytes>>{{"", sample}}
            : std::vector<std::pair<std::string, Bytes>>{
                  {"readme.txt", Bytes(40, 'x')}, {"disks/a.d88", sample}}));
    const Bytes archive = Read(name);
    const std::vector<std::string> names = Names();

    const ProcessResult dry = Run({"d88put", "--dry-run", name});
    EXPECT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_EQ(dry.err, "");
    std::string dryOut = plan;
    dryOut += name;
    dryOut +=
        " is an archive: d88put does not write into it, so only -o OUT.d88 "
        "puts the files\ndry run: ";
    dryOut += name;
    dryOut += " is not written\n";
    EXPECT_EQ(dry.out, dryOut);

    const std::string refusal =
        "d88put: " + name +
        " is an archive: d88put does not write into it; unpack the D88 "
        "image and put the files into that, or write the new image "
        "elsewhere with -o OUT.d88\n";
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{"d88put", name},
          std::vector<std::string>{"d88put", "--force", name},
          std::vector<std::string>{"d88put", "-o", name, name}}) {
      const ProcessResult refused = Run(argv);
      EXPECT_EQ(refused.exitCode, 1);
      EXPECT_EQ(refused.out, "");
      EXPECT_EQ(refused.err, refusal);
      EXPECT_EQ(Read(name), archive);
      EXPECT_EQ(Names(), names);
    }

    const ProcessResult out = Run({"d88put", "-o", "new.d88", name});
    EXPECT_EQ(out.exitCode, 0) << out.err;
    EXPECT_EQ(Read("new.d88"), put);
    EXPECT_EQ(Read(name), archive);
    fs::remove(dir.Path() / "new.d88");
    fs::remove(dir.Path() / name);
  }
}

// With several images in an archive, one is named as d88ls lists it; an
// archive without one, or an entry that is none, is said in one line.
TEST_F(D88PutTest, AnArchivesImageIsChosenByItsName) {
  const Bytes first = d88image::Make2DImage().Build();
  const Bytes second = d88image::Make2DImage().SetName("B").Build();
  ASSERT_TRUE(d88test::WriteArchive(
      dir.File("two.zip"), ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE,
      {{"a.d88", first}, {"readme.txt", Bytes(40, 'x')}, {"b.d88", second}}));
  ASSERT_TRUE(d88test::WriteArchive(dir.File("text.zip"), ARCHIVE_FORMAT_ZIP,
                                    ARCHIVE_FILTER_NONE,
                                    {{"readme.txt", Bytes(40, 'x')}}));
  Write("broken.zip", Bytes{'P', 'K', 3, 4, 0x14, 0, 0, 0, 8});
  Write("MUSIC", Bytes(3072, 0));
  struct Case {
    std::vector<std::string> argv;
    std::string err;
  };
  const std::string several =
      "d88put: two.zip holds several D88 disk images: name one as d88ls "
      "lists it, one of two.zip:a.d88, two.zip:b.d88\n";
  const Case cases[] = {
      {{"d88put", "--dry-run", "two.zip"}, several},
      {{"d88put", "-o", "new.d88", "two.zip"}, several},
      {{"d88put", "--dry-run", "two.zip:c.d88"},
       "d88put: two.zip holds no entry c.d88; its D88 disk images are "
       "two.zip:a.d88, two.zip:b.d88\n"},
      {{"d88put", "--dry-run", "two.zip:readme.txt"},
       "d88put: two.zip:readme.txt: it looks like text; it holds no D88 "
       "disk image\n"},
      {{"d88put", "text.zip"},
       "d88put: text.zip: the archive holds no D88 disk image\n"},
      {{"d88put", "--dry-run", "text.zip:a.d88"},
       "d88put: text.zip holds no entry a.d88, and no D88 disk image\n"},
      {{"d88put", "--dry-run", "missing.zip:a.d88"},
       "d88put: cannot open missing.zip:a.d88: No such file or directory\n"},
  };
  const std::vector<std::string> names = Names();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.err);
    const ProcessResult result = Run(test.argv);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, test.err);
    EXPECT_EQ(Names(), names);
  }
  // A broken archive: one line that names it.
  const ProcessResult broken = Run({"d88put", "--dry-run", "broken.zip"});
  EXPECT_EQ(broken.exitCode, 1);
  EXPECT_EQ(broken.err.rfind("d88put: cannot read the archive broken.zip: ", 0),
            0u)
      << broken.err;
  EXPECT_EQ(std::count(broken.err.begin(), broken.err.end(), '\n'), 1);

  // The one named is the one read: B's new image is the unpacked B's.
  Write("b.d88", second);
  ASSERT_EQ(Run({"d88put", "-o", "plain.d88", "b.d88"}).exitCode, 0);
  const ProcessResult named = Run({"d88put", "-o", "new.d88", "two.zip:b.d88"});
  EXPECT_EQ(named.exitCode, 0) << named.err;
  EXPECT_EQ(Read("new.d88"), Read("plain.d88"));
  EXPECT_NE(Read("new.d88"), second);
}
#endif

}  // namespace

}  // namespace d88
