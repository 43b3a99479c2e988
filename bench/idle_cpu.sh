#!/usr/bin/env bash
# Usage: bench/idle_cpu.sh [program [seconds [argument...]]]
# The CPU time a program takes while it waits at a poll, as a share of one core: it runs
# the program in its window on a private Xvfb, lets it settle for 2 s, then measures for
# `seconds` (10) from the kernel's per-thread run times. The default program is
# build/bin/pixeltext at its main menu (a poll with limit_rate at 25, the cursor blinking).
# The target is under 2% of one core.
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-build/bin/pixeltext}
seconds=${2:-10}
shift $(( $# > 2 ? 2 : $# ))
[[ -x "$program" ]] || { echo "no program at $program (build it first)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing (scripts/setup --tests)" >&2; exit 1; }

scratch=$(mktemp -d)
server=""
started=""
finish() {
  [[ -n "$started" ]] && kill "$started" 2>/dev/null
  [[ -n "$server" ]] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap finish EXIT

exec {display_fd}> "$scratch/display"
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do [[ -s "$scratch/display" ]] && break; sleep 0.1; done
display=":$(head -1 "$scratch/display")"

DISPLAY=$display "$program" "$@" >/dev/null 2>&1 &
started=$!
sleep 2

# Run time of every thread of the process, in nanoseconds (first field of schedstat).
run_time() {
  local total=0 ns
  for task in /proc/"$started"/task/*; do
    read -r ns _ < "$task/schedstat" || continue
    total=$((total + ns))
  done
  echo "$total"
}

before=$(run_time)
sleep "$seconds"
after=$(run_time)
kill -0 "$started" 2>/dev/null || { echo "the program ended during the measurement" >&2; exit 1; }

awk -v used=$((after - before)) -v seconds="$seconds" -v program="$program" 'BEGIN {
  printf "%s: %.3f s of CPU in %d s = %.2f%% of one core (target: under 2%%)\n",
         program, used / 1e9, seconds, used / 1e9 / seconds * 100 }'
