#!/usr/bin/env bash
# Times bitfile's mode-A and mode-B passes and its existing-file step (bitfile_bench,
# headless) against GNU basenc on the same inputs of 16 MiB and 128 MiB, and reports the
# ratios and each run's peak memory. Every measurement runs in a fresh process, as a user
# runs a pass, and the best of three is taken on both sides.
#
#   bench/compare_basenc.sh [build folder] [sizes in MiB...]   (default: build 16 128)
#
# Needs /usr/bin/time (Debian package `time`) and basenc (coreutils).
set -euo pipefail

build=${1:-build}
shift || true
sizes=("$@")
[[ ${#sizes[@]} -eq 0 ]] && sizes=(16 128)
bench=$build/bin/bitfile_bench
[[ -x $bench ]] || { echo "no $bench: build the target bitfile_bench first" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is missing: apt-get install time" >&2; exit 1; }
command -v basenc > /dev/null || { echo "basenc is missing (GNU coreutils 8.31 or later)" >&2; exit 1; }

inputs=$(mktemp -d)
trap 'rm -rf "$inputs"' EXIT

# Keeps the smaller of two "seconds peak_MiB" pairs by time, and the larger peak.
better() {
  awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " ");
    if (a == "") { print b; exit } t = x[1] < y[1] ? x[1] : y[1]; m = x[2] > y[2] ? x[2] : y[2];
    printf "%.4f %.1f\n", t, m }'
}

# Best wall time in seconds of three runs of basenc, and its peak resident memory in MiB.
basenc_best_of_three() {
  local best="" start seconds
  for _ in 1 2 3; do
    start=$EPOCHREALTIME
    /usr/bin/time -f '%M' -o "$inputs/time" basenc "$@" > "$inputs/basenc.out"
    seconds=$(awk "BEGIN { printf \"%.4f\", $EPOCHREALTIME - $start }")
    best=$(better "$best" "$seconds $(awk '{ printf "%.1f", $1 / 1024 }' "$inputs/time")")
    rm -f "$inputs/basenc.out"
  done
  echo "$best"
}

# Best time in seconds of three fresh processes of one benchmark, and the peak memory.
bitfile_best_of_three() {
  local best="" milliseconds
  for _ in 1 2 3; do
    BITFILE_BENCH_INPUTS=$inputs /usr/bin/time -f '%M' -o "$inputs/time" \
      "$bench" --benchmark_filter="^$1/" --benchmark_format=csv 2> /dev/null > "$inputs/csv"
    milliseconds=$(grep "^\"$1/" "$inputs/csv" | cut -d, -f3)
    best=$(better "$best" "$(awk "BEGIN { printf \"%.4f\", $milliseconds / 1000 }") $(awk '{ printf "%.1f", $1 / 1024 }' "$inputs/time")")
  done
  echo "$best"
}

# name, bitfile "seconds peak", basenc "seconds peak", target ratio, input MiB
report() {
  local name=$1 bitfile=($2) basenc=($3) target=$4 input_mib=$5
  echo "$name"
  echo "  bitfile: ${bitfile[0]} s, peak ${bitfile[1]} MiB (limit 9.5 x input + 64 MiB = $(awk "BEGIN { print 9.5 * $input_mib + 64 }") MiB)"
  echo "  basenc:  ${basenc[0]} s, peak ${basenc[1]} MiB"
  echo "  ratio:   $(awk "BEGIN { printf \"%.2f\", ${bitfile[0]} / ${basenc[0]} }") x basenc's time (target: at most $target)"
}

for mib in "${sizes[@]}"; do
  head -c $((mib << 20)) /dev/urandom > "$inputs/mode_a.bin"
  head -c $((mib << 17)) /dev/urandom | basenc --base2msbf -w0 > "$inputs/mode_b.txt"
  echo "== $mib MiB"
  encode=$(basenc_best_of_three --base2msbf -w0 "$inputs/mode_a.bin")
  decode=$(basenc_best_of_three -d --base2msbf "$inputs/mode_b.txt")
  report "mode A pass (bytes to Base-2), $mib MiB in, $((mib * 8)) MiB out" \
    "$(bitfile_best_of_three mode_a_pass)" "$encode" 2 "$mib"
  report "mode B pass (Base-2 to bytes), $mib MiB in, $((mib / 8)) MiB out" \
    "$(bitfile_best_of_three mode_b_pass)" "$decode" 1.5 "$mib"
  report "mode A existing-file step (open, read whole), beside basenc's encoding of that file" \
    "$(bitfile_best_of_three mode_a_existing_file_step)" "$encode" 0.5 "$mib"
  report "mode B existing-file step (open, read whole, check), beside basenc's decoding of that file" \
    "$(bitfile_best_of_three mode_b_existing_file_check)" "$decode" 0.5 "$mib"
done
