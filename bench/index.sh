#!/usr/bin/env bash
# Search index build benchmark: our index build of a generated tree (default
# 1,000,000 files; BENCH_SCALE=0.05 for a quick run) against
# `fdfind -uu --no-ignore -j2` on the same warm tree, plus plocate's updatedb
# and the resident memory with the index loaded and after unload. Prints the
# figures and, last, ratio=.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/tools_lib.sh
need_tools fdfind updatedb
build=${BUILD:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DOLVANE_CORE_ONLY=ON >/dev/null
ninja -C "$build" olvane_search_bench >/dev/null
files=$(awk -v s="${BENCH_SCALE:-1}" 'BEGIN { printf "%d", s * 1000000 }')
exec "$build/bench/olvane_search_bench" index "$files"
