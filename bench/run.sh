#!/usr/bin/env bash
# Measures d88cut, paired in each run against a baseline, and prints the
# figures; it asserts none of them (timings depend on the machine):
# - on the sample image, d88cut's median wall time as a ratio to the floor
#   program's (the least the job needs), and the system calls of each;
# - on worst-case chain images of 16 and 32 MiB, d88cut's median time
#   against `cat` of the same file, and how the time grows with the size.
#
#   run.sh D88CUT FLOOR MAKE_SAMPLE MAKE_CHAIN PAIRED_TIMER WORK_DIR
# BENCH_RUNS (default 300) sets the runs on the sample; the chains get a
# tenth of that, at least 5.
set -euo pipefail
d88cut="$1" floor="$2" make_sample="$3" make_chain="$4" paired="$5" work="$6"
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

echo
echo "Figures (the targets are goals, not checks):"
printf '  sample, wall time:    d88cut %s, floor %s: %sx, the median of %s\n' \
  "$(ms "$cut_median")" "$(ms "$floor_median")" "$pair_ratio" "$runs"
printf '                        alternating pairs (target 1.10x at most)\n'
printf '  sample, system calls: d88cut %s, floor %s: %sx (target 1.5x at most)\n' \
  "$cut_calls" "$floor_calls" "$(ratio "$cut_calls" "$floor_calls")"
printf '  16 MiB chain:         d88cut %s, cat %s: %sx (target 25x at most)\n' \
  "$(ms "$chain16")" "$(ms "$cat16")" "$(ratio "$chain16" "$cat16")"
printf '  32 MiB chain:         d88cut %s: %sx the 16 MiB time (target 2.3x at most)\n' \
  "$(ms "$chain32")" "$(ratio "$chain32" "$chain16")"
