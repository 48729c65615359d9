#!/bin/sh
# closed_pipe.sh COMMAND...: runs COMMAND with its standard output a pipe
# whose reader has closed it already, as `COMMAND | head -1` leaves it once
# head has its line, and prints COMMAND's exit code. COMMAND starts only
# once the reader is gone, so that its first write finds the pipe closed
# however little it writes. Standard error is COMMAND's own.
rm -f reader-gone exit-code
{
  while [ ! -e reader-gone ]; do sleep 0.05; done
  "$@"
  echo $? >exit-code
} | {
  exec <&-
  : >reader-gone
}
cat exit-code
