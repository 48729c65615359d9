// Whether the program that reads this program's standard output has gone.
//
//   if (FlushFindsOutputReaderGone()) return 1;
//
// `d88ls ... | head -1`: once head has its line it closes the pipe, and the
// rest of the listing has no one to go to. That is no failure to report:
// the user asked for no more. On POSIX systems the system itself ends the
// program quietly at that write, with SIGPIPE, so this is never true there
// (a program started with SIGPIPE ignored sees EPIPE, which is reported as
// any other failed write is). Windows has no such signal: the C library's
// write fails with EPIPE, or EINVAL for a pipe that is being closed, and
// the program ends quietly itself where this is true. A failed write to a
// file or a device is no pipe's: it stays a failure to report.
#ifndef D88CUT_SAFE_WRITE_OUTPUT_READER_H_
#define D88CUT_SAFE_WRITE_OUTPUT_READER_H_

#include <cerrno>
#include <cstdio>

namespace d88 {

// True when `error`, the errno of a failed write to standard output, means
// that its reader closed the pipe.
bool OutputReaderGone(int error);

// Flushes standard output; true when that flush, or a write since the last
// look (an unbuffered stream writes in the printf itself, and the flush
// then has nothing to say), failed because the reader has gone.
inline bool FlushFindsOutputReaderGone() {
  const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  return failed && OutputReaderGone(errno);
}

// `status`, or 1 when anything written to standard output could not be
// written: the flush fails, or a write before it did (an unbuffered stream
// fails in the printf itself, and the flush then has nothing to say).
inline int StatusAfterOutput(int status) {
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? status : 1;
}

}  // namespace d88

#endif  // D88CUT_SAFE_WRITE_OUTPUT_READER_H_
