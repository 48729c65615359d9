// Why a file of the disk's own file system cannot be read whole, as one
// sentence in the user's language, made from the damage's kind and
// numbers.
#ifndef D88CUT_WORDS_FS_DAMAGE_WORDS_H_
#define D88CUT_WORDS_FS_DAMAGE_WORDS_H_

#include <string>

#include "d88_filesystem.h"
#include "words.h"

namespace d88 {

// "the table entry of cluster 5 points at cluster 200, which is no data
// cluster". CP/M's allocation units are called blocks, the others'
// clusters; `kind` says which.
std::string FileDamageText(const Words& words, const FileDamage& damage,
                           FileSystemKind kind);

}  // namespace d88

#endif  // D88CUT_WORDS_FS_DAMAGE_WORDS_H_
