#!/usr/bin/env bash
# Checks a release the way its users meet it, without installing anything
# into the system:
# - the checksums hold, and lintian finds no error in the Debian packages,
#   whose changelog carries the release date from CHANGELOG.md;
# - the .deb files unpacked into a scratch root (dpkg-deb -x) give programs
#   that cut and list the sample image exactly as the native build does;
# - both consumers of the reader (its CMake package, and pkg-config alone)
#   build against the unpacked -dev package and run;
# - the Japanese manual pages are in the d88cut package and the .tar.gz;
# - d88cut.exe from the Windows zip, under Wine, cuts the same three files;
#   the zip keeps its files under one top folder, with d88cut.html and a
#   Japanese read-me that Notepad shows;
# - the web zip holds the site and d88cut.html, the same page as the
#   Windows zip's, one file that names no other, and a read-me in English
#   and Japanese that tells how to open it, its version and licence.
#
#   packaging/check_release.sh [PACKAGES_DIR [NATIVE_BUILD_DIR]]
# Defaults: build/packages (the release preset's folder) and build/default.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"
packages="$(realpath "${1:-build/packages}")"
native="$(realpath "${2:-build/default}")"
version="$(sed -n 's/^project(d88cut VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

step() { echo "-- $*"; }
same_files() {  # same_files DIR1 DIR2: the three cut files are identical
  for name in PROG PROG2 MUSIC; do
    cmp "$1/$name" "$2/$name"
  done
}

step "checksums"
(cd "$packages" && sha256sum --check --strict SHA256SUMS)

