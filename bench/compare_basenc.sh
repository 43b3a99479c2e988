#!/usr/bin/env bash
# Times bitfile's mode-A and mode-B passes (bitfile_bench, headless) against GNU basenc on
# the same 16 MiB inputs, and reports the ratios and each run's peak memory.
#
#   bench/compare_basenc.sh [build folder]      (default: build)
#
# Needs /usr/bin/time (Debian package `time`) and basenc (coreutils).
set -euo pipefail

build=${1:-build}
bench=$build/bin/bitfile_bench
[[ -x $bench ]] || { echo "no $bench: build the target bitfile_bench first" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is missing: apt-get install time" >&2; exit 1; }
command -v basenc > /dev/null || { echo "basenc is missing (GNU coreutils 8.31 or later)" >&2; exit 1; }

inputs=$(mktemp -d)
trap 'rm -rf "$inputs"' EXIT
size=$((16 * 1024 * 1024))
head -c $size /dev/urandom > "$inputs/mode_a.bin"
head -c $((size / 8)) /dev/urandom | basenc --base2msbf -w0 > "$inputs/mode_b.txt"

# Best wall time in seconds of three runs of basenc, and its peak resident memory in MiB.
basenc_best_of_three() {
  local best="" start seconds
  for _ in 1 2 3; do
    start=$EPOCHREALTIME
    /usr/bin/time -f '%M' -o "$inputs/time" basenc "$@" > "$inputs/basenc.out"
    seconds=$(awk "BEGIN { printf \"%.4f\", $EPOCHREALTIME - $start }")
    if [[ -z $best ]] || awk "BEGIN { exit !($seconds < $best) }"; then best=$seconds; fi
  done
  echo "$best $(awk '{ printf "%.1f", $1 / 1024 }' "$inputs/time")"
}

# The pass time in seconds from the benchmark, and the peak memory of its process in MiB.
bitfile_pass() {
  BITFILE_BENCH_INPUTS=$inputs /usr/bin/time -f '%M' -o "$inputs/time" \
    "$bench" --benchmark_filter="^$1/" --benchmark_format=csv 2> /dev/null > "$inputs/csv"
  local milliseconds
  milliseconds=$(grep "^\"$1/manual_time\"" "$inputs/csv" | cut -d, -f3)
  echo "$(awk "BEGIN { printf \"%.3f\", $milliseconds / 1000 }") $(awk '{ printf "%.1f", $1 / 1024 }' "$inputs/time")"
}

report() {
  local name=$1 bitfile=($2) basenc=($3)
  local input_mib=16
  echo "$name"
  echo "  bitfile: ${bitfile[0]} s, $(awk "BEGIN { printf \"%.1f\", ${bitfile[0]} * 1000 / $input_mib }") ms/MiB, peak ${bitfile[1]} MiB" \
       "(limit 9.5 x input + 64 MiB = $(awk "BEGIN { print 9.5 * $input_mib + 64 }") MiB)"
  echo "  basenc:  ${basenc[0]} s, peak ${basenc[1]} MiB"
  echo "  ratio:   $(awk "BEGIN { printf \"%.1f\", ${bitfile[0]} / ${basenc[0]} }") x basenc's time"
}

report "mode A (bytes to Base-2), 16 MiB in, 128 MiB out; target: within 10 x basenc" \
  "$(bitfile_pass mode_a_pass)" \
  "$(basenc_best_of_three --base2msbf -w0 "$inputs/mode_a.bin")"
report "mode B (Base-2 to bytes), 16 MiB in, 2 MiB out" \
  "$(bitfile_pass mode_b_pass)" \
  "$(basenc_best_of_three -d --base2msbf "$inputs/mode_b.txt")"
check=($(bitfile_pass mode_b_existing_file_check))
echo "  bitfile's read and check of the 16 MiB existing file before the pass: ${check[0]} s"
