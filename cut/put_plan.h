// Putting edited files back where d88cut cut them from: the plan of which
// bytes of the image file change, or why nothing may change. The plan is
// pure: the image and the files go in, the writes or the refusal come out;
// d88put and the page write the result each their own way.
//
// A file goes back into the sectors its cut reads, through the same map of
// the run (so a run stops where d88cut's stops, and a sector shorter than
// its chunk takes back only the bytes it holds). Only those sectors' data
// may change: a write that would change the image's header, a record header
// that any walk reads (a cut's, to find its sectors, or the listing walk of
// any track of the table, which d88ls and every other program follow),
// bytes outside the first image, or the same bytes differently for two
// files, is refused. Only bytes that change are checked: files put back
// unchanged give the same image, whatever it holds.
#ifndef D88CUT_CUT_PUT_PLAN_H_
#define D88CUT_CUT_PUT_PLAN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "cut_runs.h"
#include "d88reader/d88_reader.h"

namespace d88 {

// An edited file: its name is one of the cut table's.
struct PutFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

// Why a put is refused.
enum class PutRefusal {
  kNone,
  kNoFiles,             // no file to put
  kNoImage,             // the file holds no complete disk image
  kImageUnreadable,     // the first image's header cannot be read
  kWriteProtected,      // the image says it is write-protected
  kWrongSize,           // the file is not as long as its cut
  kNoSector,            // the cut reads nothing on this image
  kBytesWithoutSector,  // non-zero bytes where the image has no sector
  kChangesHeader,       // a write would change a record header a walk reads,
                        // or the image header
  kOutsideImage,        // a write would change bytes outside the first image
  kFilesDisagree,       // two files put different bytes into one sector
};

struct PutProblem {
  PutRefusal refusal = PutRefusal::kNone;
  // The file the refusal is about, and another one (kFilesDisagree).
  std::string file;
  std::string otherFile;
  // kWrongSize: the file's size and the cut's length.
  int64_t size = 0;
  int64_t length = 0;
  // kBytesWithoutSector: the first non-zero byte's offset in the file, and
  // how many bytes of the file the image holds sectors for.
  int64_t fileOffset = 0;
  int64_t covered = 0;
  // kChangesHeader, kOutsideImage, kFilesDisagree: the file offset in the
  // image of the first byte that would change; for kChangesHeader, the
  // track whose record header it is (-1 for the image header).
  int64_t imageOffset = 0;
  int32_t track = -1;
  // kChangesHeader: true when a cut's own walk reads the header, false
  // when only the listing walk of `track` does.
  bool cutWalk = false;
  // kNoSector, kBytesWithoutSector: where and why the cut's run stops.
  CutRun run;
};

// Bytes of the image file to replace.
struct PutWrite {
  int64_t offset = 0;
  std::vector<uint8_t> bytes;
};

// What one file puts back.
struct PutSummary {
  std::string name;
  // Whole sectors, and bytes of a sector read in part, that take bytes back.
  int32_t sectors = 0;
  int32_t partialBytes = 0;
  // Bytes of the image that change (0 for a file put back unchanged).
  int64_t changed = 0;
};

struct PutPlan {
  PutProblem problem;
  std::vector<PutWrite> writes;
  std::vector<PutSummary> files;

  bool Refused() const { return problem.refusal != PutRefusal::kNone; }
  // No byte of the image would change: the files are what it holds.
  bool ChangesNothing() const {
    for (const PutSummary& file : files) {
      if (file.changed != 0) {
        return false;
      }
    }
    return true;
  }
};

// Plans putting `files` back into the first disk image of the D88 file
// whose bytes are `image` (the whole file). `reader` is opened on those
// bytes (OpenMemory), so every walk the plan makes reads the very bytes it
// plans to change, and is left open on them, with d88cut's image and
// sector range selected, until `image` changes or goes. Files whose names
// are not in the cut table are ignored. A write-protected image is refused
// unless `force`. Planning holds no more of the image than `image` itself:
// the walks keep only their position.
PutPlan PlanPut(D88Reader& reader, const std::vector<uint8_t>& image,
                const std::vector<PutFile>& files, bool force);

// Applies the plan's writes to `image`.
void ApplyPut(const PutPlan& plan, std::vector<uint8_t>& image);

}  // namespace d88

#endif  // D88CUT_CUT_PUT_PLAN_H_
