#!/usr/bin/env bash
# Folder listing benchmark: our list_directory (to JSON) on a warm
# 100,000-entry folder against find on the same folder, plus
# count_folder_items over 500 folders. Prints figures and, last, ratio=.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/tools_lib.sh
need_tools find
build=${BUILD:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DOLVANE_CORE_ONLY=ON >/dev/null
ninja -C "$build" olvane_listing_bench >/dev/null
exec "$build/bench/olvane_listing_bench" "$@"
