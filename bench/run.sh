#!/usr/bin/env bash
# Measures d88cut and d88put, each paired in each run against a baseline,
# and prints the figures; it asserts none of them (timings depend on the
# machine):
# - on the sample image, d88cut's median wall time as a ratio to the floor
#   program's (the least the job needs), and the system calls of each;
# - on worst-case chain images of 16 and 32 MiB, d88cut's median time
#   against `cat` of the same file, and how the time grows with the size;
# - d88cut's peak memory on all three images;
# - d88put putting edited files back into the sample in place, against
#   its own floor program, and into the 16 MiB chain, against `cat`, with
#   its peak memory (GNU time) against the image's size.
#
#   run.sh D88CUT FLOOR MAKE_SAMPLE MAKE_CHAIN PAIRED_TIMER WORK_DIR \
#          D88PUT PUT_FLOOR
# BENCH_RUNS (default 300) sets the runs on the sample; the chains get a
# tenth of that, at least 5.
set -euo pipefail
d88cut="$1" floor="$2" make_sample="$3" make_chain="$4" paired="$5" work="$6"
d88put="$7" put_floor="$8"
runs="${BENCH_RUNS:-300}"
chain_runs=$((runs / 10 > 5 ? runs / 10 : 5))

mkdir -p "$work"
cd "$work"
"$make_sample" sample.d88
"$make_chain" 16 chain16.d88
"$make_chain" 32 chain32.d88

# Both must cut the same files, or the comparison means nothing.
rm -rf check && mkdir -p check/d88cut check/floor
(cd check/d88cut && "$d88cut" ../../sample.d88 > stdout)
(cd check/floor && "$floor" ../../sample.d88 > stdout)
for file in PROG PROG2 MUSIC stdout; do
  cmp "check/d88cut/$file" "check/floor/$file"
done

