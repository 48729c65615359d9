// What d88put says: why a put is refused, and what it does, as whole
// sentences in the user's language.
#ifndef D88CUT_WORDS_PUT_WORDS_H_
#define D88CUT_WORDS_PUT_WORDS_H_

#include <string>

#include "d88reader/d88_reader.h"
#include "put_plan.h"
#include "words.h"

namespace d88 {

// The refusal in one sentence: "PROG is 24000 bytes, but d88cut cuts 24576
// bytes for it". `image` names the image file; `reader` holds it open, to
// tell where a cut stops.
std::string RefusalText(const Words& words, const PutProblem& problem,
                        const char* image, D88Reader& reader);

// "PROG: 96 sectors, 12 bytes change" for --dry-run.
std::string DryRunText(const Words& words, const PutSummary& file);

// What the file d88put replaces (IMAGE, or OUT with -o) is, that a put
// into it must answer for.
enum class TargetConcern {
  kReadOnly,        // this user may not write to it
  kOtherNames,      // it has other names (hard links)
  kFolderReadOnly,  // no new file can be made in its folder
};

// The concern as the refusal: "disk.d88 is read-only: nothing is put
// (--force replaces it all the same, and it stays read-only)". `others`
// counts the other names; `folder` names the folder ("" for the current).
std::string ConcernRefusalText(const Words& words, TargetConcern concern,
                               const char* target, int64_t others,
                               const std::string& folder);

// The concern under --dry-run, which writes nothing and so refuses nothing:
// "disk.d88 is read-only: only --force replaces it".
std::string ConcernDryRunText(const Words& words, TargetConcern concern,
                              const char* target, int64_t others,
                              const std::string& folder);

// What --force did about the concern, once the image is written: "disk.d88
// was read-only: it is replaced all the same, and stays read-only". Empty
// for a concern --force does not overrule.
std::string ConcernForcedText(const Words& words, TargetConcern concern,
                              const char* target, int64_t others);

}  // namespace d88

#endif  // D88CUT_WORDS_PUT_WORDS_H_
