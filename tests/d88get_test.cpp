// d88get run as a process: every file system's files come out byte for
// byte, FAT folders become folders, names that are no safe host file name
// are changed and said, nothing is written outside the folder or through a
// link, an existing file stays unless --force, a damaged file is left out
// and the others got, and every error is one line with nothing written.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

#include "d88_image_writer.h"
#include "fs_image_writer.h"
#include "opened_disk.h"
#include "run_process.h"
#include "scratch_dir.h"
#ifdef D88_READS_ARCHIVES
#include <archive.h>

#include "write_archive.h"
#endif

namespace d88 {

namespace {

namespace fs = std::filesystem;
using d88image::Bytes;
using d88image::FileBytes;
using d88image::FsFile;
using d88image::FsImage;
using d88image::FsKind;
using d88image::MakeFsFile;
using d88test::ProcessResult;

class D88GetTest : public testing::Test {
 protected:
  ProcessResult Run(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"d88get"};
    argv.insert(argv.end(), args.begin(), args.end());
    return d88test::RunProcess(PROGRAM_PATH, argv, dir.Path().string());
  }
  void Write(const std::string& name, const Bytes& bytes) {
    ASSERT_TRUE(d88image::WriteFile(dir.File(name), bytes));
  }
  Bytes Read(const std::string& name) const {
    return d88image::ReadFile(dir.File(name));
  }
  // Every path under `folder` (relative, '/'-separated, folders ending in
  // '/'), sorted; links are listed, not followed.
  std::vector<std::string> Tree(const std::string& folder = "") const {
    std::vector<std::string> paths;
    const fs::path root = dir.Path() / folder;
    for (auto it = fs::recursive_directory_iterator(root);
         it != fs::recursive_directory_iterator(); ++it) {
      std::string path = it->path().lexically_relative(root).generic_string();
      if (it->is_directory() && !it->is_symlink()) path += '/';
      paths.push_back(path);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  d88test::ScratchDir dir;
};

// The bytes the file-system layer reads for each file of `image`, by name.
std::vector<std::pair<std::string, Bytes>> Expected(const Bytes& image) {
  OpenedDisk disk(image);
  std::vector<std::pair<std::string, Bytes>> files;
  for (size_t i = 0; i < disk.Files().size(); ++i) {
    if (disk.Files()[i].isFolder) continue;
    files.emplace_back(disk.Files()[i].name, disk.Read(static_cast<int>(i)));
  }
  return files;
}

struct KindCase {
  const char* label;
  FsKind kind;
  // The two files' names as the disk lists them.
  const char* first;
  const char* second;
};

class D88GetKindTest : public D88GetTest,
                       public testing::WithParamInterface<KindCase> {};

// Two files, one over several clusters, each written whole: the bytes the
// file system holds for it, starting with those stored.
TEST_P(D88GetKindTest, GetsEveryFileByteForByte) {
  const KindCase& c = GetParam();
  FsImage image(c.kind);
  const Bytes small = FileBytes(300, 1);
  const Bytes large = FileBytes(9000, 2);
  ASSERT_GE(image.AddFile(MakeFsFile("FIRST.BIN", small)), 0);
  ASSERT_GE(image.AddFile(MakeFsFile("SECOND.DAT", large)), 0);
  const Bytes built = image.Build();
  Write("a.d88", built);
  const ProcessResult result = Run({"-d", "out", "a.d88"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, std::string("getting ... ") + c.first +
                            "\ngetting ... " + c.second + "\n");
  EXPECT_EQ(Tree("out"), (std::vector<std::string>{c.first, c.second}));
  const auto expected = Expected(built);
  ASSERT_EQ(expected.size(), 2u);
  for (const auto& [name, bytes] : expected) {
    SCOPED_TRACE(name);
    const Bytes got = Read("out/" + name);
    EXPECT_EQ(got, bytes);
    const Bytes& stored = name == c.first ? small : large;
    ASSERT_GE(got.size(), stored.size());
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), got.begin()));
  }
  // One file by name, into the current folder.
  const ProcessResult one = Run({"a.d88", c.second});
  EXPECT_EQ(one.exitCode, 0) << one.err;
  EXPECT_EQ(one.out, std::string("getting ... ") + c.second + "\n");
  EXPECT_EQ(Read(c.second), Read(std::string("out/") + c.second));
  EXPECT_FALSE(fs::exists(dir.Path() / c.first));
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, D88GetKindTest,
    testing::Values(
        KindCase{"HuBasic", FsKind::kHuBasic, "FIRST.BIN", "SECOND.DAT"},
        KindCase{"N88Basic2D", FsKind::kN88Basic2D, "FIRST.BIN", "SECOND.DAT"},
        KindCase{"N88Basic1D", FsKind::kN88Basic1D, "FIRST.BIN", "SECOND.DAT"},
        KindCase{"N88Basic2HD", FsKind::kN88Basic2HD, "FIRST.BIN",
                 "SECOND.DAT"},
        KindCase{"FBasic", FsKind::kFBasic, "FIRST", "SECOND"},
        KindCase{"Cpm", FsKind::kCpm, "FIRST.BIN", "SECOND.DAT"},
        KindCase{"Fat12", FsKind::kFat12, "FIRST.BIN", "SECOND.DAT"},
        KindCase{"Fat12Pc98", FsKind::kFat12Pc98, "FIRST.BIN", "SECOND.DAT"},
        KindCase{"FatWide", FsKind::kFatWide, "FIRST.BIN", "SECOND.DAT"}),
    [](const testing::TestParamInfo<KindCase>& info) {
      return std::string(info.param.label);
    });

// FAT folders become folders, an empty one too; a folder's name, in any
// case, gets what it holds.
TEST_F(D88GetTest, FatFoldersBecomeFolders) {
  FsImage image(FsKind::kFat12);
  ASSERT_TRUE(image.AddFolder("DIR"));
  ASSERT_TRUE(image.AddFolder("DIR/SUB"));
  ASSERT_TRUE(image.AddFolder("EMPTY"));
  ASSERT_GE(image.AddFile(MakeFsFile("ROOT.TXT", FileBytes(50, 3))), 0);
  FsFile inner = MakeFsFile("DATA.BIN", FileBytes(3000, 4));
  inner.folder = "DIR/SUB";
  ASSERT_GE(image.AddFile(inner), 0);
  FsFile middle = MakeFsFile("RUN.COM", FileBytes(700, 5));
  middle.folder = "DIR";
  ASSERT_GE(image.AddFile(middle), 0);
  const Bytes built = image.Build();
  Write("a.d88", built);

  const ProcessResult all = Run({"-d", "all", "a.d88"});
  EXPECT_EQ(all.exitCode, 0) << all.err;
  EXPECT_EQ(Tree("all"), (std::vector<std::string>{
                             "DIR/", "DIR/RUN.COM", "DIR/SUB/",
                             "DIR/SUB/DATA.BIN", "EMPTY/", "ROOT.TXT"}));
  for (const auto& [name, bytes] : Expected(built)) {
    EXPECT_EQ(Read("all/" + name), bytes) << name;
  }
  const ProcessResult folder = Run({"-d", "some", "a.d88", "dir/sub"});
  EXPECT_EQ(folder.exitCode, 0) << folder.err;
  EXPECT_EQ(folder.out, "getting ... DIR/SUB/DATA.BIN\n");
  EXPECT_EQ(Tree("some"),
            (std::vector<std::string>{"DIR/", "DIR/SUB/", "DIR/SUB/DATA.BIN"}));
}

struct NameCase {
  const char* label;
  FsKind kind;
  Bytes name;
  Bytes extension;
  // The name on the disk, and as the file written.
  std::string listed;
  std::string written;
};

class D88GetNameTest : public D88GetTest,
                       public testing::WithParamInterface<NameCase> {};

// Each name ends up as one file inside the folder, under a name that every
// system takes as a plain file name; a change is said on the same line.
TEST_P(D88GetNameTest, WritesASafeNameInsideTheFolder) {
  const NameCase& c = GetParam();
  FsImage image(c.kind);
  FsFile file = MakeFsFile("", FileBytes(10, 6));
  file.name = c.name;
  file.extension = c.extension;
  ASSERT_GE(image.AddFile(file), 0);
  const Bytes built = image.Build();
  Write("a.d88", built);
  ASSERT_EQ(Expected(built).at(0).first, c.listed);
  const ProcessResult result = Run({"-d", "out", "a.d88"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  if (c.listed == c.written) {
    EXPECT_EQ(result.out, "getting ... " + c.listed + "\n");
  } else {
    EXPECT_EQ(result.out, "getting ... " + c.listed + " as " + c.written +
                              " (the name is made safe as a file name)\n");
  }
  EXPECT_EQ(Tree(),
            (std::vector<std::string>{"a.d88", "out/", "out/" + c.written}));
  EXPECT_EQ(Read("out/" + c.written), Expected(built).at(0).second);
  // By the disk's name, too.
  fs::remove_all(dir.Path() / "out");
  const ProcessResult named = Run({"-d", "out", "a.d88", c.listed});
  EXPECT_EQ(named.exitCode, 0) << named.err;
  EXPECT_EQ(Tree("out"), std::vector<std::string>{c.written});
}

INSTANTIATE_TEST_SUITE_P(
    Names, D88GetNameTest,
    testing::Values(
        // ｹﾞｰﾑ.BIN: half-width katakana, written as UTF-8.
        NameCase{"Katakana",
                 FsKind::kHuBasic,
                 {0xB9, 0xDE, 0xB0, 0xD1},
                 {'B', 'I', 'N'},
                 "\xEF\xBD\xB9\xEF\xBE\x9E\xEF\xBD\xB0\xEF\xBE\x91.BIN",
                 "\xEF\xBD\xB9\xEF\xBE\x9E\xEF\xBD\xB0\xEF\xBE\x91.BIN"},
        // 表示.TXT in Shift-JIS, whose 表 holds the byte of '\'.
        NameCase{"ShiftJis",
                 FsKind::kFat12,
                 {0x95, 0x5C, 0x8E, 0xA6},
                 {'T', 'X', 'T'},
                 "\xE8\xA1\xA8\xE7\xA4\xBA.TXT",
                 "\xE8\xA1\xA8\xE7\xA4\xBA.TXT"},
        NameCase{"SlashAndDotDot",
                 FsKind::kHuBasic,
                 {'.', '.', '/', 'X'},
                 {},
                 "..\\x2FX",
                 ".._x2FX"},
        NameCase{"DotDot", FsKind::kHuBasic, {'.', '.'}, {}, "..", "__"},
        NameCase{"Dot", FsKind::kN88Basic2D, {'.'}, {}, ".", "_"},
        NameCase{"TrailingDots",
                 FsKind::kHuBasic,
                 {'A', '.', '.'},
                 {},
                 "A..",
                 "A__"},
        NameCase{
            "DriveLetter", FsKind::kHuBasic, {'C', ':', 'X'}, {}, "C:X", "C_X"},
        NameCase{"Backslash",
                 FsKind::kN88Basic2D,
                 {'A', '\\', 'B'},
                 {},
                 "A\\x5CB",
                 "A_x5CB"},
        NameCase{"ControlByte",
                 FsKind::kHuBasic,
                 {'A', 0x01, 'B'},
                 {},
                 "A\\x01B",
                 "A_x01B"},
        NameCase{"Wildcards",
                 FsKind::kHuBasic,
                 {'A', '*', '?', '|'},
                 {'"', '<', '>'},
                 "A*?|.\"<>",
                 "A___.___"},
        NameCase{"Con", FsKind::kHuBasic, {'C', 'O', 'N'}, {}, "CON", "CON_"},
        NameCase{"NulWithExtension",
                 FsKind::kFat12,
                 {'N', 'U', 'L'},
                 {'T', 'X', 'T'},
                 "NUL.TXT",
                 "NUL_.TXT"},
        NameCase{"AuxLowerCase",
                 FsKind::kHuBasic,
                 {'a', 'u', 'x'},
                 {'B'},
                 "aux.B",
                 "aux_.B"},
        NameCase{"Com1",
                 FsKind::kCpm,
                 {'C', 'O', 'M', '1'},
                 {'C', 'O', 'M'},
                 "COM1.COM",
                 "COM1_.COM"},
        NameCase{"Lpt1",
                 FsKind::kN88Basic2D,
                 {'L', 'P', 'T', '1'},
                 {},
                 "LPT1",
                 "LPT1_"},
        // Not a device: kept.
        NameCase{"Console",
                 FsKind::kHuBasic,
                 {'C', 'O', 'N', 'S'},
                 {},
                 "CONS",
                 "CONS"}),
    [](const testing::TestParamInfo<NameCase>& info) {
      return std::string(info.param.label);
    });

// Two disk names that become one file name here: the second is not
// written over the first, with or without --force.
TEST_F(D88GetTest, NamesThatBecomeOneAreNotWrittenOverEachOther) {
  FsImage image(FsKind::kHuBasic);
  const Bytes first = FileBytes(10, 7);
  ASSERT_GE(image.AddFile(MakeFsFile("A:B", first)), 0);
  ASSERT_GE(image.AddFile(MakeFsFile("A_B", FileBytes(10, 8))), 0);
  ASSERT_GE(image.AddFile(MakeFsFile("ab", FileBytes(10, 9))), 0);
  ASSERT_GE(image.AddFile(MakeFsFile("AB", FileBytes(10, 10))), 0);
  Write("a.d88", image.Build());
  for (const char* force : {"--image", "--force"}) {
    SCOPED_TRACE(force);
    fs::remove_all(dir.Path() / "out");
    std::vector<std::string> args = {"-d", "out", "a.d88"};
    if (std::string(force) == "--force") {
      args.insert(args.begin(), force);
    } else {
      args.insert(args.begin(), {force, "0"});
    }
    const ProcessResult result = Run(args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out,
              "getting ... A:B as A_B (the name is made safe as a file name)\n"
              "getting ... ab\n");
    EXPECT_EQ(result.err,
              "d88get: A_B is not written: as a file here it would be "
              "out/A_B, which another file of the disk has become\n"
              "d88get: AB is not written: as a file here it would be out/AB, "
              "which another file of the disk has become\n");
    EXPECT_EQ(Read("out/A_B"), first);
    EXPECT_EQ(Tree("out"), (std::vector<std::string>{"A_B", "ab"}));
  }
}

// Shift-JIS has letters in two cases beyond ASCII: full-width Ａ and ａ
// are one name on a file system that ignores case.
TEST_F(D88GetTest, FullWidthLettersCollideInOtherCase) {
  FsImage image(FsKind::kFat12);
  FsFile upper = MakeFsFile("", FileBytes(10, 21));
  upper.name = {0x82, 0x60};
  FsFile lower = MakeFsFile("", FileBytes(10, 22));
  lower.name = {0x82, 0x81};
  ASSERT_GE(image.AddFile(upper), 0);
  ASSERT_GE(image.AddFile(lower), 0);
  Write("a.d88", image.Build());
  const ProcessResult result = Run({"--force", "a.d88"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "getting ... \xEF\xBC\xA1\n");
  EXPECT_EQ(result.err,
            "d88get: \xEF\xBD\x81 is not written: as a file here it would be "
            "\xEF\xBD\x81, which another file of the disk has become\n");
}

// A name matches as the disk lists it, or in other case where only one
// file has it that way.
TEST_F(D88GetTest, NamesMatchExactlyOrInOtherCaseWhereUnique) {
  FsImage image(FsKind::kHuBasic);
  ASSERT_GE(image.AddFile(MakeFsFile("Game.BIN", FileBytes(10, 11))), 0);
  ASSERT_GE(image.AddFile(MakeFsFile("ab", FileBytes(10, 12))), 0);
  ASSERT_GE(image.AddFile(MakeFsFile("AB", FileBytes(10, 13))), 0);
  Write("a.d88", image.Build());
  struct Case {
    const char* name;
    int exitCode;
    const char* out;
    const char* err;
  };
  const Case cases[] = {
      {"game.bin", 0, "getting ... Game.BIN\n", ""},
      {"ab", 0, "getting ... ab\n", ""},
      {"AB", 0, "getting ... AB\n", ""},
      {"Ab", 1, "",
       "d88get: Ab could be any of ab, AB: give the name as d88ls lists it\n"},
      {"GAME", 1, "", "d88get: image 0 of a.d88 holds no file GAME\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    fs::remove_all(dir.Path() / "out");
    const ProcessResult result = Run({"-d", "out", "a.d88", test.name});
    EXPECT_EQ(result.exitCode, test.exitCode);
    EXPECT_EQ(result.out, test.out);
    EXPECT_EQ(result.err, test.err);
  }
  // A name not found writes nothing, not even the names found.
  fs::remove_all(dir.Path() / "out");
  const ProcessResult mixed = Run({"-d", "out", "a.d88", "ab", "NONE"});
  EXPECT_EQ(mixed.exitCode, 1);
  EXPECT_EQ(mixed.err, "d88get: image 0 of a.d88 holds no file NONE\n");
  EXPECT_FALSE(fs::exists(dir.Path() / "out"));
}

// An existing file stays as it is unless --force, and the others are got
// all the same; nothing is ever written through a link, nor left behind.
TEST_F(D88GetTest, ExistingFilesAndLinks) {
  FsImage image(FsKind::kFat12);
  ASSERT_TRUE(image.AddFolder("DIR"));
  const Bytes first = FileBytes(100, 14);
  const Bytes second = FileBytes(200, 15);
  ASSERT_GE(image.AddFile(MakeFsFile("FIRST.BIN", first)), 0);
  FsFile inner = MakeFsFile("SECOND.BIN", second);
  inner.folder = "DIR";
  ASSERT_GE(image.AddFile(inner), 0);
  Write("a.d88", image.Build());
  fs::create_directories(dir.Path() / "out");
  const Bytes old = {'o', 'l', 'd'};
  Write("out/FIRST.BIN", old);

  const ProcessResult kept = Run({"-d", "out", "a.d88"});
  EXPECT_EQ(kept.exitCode, 1);
  EXPECT_EQ(kept.out, "getting ... DIR/SECOND.BIN\n");
  EXPECT_EQ(kept.err,
            "d88get: out/FIRST.BIN is there already: it is not replaced "
            "(--force replaces it)\n");
  EXPECT_EQ(Read("out/FIRST.BIN"), old);
  EXPECT_EQ(Read("out/DIR/SECOND.BIN"), second);

  const ProcessResult forced = Run({"--force", "-d", "out", "a.d88"});
  EXPECT_EQ(forced.exitCode, 0) << forced.err;
  // Directory order: a folder's files come right after the folder.
  EXPECT_EQ(forced.out, "getting ... DIR/SECOND.BIN\ngetting ... FIRST.BIN\n");
  EXPECT_EQ(Read("out/FIRST.BIN"), first);

  // Links put there by someone else, leading out of the folder: a file
  // and a folder. Neither is followed, with or without --force.
  fs::create_directories(dir.Path() / "elsewhere");
  Write("elsewhere/victim", old);
  fs::remove(dir.Path() / "out/FIRST.BIN");
  fs::remove_all(dir.Path() / "out/DIR");
  fs::create_symlink("../elsewhere/victim", dir.Path() / "out/FIRST.BIN");
  fs::create_directory_symlink("../elsewhere", dir.Path() / "out/DIR");
  for (const bool force : {false, true}) {
    SCOPED_TRACE(force);
    std::vector<std::string> args = {"-d", "out", "a.d88"};
    if (force) args.insert(args.begin(), "--force");
    const ProcessResult result = Run(args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "d88get: out/DIR is a symbolic link: nothing is written "
              "through it\n" +
                  std::string(force ? "d88get: out/FIRST.BIN is a symbolic "
                                      "link, a folder or a device: it is not "
                                      "replaced\n"
                                    : "d88get: out/FIRST.BIN is there "
                                      "already: it is not replaced (--force "
                                      "replaces it)\n"));
    EXPECT_EQ(Tree("elsewhere"), std::vector<std::string>{"victim"});
    EXPECT_EQ(Read("elsewhere/victim"), old);
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "out/FIRST.BIN"));
  }
  // A file where a folder should be.
  fs::remove(dir.Path() / "out/DIR");
  Write("out/DIR", old);
  const ProcessResult blocked = Run({"-d", "out", "a.d88", "DIR/SECOND.BIN"});
  EXPECT_EQ(blocked.exitCode, 1);
  EXPECT_EQ(blocked.err, "d88get: out/DIR is in the way: it is not a folder\n");
  // No temporary file is left anywhere.
  EXPECT_EQ(Tree("out"), (std::vector<std::string>{"DIR", "FIRST.BIN"}));
  EXPECT_EQ(Tree("elsewhere"), std::vector<std::string>{"victim"});
}

// A damaged file is said and left out; the others are got; exit 1.
TEST_F(D88GetTest, DamagedFilesAreLeftOut) {
  struct Case {
    const char* label;
    FsKind kind;
    void (*hurt)(FsImage&);
    std::string err;
  };
  const Case cases[] = {
      {"free cluster", FsKind::kHuBasic,
       [](FsImage& image) { image.SetTableEntry(2, 9); },
       "d88get: HURT.BIN is damaged, and is not written: the table entry of "
       "cluster 2 points at cluster 9, which the table marks free\n"},
      {"missing sector", FsKind::kHuBasic,
       [](FsImage& image) { image.RemoveSector(3, 2); },
       "d88get: HURT.BIN is damaged, and is not written: track index 3 has "
       "no sector R2\n"},
      {"short sector", FsKind::kN88Basic2D,
       [](FsImage& image) {
         const auto place = image.ClusterSector(image.Clusters(0).at(1), 0);
         image.ShortenSector(place.track, place.r, 100);
       },
       ""},
      {"cycle", FsKind::kFat12,
       [](FsImage& image) {
         image.SetTableEntry(image.Clusters(0).at(1), image.Clusters(0).at(0));
       },
       ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    fs::remove_all(dir.Path() / "out");
    FsImage image(test.kind);
    ASSERT_GE(image.AddFile(MakeFsFile("HURT.BIN", FileBytes(9000, 16))), 0);
    const Bytes intact = FileBytes(500, 17);
    ASSERT_GE(image.AddFile(MakeFsFile("WHOLE.BIN", intact)), 0);
    test.hurt(image);
    Write("a.d88", image.Build());
    const ProcessResult result = Run({"-d", "out", "a.d88"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "getting ... WHOLE.BIN\n");
    if (test.err.empty()) {
      EXPECT_EQ(result.err.rfind("d88get: HURT.BIN is damaged, and is not "
                                 "written: ",
                                 0),
                0u)
          << result.err;
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
    } else {
      EXPECT_EQ(result.err, test.err);
    }
    EXPECT_EQ(Tree("out"), std::vector<std::string>{"WHOLE.BIN"});
    const Bytes got = Read("out/WHOLE.BIN");
    ASSERT_GE(got.size(), intact.size());
    EXPECT_TRUE(std::equal(intact.begin(), intact.end(), got.begin()));
  }
}

// A file system without files says so, and succeeds. (An empty CP/M or
// F-BASIC disk looks like an erased one and is no file system.)
TEST_F(D88GetTest, AnEmptyFileSystemSaysSo) {
  const std::pair<FsKind, const char*> kinds[] = {
      {FsKind::kHuBasic, "hubasic"},
      {FsKind::kN88Basic2D, "n88basic"},
      {FsKind::kFat12, "fat12"},
  };
  for (const auto& [kind, word] : kinds) {
    SCOPED_TRACE(word);
    Write("a.d88", FsImage(kind).Build());
    const ProcessResult result = Run({"-d", "out", "a.d88"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, std::string("image 0 of a.d88: its ") + word +
                              " file system holds no files\n");
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(fs::exists(dir.Path() / "out"));
  }
}

// Every refusal is one line on standard error, exit 1, nothing written.
TEST_F(D88GetTest, ErrorsAreOneLineAndWriteNothing) {
  FsImage disk(FsKind::kHuBasic);
  ASSERT_GE(disk.AddFile(MakeFsFile("FIRST.BIN", FileBytes(10, 18))), 0);
  Write("a.d88", disk.Build());
  Write("blank.d88", d88image::Make2DImage().Build());
  // No plausible header, and nothing else recognised (100 letters would be
  // text).
  Write("junk.d88", Bytes(100, 0x00));
  fs::create_directories(dir.Path() / "folder.d88");
  ASSERT_EQ(mkfifo(dir.File("pipe.d88").c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  Write("text.d88", Bytes(2000, 'x'));
  Bytes png(900, 0xEE);
  const char pngStart[] = "\x89PNG\r\n\x1A\n";
  std::copy(pngStart, pngStart + 8, png.begin());
  Write("picture.d88", png);
  Write("raw.2d", Bytes(327680, 0xE5));
  const Case cases[] = {
      {{"text.d88"},
       "d88get: text.d88: it looks like text; it holds no D88 disk image\n"},
      {{"picture.d88"},
       "d88get: picture.d88: it looks like a picture; it holds no D88 disk "
       "image\n"},
      {{"raw.2d"},
       "d88get: raw.2d: its size is that of a plain 2D sector image without "
       "a D88 header; it holds no D88 disk image\n"},
      {{"a.d88:FIRST.BIN"},
       "d88get: a.d88 is no archive: it holds no entry FIRST.BIN\n"},
      // The entry is the user's words, shown as safely as an archive's.
      {{"a.d88:b\x1B[2J"},
       "d88get: a.d88 is no archive: it holds no entry b\\x1B[2J\n"},
      {{"blank.d88"},
       "d88get: image 0 of blank.d88 holds no file system d88get reads\n"},
      {{"a.d88", "NONE"}, "d88get: image 0 of a.d88 holds no file NONE\n"},
      {{"missing.d88"},
       "d88get: cannot open missing.d88: No such file or directory\n"},
      {{"junk.d88"}, "d88get: junk.d88 holds no complete disk image\n"},
      {{"folder.d88"}, "d88get: cannot open folder.d88: Is a directory\n"},
      // ARCHIVE:ENTRY only where the start is a file: a folder before the
      // ':' is no archive, and the whole is missing.
      {{"folder.d88:2024/x.d88"},
       "d88get: cannot open folder.d88:2024/x.d88: No such file or "
       "directory\n"},
      {{"pipe.d88"},
       "d88get: cannot open pipe.d88: cannot seek in it (a pipe is not an "
       "image file)\n"},
      // A start that is there but cannot be read is said to be so.
      {{"pipe.d88:a.d88"},
       "d88get: cannot open pipe.d88: cannot seek in it (a pipe is not an "
       "image file)\n"},
      {{"--image", "1", "a.d88"},
       "d88get: a.d88 has no image 1: it holds 1 image\n"},
      {{"--image", "x", "a.d88"},
       "d88get: --image needs an image number, from 0 (see d88get --help)\n"},
      {{"a.d88", "-d"},
       "d88get: -d needs the name of the folder to write into (see d88get "
       "--help)\n"},
      {{"-x", "a.d88"}, "d88get: unknown option -x (see d88get --help)\n"},
      {{},
       "Usage: d88get [--image N] [-d FOLDER] [--force] IMAGE "
       "[NAME...]\n"},
      {{"-d", "a.d88/x", "a.d88"},
       "d88get: cannot write into the folder a.d88/x: Not a directory\n"},
  };
  const std::vector<std::string> before = Tree();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.err);
    const ProcessResult result = Run(test.args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, test.err);
    EXPECT_EQ(Tree(), before);
  }
  // "--" ends the options: a name that starts with '-'.
  fs::rename(dir.Path() / "a.d88", dir.Path() / "-a.d88");
  const ProcessResult dashed = Run({"--", "-a.d88", "FIRST.BIN"});
  EXPECT_EQ(dashed.exitCode, 0) << dashed.err;
  EXPECT_EQ(dashed.out, "getting ... FIRST.BIN\n");
}

TEST_F(D88GetTest, HelpAndVersion) {
  const ProcessResult help = Run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage: d88get [--image N] [-d FOLDER] [--force] "
                           "IMAGE [NAME...]\n",
                           0),
            0u);
  EXPECT_NE(help.out.find("--force"), std::string::npos);
  const ProcessResult version = Run({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "d88get " D88CUT_VERSION "\n");
}

// The second image of a file, and words in Japanese.
TEST_F(D88GetTest, SecondImageAndJapanese) {
  FsImage first(FsKind::kHuBasic);
  ASSERT_GE(first.AddFile(MakeFsFile("ONE.BIN", FileBytes(10, 19))), 0);
  FsImage second(FsKind::kFat12);
  const Bytes two = FileBytes(20, 20);
  ASSERT_GE(second.AddFile(MakeFsFile("TWO.BIN", two)), 0);
  Bytes both = first.Build();
  const Bytes more = second.Build();
  both.insert(both.end(), more.begin(), more.end());
  Write("a.d88", both);
  const ProcessResult result = Run({"--image", "1", "a.d88"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "getting ... TWO.BIN\n");
  EXPECT_EQ(Read("TWO.BIN"), two);

  // In Japanese, where the machine has the locale.
  const bool japanese = std::setlocale(LC_ALL, "ja_JP.UTF-8") != nullptr;
  std::setlocale(LC_ALL, "C");
  if (!japanese) {
    GTEST_SKIP() << "no ja_JP.UTF-8 locale here (Debian: locales; "
                    "localedef -i ja_JP -f UTF-8 ja_JP.UTF-8)";
  }
  d88test::ProcessStreams streams;
  streams.environment = {"LANG=ja_JP.UTF-8"};
  const ProcessResult kept =
      d88test::RunProcess(PROGRAM_PATH, {"d88get", "--image", "1", "a.d88"},
                          dir.Path().string(), streams);
  EXPECT_EQ(kept.exitCode, 1);
  EXPECT_EQ(kept.err,
            "d88get: TWO.BIN \xE3\x81\xAF\xE3\x81\x99\xE3\x81\xA7\xE3\x81"
            "\xAB\xE3\x81\x82\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x99\xE3\x80"
            "\x82\xE7\xBD\xAE\xE3\x81\x8D\xE6\x8F\x9B\xE3\x81\x88\xE3\x81"
            "\xBE\xE3\x81\x9B\xE3\x82\x93 (--force \xE3\x82\x92\xE4\xBB\x98"
            "\xE3\x81\x91\xE3\x82\x8B\xE3\x81\xA8\xE7\xBD\xAE\xE3\x81\x8D"
            "\xE6\x8F\x9B\xE3\x81\x88\xE3\x81\xBE\xE3\x81\x99)\n");
}

#ifdef D88_READS_ARCHIVES
// The image inside an archive gives the files the unpacked image gives; with
// several images one is named as d88ls lists it, and the messages name the
// image so.
TEST_F(D88GetTest, FilesComeOutOfAnImageInsideAnArchive) {
  FsImage disk(FsKind::kHuBasic);
  ASSERT_GE(disk.AddFile(MakeFsFile("FIRST.BIN", FileBytes(300, 21))), 0);
  ASSERT_GE(disk.AddFile(MakeFsFile("SECOND.DAT", FileBytes(9000, 22))), 0);
  const Bytes image = disk.Build();
  Write("a.d88", image);
  const ProcessResult plain = Run({"-d", "plain", "a.d88"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  for (const d88test::ArchiveKind& kind : d88test::ArchiveKinds()) {
    const std::string name = std::string("x") + kind.suffix;
    SCOPED_TRACE(name);
    ASSERT_TRUE(d88test::WriteArchive(
        dir.File(name), kind.format, kind.filter,
        kind.one
            ? std::vector<std::pair<std::string, Bytes>>{{"", image}}
            : std::vector<std::pair<std::string, Bytes>>{
                  {"readme.txt", Bytes(40, 'x')}, {"disks/a.d88", image}}));
    const ProcessResult result = Run({"-d", "out", name});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, plain.out);
    EXPECT_EQ(Tree("out"), Tree("plain"));
    for (const char* file : {"FIRST.BIN", "SECOND.DAT"}) {
      EXPECT_EQ(Read(std::string("out/") + file),
                Read(std::string("plain/") + file));
    }
    fs::remove_all(dir.Path() / "out");
  }

  FsImage other(FsKind::kFat12);
  const Bytes two = FileBytes(20, 23);
  ASSERT_GE(other.AddFile(MakeFsFile("TWO.BIN", two)), 0);
  ASSERT_TRUE(d88test::WriteArchive(
      dir.File("two.zip"), ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE,
      {{"a.d88", image}, {"b\x1B.d88", other.Build()}}));
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"two.zip"},
       "d88get: two.zip holds several D88 disk images: name one as d88ls "
       "lists it, one of two.zip:a.d88, two.zip:b\\x1B.d88\n"},
      {{"two.zip:a.d88", "TWO.BIN"},
       "d88get: image 0 of two.zip:a.d88 holds no file TWO.BIN\n"},
      {{"--image", "1", "two.zip:a.d88"},
       "d88get: two.zip:a.d88 has no image 1: it holds 1 image\n"},
  };
  const std::vector<std::string> before = Tree();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.err);
    const ProcessResult result = Run(test.args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, test.err);
    EXPECT_EQ(Tree(), before);
  }
  // The entry named as d88ls shows it, control byte and all.
  const ProcessResult named = Run({"two.zip:b\\x1B.d88", "TWO.BIN"});
  EXPECT_EQ(named.exitCode, 0) << named.err;
  EXPECT_EQ(named.out, "getting ... TWO.BIN\n");
  EXPECT_EQ(Read("TWO.BIN"), two);

  // A Shift-JIS name (ゲーム.d88, no UTF-8 flag) is named as a UTF-8
  // terminal shows it, as any other terminal shows it, or as its bytes.
  ASSERT_TRUE(d88test::WriteArchive(
      dir.File("sj.zip"), ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE,
      {{"a.d88", image}, {"\x83\x51\x81\x5B\x83\x80.d88", other.Build()}}));
  const ProcessResult several = Run({"sj.zip"});
  EXPECT_EQ(
      several.err,
      "d88get: sj.zip holds several D88 disk images: name one as d88ls "
      "lists it, one of sj.zip:a.d88, sj.zip:\\x83Q\\x81[\\x83\\x80.d88\n");
  for (const char* entry :
       {"\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.d88",
        "\\x83Q\\x81[\\x83\\x80.d88", "\x83\x51\x81\x5B\x83\x80.d88"}) {
    SCOPED_TRACE(entry);
    fs::remove(dir.Path() / "TWO.BIN");
    const ProcessResult byName =
        Run({std::string("sj.zip:") + entry, "TWO.BIN"});
    EXPECT_EQ(byName.exitCode, 0) << byName.err;
    EXPECT_EQ(Read("TWO.BIN"), two);
  }
}

// Which entry ARCHIVE:ENTRY names, where names meet: the entry whose stored
// name is the one given wins over one that only shows so; two that only
// show so are refused, with the names that tell them apart (their places,
// #N); an entry whose name libarchive cannot read (Shift-JIS in a zip that
// says UTF-8) is named by its place; an encrypted entry is said to be so.
TEST_F(D88GetTest, AnArchiveEntryIsNamedByOneNameAlone) {
  FsImage first(FsKind::kHuBasic);
  ASSERT_GE(first.AddFile(MakeFsFile("ONE.BIN", FileBytes(30, 24))), 0);
  FsImage second(FsKind::kFat12);
  ASSERT_GE(second.AddFile(MakeFsFile("TWO.BIN", FileBytes(20, 25))), 0);
  const std::vector<std::pair<std::string, Bytes>> twoImages = {
      {"b\x1B.d88", first.Build()}, {"b\\x1B.d88", second.Build()}};
  // The first shows as the second is stored. (A tar: libarchive reads a
  // backslash in a zip's name as '/'.)
  ASSERT_TRUE(d88test::WriteArchive(dir.File("escaped.tar.gz"),
                                    ARCHIVE_FORMAT_TAR_USTAR,
                                    ARCHIVE_FILTER_GZIP, twoImages));
  ASSERT_TRUE(d88test::WriteArchive(
      dir.File("same.zip"), ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE,
      {{"b\x1B.d88", first.Build()}, {"b\x1B.d88", second.Build()}}));
  const std::string nameless = dir.File("nameless.zip");
  ASSERT_TRUE(d88test::WriteArchive(
      nameless, ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE,
      {{"\x83\x51.d88", first.Build()}, {"\x83\x80.d88", second.Build()}}));
  ASSERT_TRUE(d88test::SetZipFlagBits(nameless, 0x0800, {0, 1}));
  const std::string secret = dir.File("secret.zip");
  ASSERT_TRUE(d88test::WriteArchive(
      secret, ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE,
      {{"secret.d88", first.Build()}, {"b.d88", second.Build()}}));
  ASSERT_TRUE(d88test::SetZipFlagBits(secret, 0x0001, {0}));
  struct Case {
    std::string image;
    const char* file;  // got from it; "" for a refusal
    std::string err;
  };
  const Case cases[] = {
      {"escaped.tar.gz:b\\x1B.d88", "TWO.BIN", ""},
      {"escaped.tar.gz:b\x1B.d88", "ONE.BIN", ""},
      {"escaped.tar.gz:#1", "ONE.BIN", ""},
      {"same.zip:b\\x1B.d88", "",
       "d88get: same.zip: b\\x1B.d88 names several entries; name one by its "
       "place in the archive, one of same.zip:#1, same.zip:#2\n"},
      {"same.zip:#2", "TWO.BIN", ""},
      {"nameless.zip", "",
       "d88get: nameless.zip holds several D88 disk images: name one as "
       "d88ls lists it, one of nameless.zip:#1, nameless.zip:#2\n"},
      {"nameless.zip:#2", "TWO.BIN", ""},
      {"nameless.zip:#3", "",
       "d88get: nameless.zip holds no entry #3; its D88 disk images are "
       "nameless.zip:#1, nameless.zip:#2\n"},
      {"secret.zip", "TWO.BIN", ""},
      {"secret.zip:secret.d88", "",
       "d88get: secret.zip:secret.d88: encrypted; not read\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.image);
    const std::string file = test.file;
    const ProcessResult result = Run(
        file.empty() ? std::vector<std::string>{test.image}
                     : std::vector<std::string>{"-d", "out", test.image, file});
    EXPECT_EQ(result.err, test.err);
    EXPECT_EQ(result.exitCode, file.empty() ? 1 : 0);
    if (!file.empty()) {
      EXPECT_EQ(Tree("out"), std::vector<std::string>{file});
      fs::remove_all(dir.Path() / "out");
    }
  }
}
#endif

}  // namespace

}  // namespace d88
