#!/usr/bin/env bash
# Memory under concurrent large listings, through the loopback bridge: curl
# clients list a 100,000-entry folder, one alone, then CLIENTS (64) at once.
# Prints the bridge's resident memory before, at its peak (VmHWM) and after
# each load settles, with the goals (peak at most 1.5 GB; after within 100 MB
# of before) and, last, ratio= (peak resident / 1.5 GB).
# BENCH_SCALE=0.05 shrinks the folder for a quick run.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/tools_lib.sh
need_tools python3 curl xargs
build=${BUILD:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" olvane-devbridge >/dev/null
bridge=$build/src/devbridge/olvane-devbridge
entries=$(awk -v s="${BENCH_SCALE:-1}" 'BEGIN { v = int(100000 * s); print (v < 1 ? 1 : v) }')
clients=${CLIENTS:-64}

work=$(mktemp -d /var/tmp/olvane-load-XXXXXX)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
python3 - "$work/grande" "$entries" <<'PY'
import os, sys
os.makedirs(sys.argv[1])
for i in range(int(sys.argv[2])):
    open(os.path.join(sys.argv[1], f"documento_de_prueba_{i:06d}.txt"), "w").close()
PY

OLVANE_DRIVES="T:=$work" HOME=$work XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache \
  "$bridge" --listen 127.0.0.1:0 >"$work/bridge.out" 2>"$work/bridge.err" &
pid=$!
await_server olvane-devbridge "$work/bridge.err" grep -q OLVANE_BRIDGE_URL "$work/bridge.out"
url=$(sed -n 's/^OLVANE_BRIDGE_URL=//p' "$work/bridge.out")
origin=${url%%/\?t=*}
token=${url##*t=}

kib() { awk -v field="$1:" '$1 == field { print $2 }' "/proc/$pid/status"; }
mib() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }
list() {
  curl -sf -o "$work/reply.$1" -H "Authorization: Bearer $token" -H 'Content-Type: application/json' \
    -d '{"path":"T:\\grande","showHidden":false,"sortBy":"name","sortDir":"asc"}' \
    "$origin/ipc/list_directory"
  rm -f "$work/reply.$1"
}
export -f list
export work token origin

# load NAME COUNT: COUNT clients at once; prints its figures.
load() {
  local before peak after started seconds
  before=$(kib VmRSS)
  echo 5 >"/proc/$pid/clear_refs" # VmHWM starts again from the current size
  started=$(date +%s.%N)
  seq "$2" | xargs -P "$2" -I{} bash -c 'list {}'
  seconds=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
  peak=$(kib VmHWM)
  sleep 1
  after=$(kib VmRSS)
  echo "$1: ${2} clients in ${seconds}s; resident before=$(mib "$before") MiB peak=$(mib "$peak") MiB after=$(mib "$after") MiB (after - before = $(mib $((after - before))) MiB)"
  eval "${1}_peak=$peak ${1}_before=$before ${1}_after=$after"
}

echo "folder: $entries entries; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
load single 1
load concurrent "$clients"
goal_after() { awk -v a="$1" -v b="$2" 'BEGIN { print (a - b <= 100 * 1024 ? "met" : "MISSED") }'; }
echo "goal: peak <= 1.5 GB: $(awk -v p="$concurrent_peak" 'BEGIN { print (p <= 1.5 * 1024 * 1024 ? "met" : "MISSED") }')"
echo "goal: after within 100 MB of before: concurrent $(goal_after "$concurrent_after" "$concurrent_before"), single $(goal_after "$single_after" "$single_before")"
echo "ratio=$(awk -v p="$concurrent_peak" 'BEGIN { printf "%.3f", p / (1.5 * 1024 * 1024) }')"
