#!/usr/bin/env bash
# Folder-size scan benchmark: the first update for a subfolder of 300,000
# files (goal 500 ms), a rescan of 50 cached subfolders (goal 20 ms) and a
# cancel until the final update (goal 50 ms), through the bridge's events.
# BENCH_SCALE=0.05 for a quick run. Prints the figures and, last, ratio=
# (the worst of measured / goal).
source "$(dirname "$0")/bench_lib.sh" python3

files=$(scaled 300000)
echo "data: one subfolder of $files files, 50 subfolders of 20 files"
python3 bench/make_tree.py flat "$work/big/huge" "$files"
python3 bench/make_tree.py folders "$work/many" 50
line=$("$driver" "$work" folder_sizes big many)
echo "$line"
first=$(sed -n 's/.*first_update_ms=\([-0-9.]*\).*/\1/p' <<<"$line")
cached=$(sed -n 's/.*cached_rescan_ms=\([-0-9.]*\).*/\1/p' <<<"$line")
cancel=$(sed -n 's/.*cancel_to_final_ms=\([-0-9.]*\).*/\1/p' <<<"$line")
echo "first update ${first} ms (goal 500: $(meets "$first" 500)), cached rescan ${cached} ms (goal 20: $(meets "$cached" 20)), cancel to final ${cancel} ms (goal 50: $(meets "$cancel" 50))"
echo "ratio=$(awk -v a="$first" -v b="$cached" -v c="$cancel" 'BEGIN { r = a / 500; if (b / 20 > r) r = b / 20; if (c / 50 > r) r = c / 50; printf "%.3f", r }')"
