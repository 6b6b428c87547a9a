#!/usr/bin/env bash
# Measures what tabulon costs while it waits for a key: starts it in a detached tmux session,
# presses the space bar to reach the grid, leaves it idle, and reads how often it woke up and how
# much CPU time it used.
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
# CPU time in clock ticks (10 ms each: too coarse to see a short wake-up), CPU time in
# nanoseconds from the scheduler, and the times the process went to sleep and was woken again.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
cpu_nanoseconds() { awk '{ print $1 }' "/proc/$pid/schedstat"; }
wake_ups() {
  awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { sum += $2 } END { print sum }' "/proc/$pid/status"
}

# Let the first screen settle before measuring.
sleep 0.5
ticks_before=$(cpu_ticks)
nanoseconds_before=$(cpu_nanoseconds)
wake_ups_before=$(wake_ups)
sleep "$idle"
ticks_after=$(cpu_ticks)
nanoseconds_after=$(cpu_nanoseconds)
wake_ups_after=$(wake_ups)

awk -v ticks="$((ticks_after - ticks_before))" -v hz="$ticks_per_second" -v idle="$idle" \
  -v ns="$((nanoseconds_after - nanoseconds_before))" \
  -v wakes="$((wake_ups_after - wake_ups_before))" 'BEGIN {
  printf "idle %d s: %d wake-ups (%.1f per second)\n", idle, wakes, wakes / idle
  printf "  CPU time (scheduler): %.3f ms, %.4f%% of one core\n", ns / 1e6, 100 * ns / 1e9 / idle
  printf "  CPU time (clock ticks): %.2f s, %.1f%% of one core\n", ticks / hz, 100 * ticks / hz / idle
}'
