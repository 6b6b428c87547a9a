#!/usr/bin/env bash
# Measures the CPU time tabulon uses while it waits for a key: starts it in a detached tmux
# session, presses the space bar to reach the grid, leaves it idle, and reads its CPU time.
# Usage: scripts/idle-cpu.sh [path-to-tabulon] [idle-seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
binary=${1:-build/release/tabulon}
idle=${2:-5}
[ -x "$binary" ] || { echo "no executable at $binary (build it first)" >&2; exit 1; }
binary=$(realpath "$binary")

socket="tabulon-idle-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true' EXIT
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -s idle \
  "exec env -u LC_ALL TERM=tmux-256color LANG=C.UTF-8 '$binary'"

# Wait for the title box, then go on to the grid.
for _ in $(seq 100); do
  tmux -L "$socket" capture-pane -p -t idle | grep -q 'Press SPACE' && break
  sleep 0.05
done
tmux -L "$socket" send-keys -t idle Space
for _ in $(seq 100); do
  tmux -L "$socket" capture-pane -p -t idle | grep -q 'A01=(blank)' && break
  sleep 0.05
done

pid=$(tmux -L "$socket" display-message -p -t idle '#{pane_pid}')
ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }

before=$(cpu_ticks)
sleep "$idle"
after=$(cpu_ticks)

awk -v used="$((after - before))" -v hz="$ticks_per_second" -v idle="$idle" 'BEGIN {
  seconds = used / hz
  printf "idle %d s: %.2f CPU seconds, %.1f%% of one core\n", idle, seconds, 100 * seconds / idle
}'
