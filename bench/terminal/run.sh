#!/usr/bin/env bash
# Terminal back end benchmark, through a real pseudo-terminal (tmux, 80 x 25,
# tmux-256color). Reports:
#   1. bytes sent for one changed cell, against the shortest escape sequence that moves
#      there and writes it (goal: at most 1.2 times);
#   2. CPU used over 10 s while a screen waits for a key with the clock ticking (goal: at
#      most 0.2 % of one core);
#   3. time to the first complete screen against a minimal ncurses program (goal: at most
#      2 times);
#   4. peak memory (VmHWM) while waiting.
# Usage: bench/terminal/run.sh [BUILD_DIR]   (builds terminal_bench and minimal_curses)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target terminal_bench minimal_curses >/dev/null
bench=$build/bench/terminal/terminal_bench
minimal=$build/bench/terminal/minimal_curses
work=$(mktemp -d)
export LC_ALL=C.UTF-8
tm() { tmux -L "blax-bench-$$" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null; rm -rf "$work"' EXIT
tm new-session -d -s b -x 80 -y 25 "sleep 600"
tm set -g escape-time 0
run_in_pane() { tm respawn-pane -k -t b "TERM=tmux-256color $*; exec sleep 600"; }
wait_line() {  # wait_line FILE LINE
  for _ in $(seq 1 200); do grep -qx "$2" "$1" 2>/dev/null && return 0; sleep 0.02; done
  echo "timed out waiting for '$2'" >&2; exit 1
}

echo "== 1. bytes for one changed cell"
run_in_pane "'$bench' wait '$work/ack'"
wait_line "$work/ack" ready
sleep 1.2  # let the clock's first redraws pass, so the capture holds only our cell...
for key in x c; do
  # ...and capture between two clock seconds: retry until no clock digit was redrawn.
  for attempt in 1 2 3 4 5; do
    : >"$work/out.$key"
    tm pipe-pane -o -t b "cat >> '$work/out.$key'"
    tm send-keys -t b "$key"
    wait_line "$work/ack" "$key"
    sleep 0.01
    tm pipe-pane -t b
    bytes=$(wc -c <"$work/out.$key")
    # The clock writes at column 71..78 of row 24: a capture holding "\e[24;" was disturbed.
    grep -q $'\e\\[24;' "$work/out.$key" || break
    sed -i "/^$key\$/d" "$work/ack"
  done
  # The shortest sequence given the terminal's attribute state at that moment: before 'x'
  # the clock (light green on blue) was written last, so yellow on blue needs a new
  # foreground; before 'c' the 'x' cell was, so white on red needs both colours.
  if [[ $key == x ]]; then
    minimum=$(printf '\e[12;40H\e[38;5;227m#' | wc -c)
    what="foreground change"
  else
    minimum=$(printf '\e[13;40H\e[38;5;231;48;5;124m#' | wc -c)
    what="both colours change"
  fi
  ratio=$(awk -v a="$bytes" -v b="$minimum" 'BEGIN { printf "%.2f", a / b }')
  echo "  $what: $bytes bytes, shortest $minimum: ratio $ratio (goal <= 1.2)  [$(cat -v "$work/out.$key")]"
done

echo "== 2. CPU while waiting for a key, clock ticking (10 s)"
pid=$(pgrep -n -f "$bench wait")
# schedstat's first field: nanoseconds on a CPU.
c0=$(awk '{ print $1 }' "/proc/$pid/schedstat")
sleep 10
c1=$(awk '{ print $1 }' "/proc/$pid/schedstat")
awk -v d=$(( c1 - c0 )) \
  'BEGIN { printf "  %.2f ms CPU in 10 s = %.3f %% of one core (goal <= 0.2 %%)\n", d / 1e6, d / 1e9 / 10 * 100 }'
echo "== 4. peak memory"
grep VmHWM "/proc/$pid/status" | sed 's/^/  /'
tm send-keys -t b Escape

echo "== 3. time to the first complete screen (mean of 20 runs)"
measure() {  # measure PROGRAM ARGS... → mean ms per run inside the pane
  local script="$work/measure.sh"
  cat >"$script" <<SCRIPT
start=\$(date +%s%N)
for i in \$(seq 1 20); do $* 2>/dev/null || true; done
end=\$(date +%s%N)
echo \$(( (end - start) / 20000 )) > '$work/ms'
SCRIPT
  rm -f "$work/ms"
  tm respawn-pane -k -t b "TERM=tmux-256color bash '$script'; exec sleep 600"
  for _ in $(seq 1 500); do [[ -s $work/ms ]] && break; sleep 0.02; done
  cat "$work/ms"
}
ours_us=$(measure "'$bench' first")
ref_us=$(measure "'$minimal'")
awk -v a="$ours_us" -v b="$ref_us" \
  'BEGIN { printf "  BLAX %.2f ms, minimal ncurses %.2f ms: ratio %.2f (goal <= 2)\n", a / 1000, b / 1000, a / b }'
