// What the programs say of a file that holds no D88 image: what it looks
// like (facts/file_kind.h), as a sentence in the user's language.
#ifndef D88CUT_WORDS_FILE_KIND_WORDS_H_
#define D88CUT_WORDS_FILE_KIND_WORDS_H_

#include <string>

#include "file_kind.h"
#include "words.h"

namespace d88 {

// "it looks like a zip archive", and the like; "" for kD88.
std::string KindText(const Words& words, const FileKindFacts& kind);

// "x.png: it looks like a picture; it holds no D88 disk image".
std::string NotD88Text(const Words& words, const std::string& name,
                       const FileKindFacts& kind);

}  // namespace d88

#endif  // D88CUT_WORDS_FILE_KIND_WORDS_H_
