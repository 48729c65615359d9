// d88cut run as a process: its command line, messages and exit codes.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "d88_image_writer.h"
#include "run_process.h"
#include "scratch_dir.h"

namespace d88 {

namespace {

using d88image::Bytes;
using d88image::ImageBuilder;
using d88test::ProcessResult;

// "The file cannot be opened." in Shift-JIS, as the tool writes it.
const std::string kOpenFailed =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76"
    "\x83\x93\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1.\n";

class D88CutTest : public testing::Test {
 protected:
  ProcessResult Run(const std::vector<std::string>& argv) {
    return d88test::RunProcess(PROGRAM_PATH, argv, dir.Path().string());
  }

  // Names of the files in the scratch directory, or in `folder` in it.
  std::vector<std::string> Files(const std::string& folder = "") const {
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(dir.Path() / folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Writes `image` as a.d88 and runs the tool on it.
  ProcessResult Cut(const Bytes& image) {
    EXPECT_TRUE(d88image::WriteFile(dir.File("a.d88"), image));
    return Run({"d88cut", "a.d88"});
  }

  d88test::ScratchDir dir;
};

// The data of sectors firstR..lastR of a track of the 2D layout.
Bytes TrackData(int track, int firstR = 1, int lastR = 16) {
  Bytes data;
  for (int r = firstR; r <= lastR; ++r) {
    d88image::Append(data, d88image::SectorData(track / 2, track % 2, r, 256));
  }
  return data;
}

// The parts in order, then zeros up to `size` bytes.
Bytes Padded(const std::vector<Bytes>& parts, size_t size) {
  Bytes data;
  for (const Bytes& part : parts) d88image::Append(data, part);
  data.resize(size, 0);
  return data;
}

const Bytes kProg = Padded({TrackData(19), TrackData(20), TrackData(21),
                            TrackData(22), TrackData(23), TrackData(24)},
                           24576);
const Bytes kProg2 = Padded({TrackData(25), TrackData(26), TrackData(27),
                             TrackData(28), TrackData(29), TrackData(30)},
                            24576);
const Bytes kMusic = TrackData(44, 1, 12);

TEST_F(D88CutTest, WrongArgumentCountPrintsUsage) {
  ASSERT_TRUE(d88image::WriteFile(dir.File("a.d88"), {}));
  const std::vector<std::vector<std::string>> argvs = {
      {"d88cut"},
      {"./tools/my-cutter"},
      {"d88cut", "a.d88", "a.d88"},
      {"cutter", "missing", "a.d88", "third"},
  };
  for (const auto& argv : argvs) {
    SCOPED_TRACE(argv.size());
    const ProcessResult result = Run(argv);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Usage: " + argv[0] + " [d88file]\n");
  }
  EXPECT_EQ(Files(), std::vector<std::string>{"a.d88"});
}

TEST_F(D88CutTest, UnopenableImagePrintsTheShiftJisMessage) {
  // A wildcard is a literal path: "*.d88" does not name a.d88.
  ASSERT_TRUE(d88image::WriteFile(dir.File("a.d88"), {}));
  // A directory is not an image file, though some systems open it.
  for (const char* path : {"missing.d88", "", "*.d88", "no/such/dir/x", "."}) {
    SCOPED_TRACE(path);
    const ProcessResult result = Run({"d88cut", path});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, kOpenFailed);
  }
}

TEST_F(D88CutTest, PipeIsRefusedAsAFileThatCannotBeOpened) {
  // d88cut <(zcat image.d88.gz): the reader must seek, and a pipe cannot.
  // Before, the pipe's image was silently not found and the exit code 0.
  d88test::ProcessStreams pipe;
  pipe.inputPipe = true;
  const Bytes image = d88image::Make2DImage().Build();
  pipe.input.assign(image.begin(), image.begin() + 2000);
  const ProcessResult result = d88test::RunProcess(
      PROGRAM_PATH, {"d88cut", "/dev/stdin"}, dir.Path().string(), pipe);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, kOpenFailed);
  EXPECT_TRUE(Files().empty());
}

TEST_F(D88CutTest, FileWithoutImagesIsNotAnError) {
  for (const d88image::Bytes& content :
       {d88image::Bytes{}, d88image::Bytes(687, 0xE5)}) {
    SCOPED_TRACE(content.size());
    ASSERT_TRUE(d88image::WriteFile(dir.File("a.d88"), content));
    const ProcessResult result = Run({"d88cut", "a.d88"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(Files(), std::vector<std::string>{"a.d88"});
  }
}

TEST_F(D88CutTest, CutsTheThreeFilesFromACompleteImage) {
  const ProcessResult result = Cut(d88image::Make2DImage().Build());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            "cutting ... PROG\ncutting ... PROG2\ncutting ... MUSIC\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(d88image::ReadFile(dir.File("PROG")), kProg);
  EXPECT_EQ(d88image::ReadFile(dir.File("PROG2")), kProg2);
  EXPECT_EQ(d88image::ReadFile(dir.File("MUSIC")), kMusic);
  ASSERT_EQ(kMusic.size(), 3072u);
}

TEST_F(D88CutTest, DamagedImagesGiveWhatCouldBeRead) {
  struct Case {
    const char* what;
    std::function<void(ImageBuilder&)> damage;
    std::string out;
    // Expected files; a name missing here must not be written.
    std::map<std::string, Bytes> files;
  };
  std::vector<d88image::SectorRecord> shortSector = d88image::MakeTrack(9, 1);
  shortSector[4].data.resize(128);
  const Case cases[] = {
      {"track 19 absent",
       [](ImageBuilder& image) { image.SetTrackOffset(19, 0); },
       "cutting ... PROG2\ncutting ... MUSIC\n",
       {{"PROG2", kProg2}, {"MUSIC", kMusic}}},
      {"track 22 absent: the first 48 sectors, then zeros",
       [](ImageBuilder& image) { image.SetTrackOffset(22, 0); },
       "cutting ... PROG\ncutting ... PROG2\ncutting ... MUSIC\n",
       {{"PROG", Padded({TrackData(19), TrackData(20), TrackData(21)}, 24576)},
        {"PROG2", kProg2},
        {"MUSIC", kMusic}}},
      {"sector 5 of track 19 holds 128 bytes",
       [&](ImageBuilder& image) { image.AddTrack(19, shortSector); },
       "cutting ... PROG\ncutting ... PROG2\ncutting ... MUSIC\n",
       {{"PROG",
         Padded({TrackData(19, 1, 4), d88image::SectorData(9, 1, 5, 128)},
                24576)},
        {"PROG2", kProg2},
        {"MUSIC", kMusic}}},
      // PROG is read whole first; the part of PROG2 that cannot be read
      // must be zeros, not what PROG left in the buffer.
      {"PROG2 stops after two tracks",
       [](ImageBuilder& image) { image.SetTrackOffset(27, 0); },
       "cutting ... PROG\ncutting ... PROG2\ncutting ... MUSIC\n",
       {{"PROG", kProg},
        {"PROG2", Padded({TrackData(25), TrackData(26)}, 24576)},
        {"MUSIC", kMusic}}},
      {"only MUSIC's track",
       [](ImageBuilder& image) {
         for (int t = 0; t < 164; ++t) {
           if (t != 44) image.SetTrackOffset(t, 0);
         }
       },
       "cutting ... MUSIC\n",
       {{"MUSIC", kMusic}}},
      {"MUSIC's first sector missing",
       [](ImageBuilder& image) {
         std::vector<d88image::SectorRecord> track = d88image::MakeTrack(22, 0);
         track[0].r = 17;
         image.AddTrack(44, track);
       },
       "cutting ... PROG\ncutting ... PROG2\n",
       {{"PROG", kProg}, {"PROG2", kProg2}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    for (const char* name : {"PROG", "PROG2", "MUSIC"}) {
      std::filesystem::remove(dir.Path() / name);
    }
    ImageBuilder image = d88image::Make2DImage();
    test.damage(image);
    const ProcessResult result = Cut(image.Build());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, test.out);
    EXPECT_EQ(result.err, "");
    for (const char* name : {"PROG", "PROG2", "MUSIC"}) {
      SCOPED_TRACE(name);
      const auto expected = test.files.find(name);
      if (expected == test.files.end()) {
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / name));
      } else {
        EXPECT_EQ(d88image::ReadFile(dir.File(name)), expected->second);
      }
    }
  }
}

TEST_F(D88CutTest, SaysTheSameBytesUnderEveryLocale) {
  ASSERT_TRUE(
      d88image::WriteFile(dir.File("a.d88"), d88image::Make2DImage().Build()));
  const std::vector<std::vector<std::string>> argvs = {
      {"d88cut", "a.d88"}, {"d88cut", "missing.d88"}, {"d88cut"}};
  for (const std::vector<std::string>& argv : argvs) {
    const ProcessResult c = Run(argv);
    for (const char* locale : {"LANG=ja_JP.UTF-8", "LC_ALL=ja_JP.UTF-8",
                               "LANGUAGE=ja", "LANG=C.UTF-8"}) {
      SCOPED_TRACE(locale);
      d88test::ProcessStreams streams;
      streams.environment = {locale};
      const ProcessResult other =
          d88test::RunProcess(PROGRAM_PATH, argv, dir.Path().string(), streams);
      EXPECT_EQ(other.exitCode, c.exitCode);
      EXPECT_EQ(other.out, c.out);
      EXPECT_EQ(other.err, c.err);
    }
  }
}

TEST_F(D88CutTest, ReplacesAnExistingFile) {
  ASSERT_TRUE(d88image::WriteFile(dir.File("PROG"), Bytes(100000, 'X')));
  const ProcessResult result = Cut(d88image::Make2DImage().Build());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(d88image::ReadFile(dir.File("PROG")), kProg);
}

TEST_F(D88CutTest, OutputFailuresAreReportedAndTheOtherCutsGoOn) {
  struct Case {
    const char* what;
    const char* name;
    std::function<void(const std::filesystem::path&)> block;
    std::string reason;
  };
  const Case cases[] = {
      {"a directory in the way", "PROG",
       [](const std::filesystem::path& path) {
         std::filesystem::create_directory(path);
       },
       "Is a directory"},
      // PROG's 24,576 bytes fail in the write, MUSIC's 3,072 in the close
      // that flushes them.
      {"a full disk, failing in the write", "PROG",
       [](const std::filesystem::path& path) {
         std::filesystem::create_symlink("/dev/full", path);
       },
       "No space left on device"},
      {"a full disk, failing in the close", "MUSIC",
       [](const std::filesystem::path& path) {
         std::filesystem::create_symlink("/dev/full", path);
       },
       "No space left on device"},
  };
  const std::map<std::string, Bytes> contents = {
      {"PROG", kProg}, {"PROG2", kProg2}, {"MUSIC", kMusic}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    for (const char* name : {"PROG", "PROG2", "MUSIC"}) {
      std::filesystem::remove_all(dir.Path() / name);
    }
    test.block(dir.Path() / test.name);
    const ProcessResult result = Cut(d88image::Make2DImage().Build());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out,
              "cutting ... PROG\ncutting ... PROG2\ncutting ... MUSIC\n");
    EXPECT_EQ(result.err, "cannot write " + std::string(test.name) + ": " +
                              test.reason + "\n");
    for (const auto& [name, bytes] : contents) {
      if (name != test.name) {
        EXPECT_EQ(d88image::ReadFile(dir.File(name)), bytes) << name;
      }
    }
  }
}

// A cut that fails part way, before its file is whole, leaves the file it
// would have replaced exactly as it was (a user's edited PROG, say) and no
// temporary file; the message and the exit code are those of any write
// that fails, and the other cuts go on. A folder that takes no new file
// still lets the files in it be written, in place, as before.
TEST_F(D88CutTest, AFailedWriteKeepsTheOldFile) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    // Whether PROG, PROG2 and MUSIC are there before the run.
    bool oldFiles;
    std::function<void(const fs::path&, d88test::ProcessLimits&)> block;
    // The files that fail, and why.
    std::vector<std::string> failed;
    const char* reason;
  };
  // As root, the child runs as another user, whom the permission bits bind.
  const bool root = geteuid() == 0;
  constexpr unsigned kNobody = d88test::kOrdinaryUser;
  const Case cases[] = {
      // A disk that fills up part way, as the process sees it: PROG and
      // PROG2 are 24,576 bytes, MUSIC 3,072. d88cut must not die of the
      // SIGXFSZ the limit raises.
      {"a file size limit",
       true,
       [](const fs::path&, d88test::ProcessLimits& limits) {
         limits.fileSizeLimit = 10000;
       },
       {"PROG", "PROG2"},
       "File too large"},
      {"a file size limit, no old files",
       false,
       [](const fs::path&, d88test::ProcessLimits& limits) {
         limits.fileSizeLimit = 10000;
       },
       {"PROG", "PROG2"},
       "File too large"},
      {"a read-only folder, no old files",
       false,
       [](const fs::path& folder, d88test::ProcessLimits&) {
         fs::permissions(folder, fs::perms(0555));
       },
       {"PROG", "PROG2", "MUSIC"},
       "Permission denied"},
      // The folder takes no new file, but the files may be written: they
      // are written where they are, as before, since nothing else can give
      // them the bytes.
      {"a read-only folder, writable old files",
       true,
       [](const fs::path& folder, d88test::ProcessLimits&) {
         fs::permissions(folder, fs::perms(0555));
       },
       {},
       ""},
      // A file its owner made read-only stays as it is, as before; the
      // folder would allow a rename over it.
      {"a read-only PROG2",
       true,
       [](const fs::path& folder, d88test::ProcessLimits&) {
         fs::permissions(folder / "PROG2", fs::perms(0444));
       },
       {"PROG2"},
       "Permission denied"},
  };
  const std::map<std::string, Bytes> cut = {
      {"PROG", kProg}, {"PROG2", kProg2}, {"MUSIC", kMusic}};
  const std::map<std::string, Bytes> old = {{"PROG", Bytes(30000, 'P')},
                                            {"PROG2", Bytes(5, 'Q')},
                                            {"MUSIC", Bytes(100, 'M')}};
  ASSERT_TRUE(
      d88image::WriteFile(dir.File("a.d88"), d88image::Make2DImage().Build()));
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    fs::permissions(dir.Path(), fs::perms(0755));
    for (const auto& [name, bytes] : old) {
      fs::remove(dir.Path() / name);
      if (test.oldFiles) {
        ASSERT_TRUE(d88image::WriteFile(dir.File(name), bytes));
      }
    }
    d88test::ProcessLimits limits;
    if (root) {
      limits.user = kNobody;
      limits.group = kNobody;
      for (const auto& entry : fs::directory_iterator(dir.Path())) {
        ASSERT_EQ(chown(entry.path().c_str(), kNobody, kNobody), 0);
      }
      ASSERT_EQ(chown(dir.Path().c_str(), kNobody, kNobody), 0);
    }
    test.block(dir.Path(), limits);
    const ProcessResult result = d88test::RunProcess(
        PROGRAM_PATH, {"d88cut", "a.d88"}, dir.Path().string(), {}, limits);
    fs::permissions(dir.Path(), fs::perms(0755));
    EXPECT_EQ(result.exitCode, test.failed.empty() ? 0 : 1);
    EXPECT_EQ(result.out,
              "cutting ... PROG\ncutting ... PROG2\ncutting ... MUSIC\n");
    std::string err;
    for (const std::string& name : test.failed) {
      err += "cannot write " + name + ": " + test.reason + "\n";
    }
    EXPECT_EQ(result.err, err);
    std::vector<std::string> files = {"a.d88"};
    for (const auto& [name, bytes] : cut) {
      SCOPED_TRACE(name);
      const bool failed = std::find(test.failed.begin(), test.failed.end(),
                                    name) != test.failed.end();
      if (!failed) {
        EXPECT_EQ(d88image::ReadFile(dir.File(name)), bytes);
      } else if (test.oldFiles) {
        EXPECT_EQ(d88image::ReadFile(dir.File(name)), old.at(name));
      }
      if (!failed || test.oldFiles) files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    // No temporary file is left behind.
    EXPECT_EQ(Files(), files);
  }
}