step "lintian (no errors allowed; warnings and notes are shown)"
lintian --allow-root --fail-on error --display-info --pedantic "$packages"/*.deb

step "the native build's output, to compare with"
"$native/make_sample" "$work/sample.d88"
mkdir "$work/native"
(cd "$work/native" && "$native/d88cut" ../sample.d88 > stdout)
"$native/d88ls" "$work/sample.d88" > "$work/native/listing"

step "the unpacked Debian packages"
root="$work/root"
for deb in "$packages"/*.deb; do
  dpkg-deb -x "$deb" "$root"
done
mkdir "$work/deb"
(cd "$work/deb" && "$root/usr/bin/d88cut" ../sample.d88 > stdout)
same_files "$work/native" "$work/deb"
cmp "$work/native/stdout" "$work/deb/stdout"
"$root/usr/bin/d88ls" "$work/sample.d88" | cmp "$work/native/listing" -
test "$("$root/usr/bin/d88ls" --version)" = "d88ls $version"
zcat "$root/usr/share/man/man1/d88cut.1.gz" > "$work/d88cut.1"
grep -q "\"d88cut $version\"" "$work/d88cut.1"
# The Japanese pages: each carries the version and is valid UTF-8.
for page in d88cut d88ls d88put d88get; do
  zcat "$root/usr/share/man/ja/man1/$page.1.gz" > "$work/$page.ja.1"
  grep -q "\"d88cut $version\"" "$work/$page.ja.1"
  iconv -f UTF-8 -t UTF-8 "$work/$page.ja.1" > /dev/null
done
# The plain tree holds the same pages.
tar -tzf "$packages/d88cut-$version-Linux.tar.gz" |
  grep -c '/share/man/ja/man1/d88\(cut\|ls\|put\|get\)\.1\.gz$' | grep -qx 4
# The Debian changelog's date is this version's in CHANGELOG.md; before
# the version is dated there, the newest dated heading's.
released="$(sed -n "s/^## $version (\([0-9-]*\))\$/\1/p" CHANGELOG.md)"
if [ -z "$released" ]; then
  echo "warning: CHANGELOG.md has no heading \"## $version (YYYY-MM-DD)\"" \
       "yet: the packages carry the newest dated heading's date" >&2
  released="$(sed -n 's/^## [0-9.]* (\([0-9-]*\))$/\1/p' CHANGELOG.md | head -n 1)"
fi
zcat "$root/usr/share/doc/d88cut/changelog.gz" |
  grep -q "^ -- .*  $(LC_ALL=C date -u -d "$released" '+%a, %d %b %Y') 12:00:00 +0000\$"

step "both consumers against the unpacked -dev package"
pc="$(find "$root/usr/lib" -name d88reader.pc)"
libdir="${pc#"$root/usr/"}"
libdir="${libdir%/pkgconfig/d88reader.pc}"
cmake -DPREFIX="$root/usr" -DLIBDIR="$libdir" -DWORK_DIR="$work/consumers" \
  -DCONSUMER_DIR="$PWD/tests/install/consumer" -DSAMPLE="$work/sample.d88" \
  -DCXX="${CXX:-c++}" -DCXX_FLAGS= -DLINKER_FLAGS= \
  -P tests/install/consume.cmake

# The files a zip unpacked into DIR holds, as relative paths, sorted.
files_in() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }

step "the Windows zip under Wine"
mkdir "$work/windows"
(cd "$work/windows" && unzip -q "$packages/d88cut-$version-windows-x64.zip")
top="d88cut-$version-windows-x64"
if files_in "$work/windows" | grep -v "^$top/"; then
  echo "the Windows zip holds files outside its top folder $top" >&2
  exit 1
fi
for name in LICENSE.txt README.txt README.ja.txt d88cut.exe d88ls.exe \
            d88put.exe d88get.exe d88cut.html; do
  test -f "$work/windows/$top/$name"
done
grep -q "Double-click d88cut.html" "$work/windows/$top/README.txt"
# The Japanese read-me as Notepad needs it: a UTF-8 byte order mark, valid
# UTF-8, CR LF at the end of every line; and it tells of the page and
# d88put.exe.
readme_ja="$work/windows/$top/README.ja.txt"
test "$(head -c 3 "$readme_ja" | od -An -tx1 | tr -d ' ')" = efbbbf
iconv -f UTF-8 -t UTF-8 "$readme_ja" > /dev/null
if grep -q $'[^\r]$' "$readme_ja" || grep -qx '' "$readme_ja"; then
  echo "README.ja.txt has a line that does not end in CR LF" >&2
  exit 1
fi
grep -q "d88cut.html をダブルクリック" "$readme_ja"
grep -q "d88put.exe" "$readme_ja"
grep -q "d88get.exe" "$readme_ja"
exe="$work/windows/$top/d88cut.exe"
(cd "$work/windows" && "$repo/cmake/wine-run.sh" "$exe" ../sample.d88 > stdout)
same_files "$work/native" "$work/windows"

step "the web zip"
grep -q " d88cut-$version-web.zip\$" "$packages/SHA256SUMS"
mkdir "$work/web"
(cd "$work/web" && unzip -q "$packages/d88cut-$version-web.zip")
top="d88cut-$version-web"
diff <(files_in "$work/web") <(printf '%s\n' \
  "$top/LICENSE.txt" "$top/README.ja.txt" "$top/README.txt" \
  "$top/d88cut.html" "$top/site/app.js" \
  "$top/site/d88cut.js" "$top/site/d88cut.wasm" "$top/site/index.html" \
  "$top/site/style.css" "$top/site/words.js" "$top/site/worker.js" |
  LC_ALL=C sort)
readme="$work/web/$top/README.txt"
grep -q "^d88cut $version in the browser" "$readme"
grep -q "open d88cut.html in a web browser" "$readme"
grep -q "Nothing is uploaded" "$readme"
grep -q "^MIT; see LICENSE.txt" "$readme"
readme_ja="$work/web/$top/README.ja.txt"
test "$(head -c 3 "$readme_ja" | od -An -tx1 | tr -d ' ')" = efbbbf
iconv -f UTF-8 -t UTF-8 "$readme_ja" > /dev/null
for text in "$readme" "$readme_ja"; do
  if grep -q $'[^\r]$' "$text" || grep -qx '' "$text"; then
    echo "$text has a line that does not end in CR LF" >&2
    exit 1
  fi
done
grep -q "d88cut $version ブラウザ版" "$readme_ja"
grep -q "d88cut.html を Web ブラウザで開いて" "$readme_ja"
grep -q "どこにも送りません" "$readme_ja"
grep -q "^MIT です" "$readme_ja"
page="$work/web/$top/d88cut.html"
cmp "$page" "$work/windows/d88cut-$version-windows-x64/d88cut.html"
size="$(stat -c %s "$page")"
test "$size" -lt $((400 * 1024))
# One file: the worker's code and the WebAssembly inside, no other file named.
grep -q 'id="d88cut-worker"' "$page"
if grep -Eq '<(script|link)[^>]* (src|href)=' "$page"; then
  echo "d88cut.html names another file" >&2
  exit 1
fi
step "the release in $packages is sound"
