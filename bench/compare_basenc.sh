#!/usr/bin/env bash
# Times bitfile's mode-A and mode-B passes and its existing-file steps (bitfile_bench,
# headless) against GNU basenc on the same inputs, and reports the ratios and each run's
# peak memory. Every measurement runs in a fresh process, as a user runs a pass, and is
# taken twice on both sides:
# - cold: one run after the earlier output is removed and 5 s have passed. Memory that a
#   process frees goes back to the host within seconds here, and its next first touch is
#   dear; a user's pass, seconds after anything else, always meets such memory.
# - warm: the best of three runs back to back, each on memory the run before has just
#   freed. It shows the work itself, without the cost of the cold memory.
#
#   bench/compare_basenc.sh [build folder] [sizes in MiB...]   (default: build 16 128)
#
# Each size is a mode-A input of that many bytes and a mode-B input of that many bit
# characters. MODE_B_SIZES="..." times mode B on sizes of its own (its output is an eighth
# of mode A's, so its inputs can be larger), e.g. MODE_B_SIZES=512.
#
# Needs /usr/bin/time (Debian package `time`) and basenc (coreutils).
set -euo pipefail

build=${1:-build}
shift || true
sizes=("$@")
[[ ${#sizes[@]} -eq 0 ]] && sizes=(16 128)
read -r -a mode_b_sizes <<< "${MODE_B_SIZES:-${sizes[*]}}"
bench=$build/bin/bitfile_bench
[[ -x $bench ]] || { echo "no $bench: build the target bitfile_bench first" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is missing: apt-get install time" >&2; exit 1; }
command -v basenc > /dev/null || { echo "basenc is missing (GNU coreutils 8.31 or later)" >&2; exit 1; }

inputs=$(mktemp -d)
trap 'rm -rf "$inputs"' EXIT
cold_pause_seconds=5

# Keeps the smaller of two "seconds peak_MiB" pairs by time, and the larger peak.
better() {
  awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " ");
    if (a == "") { print b; exit } t = x[1] < y[1] ? x[1] : y[1]; m = x[2] > y[2] ? x[2] : y[2];
    printf "%.4f %.1f\n", t, m }'
}

peak_mib() { awk '{ printf "%.1f", $1 / 1024 }' "$inputs/time"; }

# One run of basenc: its wall time in seconds and its peak resident memory in MiB.
basenc_once() {
  local start seconds
  start=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o "$inputs/time" basenc "$@" > "$inputs/basenc.out"
  seconds=$(awk "BEGIN { printf \"%.4f\", $EPOCHREALTIME - $start }")
  rm -f "$inputs/basenc.out"
  echo "$seconds $(peak_mib)"
}

# One fresh process of one benchmark: its time in seconds and its peak memory in MiB. The
# benchmark removes its output itself.
bitfile_once() {
  local milliseconds
  BITFILE_BENCH_INPUTS=$inputs /usr/bin/time -f '%M' -o "$inputs/time" \
    "$bench" --benchmark_filter="^$1/" --benchmark_format=csv 2> /dev/null > "$inputs/csv"
  milliseconds=$(grep "^\"$1/" "$inputs/csv" | cut -d, -f3)
  echo "$(awk "BEGIN { printf \"%.4f\", $milliseconds / 1000 }") $(peak_mib)"
}

# "cold seconds, cold peak, warm seconds, warm peak" of a command given as its arguments.
cold_and_warm() {
  local cold best=""
  sleep "$cold_pause_seconds"
  cold=$("$@")
  for _ in 1 2 3; do best=$(better "$best" "$("$@")"); done
  echo "$cold $best"
}

# name, bitfile's and basenc's "cold peak warm peak", target ratio (cold), input MiB
report() {
  local name=$1 bitfile=($2) basenc=($3) target=$4 input_mib=$5
  echo "$name"
  echo "  bitfile: cold ${bitfile[0]} s, warm ${bitfile[2]} s, peak $(awk "BEGIN { print (${bitfile[1]} > ${bitfile[3]}) ? ${bitfile[1]} : ${bitfile[3]} }") MiB (limit 9.5 x input + 64 MiB = $(awk "BEGIN { print 9.5 * $input_mib + 64 }") MiB)"
  echo "  basenc:  cold ${basenc[0]} s, warm ${basenc[2]} s, peak $(awk "BEGIN { print (${basenc[1]} > ${basenc[3]}) ? ${basenc[1]} : ${basenc[3]} }") MiB"
  echo "  ratio:   cold $(awk "BEGIN { printf \"%.2f\", ${bitfile[0]} / ${basenc[0]} }") x basenc's cold time (target: at most $target)," \
    "warm $(awk "BEGIN { printf \"%.2f\", ${bitfile[2]} / ${basenc[2]} }") x basenc's warm time"
}

for mib in "${sizes[@]}"; do
  head -c $((mib << 20)) /dev/urandom > "$inputs/mode_a.bin"
  echo "== mode A, $mib MiB"
  encode=$(cold_and_warm basenc_once --base2msbf -w0 "$inputs/mode_a.bin")
  report "mode A pass (bytes to Base-2), $mib MiB in, $((mib * 8)) MiB out" \
    "$(cold_and_warm bitfile_once mode_a_pass)" "$encode" 1.25 "$mib"
  report "mode A existing-file step (open, read whole), beside basenc's encoding of that file" \
    "$(cold_and_warm bitfile_once mode_a_existing_file_step)" "$encode" 0.5 "$mib"
  rm -f "$inputs/mode_a.bin"
done
for mib in "${mode_b_sizes[@]}"; do
  head -c $((mib << 17)) /dev/urandom | basenc --base2msbf -w0 > "$inputs/mode_b.txt"
  echo "== mode B, $mib MiB"
  decode=$(cold_and_warm basenc_once -d --base2msbf "$inputs/mode_b.txt")
  report "mode B pass (Base-2 to bytes), $mib MiB in, $((mib / 8)) MiB out" \
    "$(cold_and_warm bitfile_once mode_b_pass)" "$decode" 0.3 "$mib"
  report "mode B existing-file step (open, read whole, check), beside basenc's decoding of that file" \
    "$(cold_and_warm bitfile_once mode_b_existing_file_check)" "$decode" 0.5 "$mib"
  rm -f "$inputs/mode_b.txt"
done