# hyperfine's CSV: command,mean,stddev,median,user,system,min,max (seconds).
median() { awk -F, -v name="$2" '$1 == name { print $4 }' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%.2f ms", s * 1000 }'; }
# Peak memory (maximum resident set) of a command, in KiB.
peak_kib() {
  /usr/bin/time -f %M -o "$1.time" "${@:2}" > /dev/null
  tail -n 1 "$1.time"
}
kib_as_mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
calls() {
  strace -f -c -o "$1.strace" "${@:2}" > /dev/null
  awk '$NF == "total" { print $4 }' "$1.strace"
}

echo "== the sample image: d88cut against the floor, $runs runs each"
hyperfine -N --style basic --warmup 20 --runs "$runs" \
  -n d88cut "$d88cut sample.d88" -n floor "$floor sample.d88"
# The ratio comes from alternating pairs, which the machine's other work
# weighs on alike; hyperfine above runs each command in one block.
read -r cut_median floor_median pair_ratio < <("$paired" "$runs" \
  "$d88cut" sample.d88 -- "$floor" sample.d88)
cut_calls="$(calls d88cut "$d88cut" sample.d88)"
floor_calls="$(calls floor "$floor" sample.d88)"

echo "== worst-case chains: d88cut against cat of the same file"
hyperfine -N --style basic --warmup 2 --runs "$chain_runs" --export-csv chains.csv \
  -n d88cut-16 "$d88cut chain16.d88" -n cat-16 "cat chain16.d88" \
  -n d88cut-32 "$d88cut chain32.d88" -n cat-32 "cat chain32.d88"
chain16="$(median chains.csv d88cut-16)"
cat16="$(median chains.csv cat-16)"
chain32="$(median chains.csv d88cut-32)"
# d88cut holds a reader and the cut buffer, never the image: its memory
# must not grow with the file.
cut_peak=0
for image in sample.d88 chain16.d88 chain32.d88; do
  peak="$(peak_kib d88cut-peak "$d88cut" "$image")"
  cut_peak=$((peak > cut_peak ? peak : cut_peak))
done

# d88put gets the files d88cut cut from the same image, each with a few
# bytes changed, and puts them back, from the image as cut into a new file
# each time (-o), so that every run writes: in place, every run after the
# first would find nothing to change and write nothing. Its floor replaces
# a copy of its own in place each time. Both must leave the same image, and
# one that changed.
echo "== putting back: d88put against its floor, $runs runs each"
rm -rf put && mkdir -p put
(cd put && "$d88cut" ../sample.d88 > /dev/null)
for file in PROG PROG2 MUSIC; do
  printf 'EDITED %s' "$file" | dd of="put/$file" bs=1 seek=300 conv=notrunc 2> /dev/null
done
cp sample.d88 put/put.d88
cp sample.d88 put/floor.d88
(cd put && "$d88put" -o out.d88 put.d88 > put.stdout &&
  "$put_floor" floor.d88 > floor.stdout)
cmp put/out.d88 put/floor.d88
cmp put/put.stdout put/floor.stdout
if cmp -s sample.d88 put/out.d88; then
  echo "d88put changed nothing: the edits did not reach the image" >&2
  exit 1
fi
read -r put_median put_floor_median put_ratio < <(cd put && "$paired" "$runs" \
  "$d88put" -o out.d88 put.d88 -- "$put_floor" floor.d88)
put_calls="$(cd put && calls put "$d88put" -o out.d88 put.d88)"
put_floor_calls="$(cd put && calls floor "$put_floor" floor.d88)"
printf 'd88put %s, floor %s\n' "$(ms "$put_median")" "$(ms "$put_floor_median")"

# The files d88cut cuts from the 16 MiB chain, put back unchanged: the plan
# walks the chain as the cut does, and the whole file is written anew.
echo "== putting back into the 16 MiB chain: d88put against cat"
rm -rf put-chain && mkdir -p put-chain
cp chain16.d88 put-chain/chain16.d88
(cd put-chain && "$d88cut" chain16.d88 > /dev/null)
(cd put-chain && hyperfine -N --style basic --warmup 2 --runs "$chain_runs" \
  --export-csv ../put-chain.csv \
  -n d88put-16 "$d88put chain16.d88" -n cat-16 "cat chain16.d88")
put_chain16="$(median put-chain.csv d88put-16)"
put_cat16="$(median put-chain.csv cat-16)"
# d88put's peak memory on the chain, against the image's size: it holds
# the image once, and its planning no more than the walks' positions.
put_rss_kib="$(cd put-chain && /usr/bin/time -f %M "$d88put" chain16.d88 2>&1 > /dev/null | tail -n 1)"
chain16_kib=$(( $(stat -c %s chain16.d88) / 1024 ))

echo
echo "Figures (the targets are goals, not checks):"
printf '  sample, wall time:    d88cut %s, floor %s: %sx, the median of %s\n' \
  "$(ms "$cut_median")" "$(ms "$floor_median")" "$pair_ratio" "$runs"
printf '                        alternating pairs (target 1.10x at most)\n'
printf '  sample, system calls: d88cut %s, floor %s: %sx (target 1.5x at most)\n' \
  "$cut_calls" "$floor_calls" "$(ratio "$cut_calls" "$floor_calls")"
printf '  16 MiB chain:         d88cut %s, cat %s: %sx (target 5x at most)\n' \
  "$(ms "$chain16")" "$(ms "$cat16")" "$(ratio "$chain16" "$cat16")"
printf '  32 MiB chain:         d88cut %s: %sx the 16 MiB time (target 2.3x at most)\n' \
  "$(ms "$chain32")" "$(ratio "$chain32" "$chain16")"
printf '  peak memory:          d88cut %s at most, on the sample and both chains\n' \
  "$(kib_as_mib "$cut_peak")"
printf '                        (target 4 MiB at most)\n'
printf '  put, sample, in place: d88put %s, floor %s: %sx, the median of %s\n' \
  "$(ms "$put_median")" "$(ms "$put_floor_median")" "$put_ratio" "$runs"
printf '                        alternating pairs (target 1.20x at most)\n'
printf '  put, system calls:    d88put %s, floor %s: %sx\n' \
  "$put_calls" "$put_floor_calls" "$(ratio "$put_calls" "$put_floor_calls")"
printf '  put, 16 MiB chain:    d88put %s, cat %s: %sx (target 10x at most)\n' \
  "$(ms "$put_chain16")" "$(ms "$put_cat16")" "$(ratio "$put_chain16" "$put_cat16")"
printf '  put, 16 MiB chain:    d88put peak memory %s KiB, the image %s KiB:\n' \
  "$put_rss_kib" "$chain16_kib"
printf '                        %s KiB more (target 16384 KiB more at most)\n' \
  "$((put_rss_kib - chain16_kib))"