// Writing through a symbolic link replaces the file the link leads to, and
// the link stays; a replaced file keeps its permission bits, a new one gets
// those a created file gets.
TEST_F(D88CutTest, ReplacesTheFileALinkLeadsToAndKeepsModes) {
  namespace fs = std::filesystem;
  fs::create_directory(dir.Path() / "sub");
  fs::create_directory(dir.Path() / "other");
  // PROG -> sub/hop -> real: a relative link is read from its own folder.
  ASSERT_TRUE(d88image::WriteFile(dir.File("sub/real"), Bytes(30000, 'P')));
  fs::permissions(dir.Path() / "sub/real", fs::perms(0640));
  fs::create_symlink("real", dir.Path() / "sub/hop");
  fs::create_symlink("sub/hop", dir.Path() / "PROG");
  // PROG2 -> an absolute path where nothing is yet.
  fs::create_symlink(dir.Path() / "other/new", dir.Path() / "PROG2");
  ASSERT_TRUE(d88image::WriteFile(dir.File("MUSIC"), Bytes(10, 'M')));
  fs::permissions(dir.Path() / "MUSIC", fs::perms(0604));

  const ProcessResult result = Cut(d88image::Make2DImage().Build());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "PROG"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "sub/hop"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "PROG2"));
  EXPECT_EQ(d88image::ReadFile(dir.File("sub/real")), kProg);
  EXPECT_EQ(d88image::ReadFile(dir.File("other/new")), kProg2);
  EXPECT_EQ(d88image::ReadFile(dir.File("MUSIC")), kMusic);
  const auto mode = [&](const char* name) {
    return fs::status(dir.Path() / name).permissions() & fs::perms::all;
  };
  EXPECT_EQ(mode("sub/real"), fs::perms(0640));
  EXPECT_EQ(mode("MUSIC"), fs::perms(0604));
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(mode("other/new"), fs::perms(0666 & ~mask));
  EXPECT_EQ(Files(), (std::vector<std::string>{"MUSIC", "PROG", "PROG2",
                                               "a.d88", "other", "sub"}));
  EXPECT_EQ(Files("sub"), (std::vector<std::string>{"hop", "real"}));
  EXPECT_EQ(Files("other"), std::vector<std::string>{"new"});
}

