#!/bin/sh
# Runs a Windows program under Wine, quietly, in a Wine prefix of its own in
# the temporary folder (made on first use), never the user's ~/.wine. The
# programs need neither .NET nor a browser engine, so Wine is told not to
# offer to install them when it sets up the prefix.
#
# `wine-run.sh wineserver ARGS` runs the prefix's wineserver instead: CI
# keeps one running (-p) while the Windows programs run, since a client that
# starts just as an idle server shuts down fails with "Connection reset by
# peer", and stops it afterwards (-k).
: "${WINEPREFIX:=${TMPDIR:-/tmp}/d88cut-wine-prefix-$(id -u)}"
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
if [ "${1:-}" = wineserver ]; then
  shift
  mkdir -p "$WINEPREFIX"
  exec wineserver "$@"
fi
exec wine "$@"
