#!/usr/bin/env bash
# Start-up benchmark of the desktop window, under a private X server: time from
# launch to the page's first take_startup_path call, against a bare WebKitGTK
# window (bench/minimal_webview.cpp) from launch to its page's first script
# message, median and best of RUNS launches each (5 by default), taken in
# turns. Then the second-launch hand-off: `olvane /tmp` while the first window
# runs (goal 200 ms or less).
# Prints figures and, last, ratio=<olvane/minimal>.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/tools_lib.sh
need_tools xvfb-run
build=${BUILD:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" olvane olvane_minimal_webview >/dev/null

exec xvfb-run -a -s "-screen 0 1600x1000x24" bash -s "$build" "${RUNS:-5}" <<'BENCH'
set -euo pipefail
build=$1
runs=$2
olvane=$build/src/shell/olvane
minimal=$build/bench/olvane_minimal_webview
work=$(mktemp -d)
started=
first=
# Whatever this run launched goes with it, also when a launch fails.
# The web engine's helper processes may still write their caches for a moment.
trap 'for pid in $started $first; do kill "$pid" 2>/dev/null || true; done
      rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work"; }' EXIT
# A private instance socket and data folders: a running Olvane is not touched.
mkdir -m 0700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export XDG_CONFIG_HOME=$work/config

now_us() { echo $(($(date +%s%N) / 1000)); }

# Launches a program, waits (at most 30 s) for its timing line on stderr and
# prints the microseconds from launch to the time stamped in that line. The
# process is left running, its pid in $started.
launch_and_time() {
  local pattern=$1 log=$2
  shift 2
  : >"$log"
  local t0
  t0=$(now_us)
  "$@" >/dev/null 2>"$log" &
  started=$!
  for _ in $(seq 3000); do
    if grep -q "$pattern" "$log"; then
      local stamp
      stamp=$(grep -o "$pattern epoch_us=[0-9]*" "$log" | head -1 | sed 's/.*=//')
      echo $((stamp - t0))
      return 0
    fi
    kill -0 "$started" 2>/dev/null || break
    sleep 0.01
  done
  echo "no timing line from $1:" >&2
  cat "$log" >&2
  return 1
}

stop() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
best() { sort -n | head -1; }

ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }

: >"$work/olvane.times"
: >"$work/minimal.times"
for run in $(seq "$runs"); do
  OLVANE_TRACE_STARTUP=1 launch_and_time "olvane-startup: take_startup_path" "$work/olvane.log" \
    "$olvane" >>"$work/olvane.times"
  stop "$started"
  launch_and_time "minimal-webview: first message" "$work/minimal.log" \
    "$minimal" >>"$work/minimal.times"
  stop "$started"
done
olvane_us=$(median <"$work/olvane.times")
minimal_us=$(median <"$work/minimal.times")
echo "launch to first take_startup_path, olvane:      $(ms "$olvane_us") ms (median of $runs; best $(ms "$(best <"$work/olvane.times")") ms)"
echo "launch to first script message, minimal window: $(ms "$minimal_us") ms (median of $runs; best $(ms "$(best <"$work/minimal.times")") ms)"

# Second launch: the first window is up (its page has asked for its start-up
# path); `olvane /tmp` hands its arguments over and exits.
OLVANE_TRACE_STARTUP=1 launch_and_time "olvane-startup: take_startup_path" "$work/olvane.log" \
  "$olvane" >/dev/null
first=$started
: >"$work/handoff.times"
for run in $(seq "$runs"); do
  t0=$(now_us)
  "$olvane" /tmp
  t1=$(now_us)
  echo $((t1 - t0)) >>"$work/handoff.times"
done
stop "$first"
handoff_us=$(median <"$work/handoff.times")
echo "second launch hand-off (olvane /tmp):           $(ms "$handoff_us") ms (median of $runs, goal <= 200 ms; best $(ms "$(best <"$work/handoff.times")") ms)"
awk -v a="$olvane_us" -v b="$minimal_us" 'BEGIN { r = a / b; printf "goal: ratio <= 1.1 (medians): %s\nratio=%.2f\n", (r <= 1.1 ? "met" : "MISSED"), r }'
BENCH
