// The reader's system calls on the image file, counted with strace while
// d88cut cuts. A time varies from run to run; a count does not. The reader
// walks a track through its 64 KiB window, which costs one seek and a read
// per window the walk passes, and a run walks each track once for all the
// sectors it wants there. A wrong bound in either costs calls, not bytes,
// so the tests that compare bytes cannot see it.
//
// Only the calls on the image's own descriptor are counted, from its open
// to its close: the sanitizers' runtimes make calls of their own elsewhere.
// LeakSanitizer cannot run under ptrace, so d88cut runs without it here.
// The counts are glibc's, whose stdio turns an unbuffered stream's fseek
// and fread into lseek and read; elsewhere, and under an emulator, where
// strace would trace the emulator, the test is skipped.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "d88_image_writer.h"
#include "run_process.h"
#include "sample_images.h"
#include "scratch_dir.h"

namespace d88 {

namespace {

using d88image::Bytes;
using d88image::ImageBuilder;
using d88image::MakeTrack;
using d88image::SectorRecord;
using Calls = std::map<std::string, int>;

// The calls made on the descriptor that the open of `image` returned, by
// name, up to the close of that descriptor, from strace's output.
Calls CallsOnFile(const std::string& trace, const std::string& image) {
  Calls calls;
  std::istringstream lines(trace);
  std::string line;
  std::string fd;
  while (std::getline(lines, line)) {
    const size_t open = line.find('(');
    if (open == std::string::npos) continue;
    const std::string name = line.substr(0, open);
    if (fd.empty()) {
      const size_t result = line.rfind(" = ");
      if (name == "openat" &&
          line.find("\"" + image + "\"") != std::string::npos &&
          result != std::string::npos) {
        fd = line.substr(result + 3);
      }
      continue;
    }
    const size_t end = line.find_first_of(",)", open);
    if (end == std::string::npos ||
        line.substr(open + 1, end - open - 1) != fd) {
      continue;
    }
    ++calls[name];
    if (name == "close") break;
  }
  return calls;
}

std::string Text(const Calls& calls) {
  std::string text;
  for (const auto& [name, count] : calls) {
    text += name + " " + std::to_string(count) + "  ";
  }
  return text;
}

// d88cut's tracks 19 to 30 and 44 all start at one chain of empty records
// (16 bytes each), whose counts never end a walk, 4 windows long; the
// sectors they hold follow it.
Bytes Chain() {
  std::vector<SectorRecord> records(4 * 65536 / 16);
  for (SectorRecord& link : records) link.sectorCount = 1;
  records.front().sectorCount = 2;
  const int tracks[] = {19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 44};
  for (const int track : tracks) {
    const std::vector<SectorRecord> held = MakeTrack(track / 2, track % 2);
    records.insert(records.end(), held.begin(), held.end());
  }
  ImageBuilder image;
  image.AddTrack(tracks[0], records);
  for (const int track : tracks) image.SetTrackOffset(track, 688);
  return image.Build();
}

// The sample, with track 19 longer than the window: R 1, then records no
// cut asks for, then R 2 to R 16 from exactly one window after R 1's
// header on.
Bytes LongTrack() {
  ImageBuilder image = d88image::Make2DImage();
  image.ReplaceTrack(19, d88test::AcrossTheWindow(MakeTrack(9, 1)));
  return image.Build();
}

// The sample, with 300 records no cut asks for after R 16 of track 19.
Bytes LongTail() {
  std::vector<SectorRecord> records = MakeTrack(9, 1);
  SectorRecord filler = records.back();
  filler.r = 200;
  records.insert(records.end(), 300, filler);
  d88test::ClaimAll(records);
  ImageBuilder image = d88image::Make2DImage();
  image.ReplaceTrack(19, records);
  return image.Build();
}

TEST(ReaderSystemCallsTest, EachWalkAndEachWindowCostsItsCallsAndNoMore) {
  if (*STRACE_SKIP != '\0') GTEST_SKIP() << STRACE_SKIP;
#ifndef __GLIBC__
  GTEST_SKIP() << "the counts are glibc's stdio's";
#endif
  struct Case {
    const char* what;
    Bytes image;
    Calls calls;
  };
  // Open: the open (not counted: it returns the descriptor), an fstat that
  // tells a regular file from a pipe, a device or a folder, an fcntl that
  // takes back the flag the open used not to wait, and the stream's own
  // fcntl; then a seek and a read for the image's header and one for the
  // end of the file. SelectImage: a seek and a read. Then every window
  // filled at a new place costs a seek and a read, and every window a walk
  // or a copy moves on to by reading on from the last one's end, a read.
  const Case cases[] = {
      // The cut tracks lie in two windows: one from track 19 on, for PROG
      // and PROG2, and one from track 44 on, for MUSIC.
      {"the sample",
       d88image::Make2DImage().Build(),
       {{"newfstatat", 1},
        {"fcntl", 2},
        {"lseek", 5},
        {"read", 5},
        {"close", 1}}},
      // One walk through the chain: tracks that share a table entry share
      // their walk, and the later cuts' walks, which want none of the
      // cylinders and heads the first one passed, go on where it ended. A
      // seek, and reads through the chain's 4 windows and on into a fifth,
      // where the sectors are and the file ends (a short read, and one that
      // finds the end).
      {"a chain four windows long",
       Chain(),
       {{"newfstatat", 1},
        {"fcntl", 2},
        {"lseek", 4},
        {"read", 9},
        {"close", 1}}},
      // Track 19 is walked once: a seek and a read, and a read on into the
      // window of R 2 to R 16. The copy of R 1 seeks back to it; the copy of
      // R 2 reads on from there, into a window that holds the rest of PROG
      // and PROG2. MUSIC's track: a seek and a read.
      {"a track longer than the window",
       LongTrack(),
       {{"newfstatat", 1},
        {"fcntl", 2},
        {"lseek", 6},
        {"read", 8},
        {"close", 1}}},
      // Track 19's walk stops at R 16, before the tail that runs past its
      // window; tracks 20 to 30 lie after the tail, in a window of their
      // own.
      {"a long tail after the sectors",
       LongTail(),
       {{"newfstatat", 1},
        {"fcntl", 2},
        {"lseek", 6},
        {"read", 6},
        {"close", 1}}},
  };
  d88test::ScratchDir dir;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    ASSERT_TRUE(d88image::WriteFile(dir.File("a.d88"), test.image));
    const std::string trace = dir.File("trace");
    const d88test::ProcessResult result = d88test::RunProcess(
        STRACE_PATH,
        {"strace", "-o", trace, "-E", "ASAN_OPTIONS=detect_leaks=0",
         PROGRAM_PATH, "a.d88"},
        dir.Path().string());
    if (result.exitCode != 0 &&
        result.err.find("ptrace") != std::string::npos) {
      GTEST_SKIP() << "strace cannot trace here: " << result.err;
    }
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out,
              "cutting ... PROG\ncutting ... PROG2\ncutting ... MUSIC\n");
    const Bytes traced = d88image::ReadFile(trace);
    const Calls calls =
        CallsOnFile(std::string(traced.begin(), traced.end()), "a.d88");
    EXPECT_EQ(calls, test.calls) << Text(calls);
  }
}

}  // namespace

}  // namespace d88
