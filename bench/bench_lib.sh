# Shared by the shell benchmarks: checks their outside tools, builds the
# driver, times commands, drops the page cache when allowed. Source it with
# the benchmark's outside tools as arguments; it sets $driver and $work.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source bench/tools_lib.sh
need_tools uptime "$@"
build=${BUILD:-build}
[ -f "$build/build.ninja" ] ||
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOLVANE_CORE_ONLY=ON >/dev/null
ninja -C "$build" olvane_app_driver >/dev/null
driver=$(realpath "$build/bench/olvane_app_driver")
# BENCH_SCALE shrinks the data (0.05 for a quick run); BENCH_RUNS repeats
# each timed side (5 by default), keeps the best and reports the median.
scale=${BENCH_SCALE:-1}
runs=${BENCH_RUNS:-5}
# BENCH_DIR keeps the data in a folder of your choice (left in place).
if [ -n "${BENCH_DIR:-}" ]; then
  work=$BENCH_DIR
  mkdir -p "$work"
else
  work=$(mktemp -d /var/tmp/olvane-bench-XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi

# scaled N: N times BENCH_SCALE, at least 1.
scaled() { awk -v n="$1" -v s="$scale" 'BEGIN { v = int(n * s); print (v < 1 ? 1 : v) }'; }

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
meets() { awk -v r="$1" -v g="$2" 'BEGIN { print (r <= g ? "met" : "MISSED") }'; }

# Before each timed run: dirty pages written out, and the page cache dropped
# when BENCH_DROP_CACHES=1 and this user may (root); otherwise both sides run
# equally warm.
cold_cache=no
if [ "${BENCH_DROP_CACHES:-1}" = 1 ] && { echo 3 >/proc/sys/vm/drop_caches; } 2>/dev/null; then
  cold_cache=yes
fi
settle() {
  sync
  if [ "$cold_cache" = yes ]; then echo 3 >/proc/sys/vm/drop_caches; fi
}

# median of the numbers given as arguments.
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# spread LABEL TIMES...: best and median of the runs, on stderr so that the
# reader sees how far they spread; prints the best on stdout.
spread() {
  local label=$1 best
  shift
  best=$(printf '%s\n' "$@" | sort -g | head -n 1)
  echo "spread: $label: best=${best}s median=$(median "$@")s of $# runs" >&2
  echo "$best"
}

# cache_pass warm|cold PREWARM...: the page cache state of the timed runs
# that follow: warm reads the data first with PREWARM, cold drops the cache
# before each run. Fails for cold where dropping it is not allowed.
drop_allowed=$cold_cache
cache_pass() {
  local mode=$1
  shift
  if [ "$mode" = cold ]; then
    [ "$drop_allowed" = yes ] || { echo "cold cache: not allowed here (needs root), skipped"; return 1; }
    cold_cache=yes
  else
    cold_cache=no
    "$@" >/dev/null
  fi
}

# best_of CLEANUP COMMAND...: the best wall time of $runs runs of an outside
# tool, CLEANUP (evaluated) and settle before each; its output is kept in
# $work/last.txt.
best_of() {
  local cleanup=$1 start times=()
  shift
  for _ in $(seq "$runs"); do
    eval "$cleanup"
    settle
    start=$(now)
    "$@" >"$work/last.txt"
    times+=("$(elapsed "$start")")
  done
  local command="$*"
  spread "${command//$work\//}" "${times[@]}"
}

# ours_best CLEANUP DRIVER-ARGS...: the same for the driver, whose own
# seconds= figure (the work alone, without starting the application) is
# taken; its last output is kept in $work/last.txt.
ours_best() {
  local cleanup=$1 times=()
  shift
  for _ in $(seq "$runs"); do
    eval "$cleanup"
    settle
    "$driver" "$@" >"$work/last.txt"
    times+=("$(sed -n 's/^seconds=\([0-9.]*\).*/\1/p' "$work/last.txt")")
  done
  local command="${*:2}"
  spread "ours ${command//$work\//}" "${times[@]}"
}

echo "load: $(uptime | sed 's/.*load average/load average/')"

# The pace of "operation-progress": at most 13 reports in one second (one per
# 80 ms), plus the forced first and last reports and the worker's final event.
# events_check LINE: the busiest-second figure of a driver line against it.
events_check() {
  local busiest=${1##*busiest_second_events=}
  echo "busiest second: $busiest events (limit 16: 13 paced, the forced first and last, the final event) $([ "$busiest" -le 16 ] && echo met || echo MISSED)"
}