// The last steps failing, forced with fiu-run (the C library's own writes
// cannot be reached that way): the old files stay, no temporary file is
// left.
TEST_F(D88CutTest, AFailedRenameKeepsTheOldFiles) {
  if (*FIU_SKIP != '\0') GTEST_SKIP() << FIU_SKIP;
  const std::map<std::string, Bytes> old = {{"PROG", Bytes(30000, 'P')},
                                            {"PROG2", Bytes(5, 'Q')},
                                            {"MUSIC", Bytes(100, 'M')}};
  for (const auto& [name, bytes] : old) {
    ASSERT_TRUE(d88image::WriteFile(dir.File(name), bytes));
  }
  ASSERT_TRUE(
      d88image::WriteFile(dir.File("a.d88"), d88image::Make2DImage().Build()));
  struct Case {
    const char* failure;
    int error;
  };
  for (const Case& test :
       {Case{"enable name=posix/io/dir/rename,failinfo=18", EXDEV},
        Case{"enable name=posix/io/dir/rename,failinfo=28", ENOSPC}}) {
    SCOPED_TRACE(test.failure);
    const ProcessResult result = d88test::RunProcess(
        FIU_RUN,
        {"fiu-run", "-x", "-f", "", "-c", test.failure, PROGRAM_PATH, "a.d88"},
        dir.Path().string());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out,
              "cutting ... PROG\ncutting ... PROG2\ncutting ... MUSIC\n");
    std::string err;
    for (const char* name : {"PROG", "PROG2", "MUSIC"}) {
      err += std::string("cannot write ") + name + ": " +
             std::strerror(test.error) + "\n";
    }
    EXPECT_EQ(result.err, err);
    for (const auto& [name, bytes] : old) {
      EXPECT_EQ(d88image::ReadFile(dir.File(name)), bytes) << name;
    }
    EXPECT_EQ(Files(),
              (std::vector<std::string>{"MUSIC", "PROG", "PROG2", "a.d88"}));
  }
}

