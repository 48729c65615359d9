#!/usr/bin/env bash
# Runs the page's tests in Debian's Chromium: installs playwright-core from
# the npm registry into WORK (from the lock file; it downloads no browser)
# and runs page.test.mjs with Node's test runner.
#
#   run.sh SITE_DIR SINGLE_FILE NATIVE_BUILD_DIR WORK_DIR SHIFT_JIS_NAMES
set -euo pipefail
site="$(realpath "$1")"
single="$(realpath "$2")"
native="$(realpath "$3")"
work="$4"
names="$(realpath "$5")"
here="$(cd "$(dirname "$0")" && pwd)"

for program in make_sample d88cut d88ls d88put; do
  if [ ! -x "$native/$program" ]; then
    echo "no native $program in $native: build the default preset first" >&2
    exit 1
  fi
done
# The native tools' Japanese, which the page's must match.
if [ ! -f "$native/locale/ja/LC_MESSAGES/d88cut.mo" ]; then
  echo "no Japanese catalog in $native/locale (apt-get install gettext," \
    "then build the default preset)" >&2
  exit 1
fi
mkdir -p "$work"
cp "$here/package.json" "$here/package-lock.json" "$here/page.test.mjs" "$work/"
cd "$work"
npm ci --no-audit --no-fund --loglevel=error
SITE_DIR="$site" SINGLE_FILE="$single" NATIVE_DIR="$native" OUT_DIR="$work" \
  SHIFT_JIS_NAMES="$names" node --test --test-reporter=spec page.test.mjs
