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

}  // namespace d88

#endif  // D88CUT_WORDS_PUT_WORDS_H_