// A file with another name (a hard link) is written where it is, so that
// both names hold the new bytes, as they did before files were replaced by
// a rename; a replaced file keeps its owner and group where the process may
// give them (as root: always).
TEST_F(D88CutTest, HardLinksAndOwnersAreKept) {
  namespace fs = std::filesystem;
  ASSERT_TRUE(
      d88image::WriteFile(dir.File("a.d88"), d88image::Make2DImage().Build()));
  ASSERT_TRUE(d88image::WriteFile(dir.File("PROG"), Bytes(10, 'P')));
  fs::create_hard_link(dir.Path() / "PROG", dir.Path() / "PROG.link");
  ASSERT_TRUE(d88image::WriteFile(dir.File("MUSIC"), Bytes(10, 'M')));
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(dir.File("MUSIC").c_str(), d88test::kOrdinaryUser,
                    d88test::kOrdinaryGroup),
              0);
  }
  const ProcessResult result = Run({"d88cut", "a.d88"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(d88image::ReadFile(dir.File("PROG")), kProg);
  EXPECT_EQ(d88image::ReadFile(dir.File("PROG.link")), kProg);
  EXPECT_EQ(fs::hard_link_count(dir.Path() / "PROG"), 2u);
  EXPECT_EQ(d88image::ReadFile(dir.File("MUSIC")), kMusic);
  if (root) {
    struct stat info {};
    ASSERT_EQ(stat(dir.File("MUSIC").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, d88test::kOrdinaryUser);
    EXPECT_EQ(info.st_gid, d88test::kOrdinaryGroup);
  }
}

}  // namespace

}  // namespace d88
