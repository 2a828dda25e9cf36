#!/usr/bin/env bash
# Search query benchmark: 100 two-word queries over the index of a generated
# tree (default 1,000,000 files; BENCH_SCALE=0.05 for a quick run), p50 and
# p99, against `plocate -i` on a database of the same tree. Prints the
# figures and, last, ratio=.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/tools_lib.sh
need_tools updatedb plocate
build=${BUILD:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DOLVANE_CORE_ONLY=ON >/dev/null
ninja -C "$build" olvane_search_bench >/dev/null
files=$(awk -v s="${BENCH_SCALE:-1}" 'BEGIN { printf "%d", s * 1000000 }')
exec "$build/bench/olvane_search_bench" query "$files"
