// What is wrong with a file of the disk's own file system, as one sentence
// in the user's language, made from the damage's kind and numbers. d88get
// says it for a file it does not write; a listing can say it too.
#ifndef D88CUT_WORDS_FS_WORDS_H_
#define D88CUT_WORDS_FS_WORDS_H_

#include <string>

#include "d88_filesystem.h"
#include "words.h"

namespace d88 {

// "the table entry of cluster 5 points at cluster 9, which the table marks
// free". CP/M's allocation units are called blocks, the others' clusters,
// as each format's own documents call them. Empty for no damage.
std::string DamageText(const Words& words, const FileDamage& damage,
                       FileSystemKind kind);

}  // namespace d88

#endif  // D88CUT_WORDS_FS_WORDS_H_
