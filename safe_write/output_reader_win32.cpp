// OutputReaderGone on Windows, where a closed pipe is a failed write.
#include <windows.h>

#include <cerrno>

#include "output_reader.h"

namespace d88 {

bool OutputReaderGone(int error) {
  // The C library says EPIPE for a broken pipe and EINVAL for one that is
  // being closed (ERROR_NO_DATA), which is how a reader's close shows.
  if (error != EPIPE && error != EINVAL) return false;
  // Only a pipe has a reader that can go: from a file, either is a fault.
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  return output != nullptr && output != INVALID_HANDLE_VALUE &&
         GetFileType(output) == FILE_TYPE_PIPE;
}

}  // namespace d88
