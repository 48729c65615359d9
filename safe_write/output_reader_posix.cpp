// OutputReaderGone on POSIX systems: SIGPIPE ended the program at the write,
// before it could ask; a program that ignores SIGPIPE reports the EPIPE.
#include "output_reader.h"

namespace d88 {

bool OutputReaderGone(int /*error*/) { return false; }

}  // namespace d88
