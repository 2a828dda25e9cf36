#!/usr/bin/env bash
# Duplicate finder benchmark: find_duplicate_files over 50,000 files of
# 1 KiB to 4 MiB (5 % copies) against `jdupes -r -q` (goal: ratio <= 1.0) and
# `rmlint` duplicate search (goal <= 1.5) on the same tree in the same run,
# with a warm and a cold page cache; the groups found must be the same (of
# the tools' groups, the report keeps the 100 that waste most and counts the
# waste of all).
# BENCH_SCALE=0.05 for a quick run. Prints the figures and, last, ratio=
# (our time / jdupes' time, warm cache).
source "$(dirname "$0")/bench_lib.sh" python3 find jdupes rmlint

files=$(scaled 50000)
echo "data: $files files in $work/tree"
python3 bench/make_tree.py duplicates "$work/tree" "$files"
echo "data size: $(du -sh "$work/tree" | cut -f1)"

args='{"root":"B:\\","minSizeBytes":1024}'
for cache in warm cold; do
  cache_pass "$cache" find "$work/tree" -type f -exec cat {} + || continue
  ours=$(ours_best '' "$work/tree" reply find_duplicate_files "$args" 1)
  cp "$work/last.txt" "$work/ours.json"
  jdupes=$(best_of '' jdupes -r -q -X size+=:1024 "$work/tree")
  cp "$work/last.txt" "$work/jdupes.txt"
  rmlint=$(best_of 'rm -f "$work/rmlint.txt"' rmlint -T df -o "fdupes:$work/rmlint.txt" --size 1K "$work/tree")
  same_jdupes=$(python3 bench/compare_groups.py "$work/ours.json" "$work/jdupes.txt" "$work/tree")
  same_rmlint=$(python3 bench/compare_groups.py "$work/ours.json" "$work/rmlint.txt" "$work/tree")
  echo "$cache cache; best of $runs: ours (find_duplicate_files)=${ours}s jdupes=${jdupes}s rmlint=${rmlint}s; same groups as jdupes: $same_jdupes, as rmlint: $same_rmlint"
  echo "$cache ratio_rmlint=$(ratio "$ours" "$rmlint") (goal <= 1.5: $(meets "$(ratio "$ours" "$rmlint")" 1.5))"
  echo "$cache ratio_jdupes=$(ratio "$ours" "$jdupes") (goal <= 1.0: $(meets "$(ratio "$ours" "$jdupes")" 1.0))"
  [ "$cache" = warm ] && warm_ratio=$(ratio "$ours" "$jdupes")
done
echo "ratio=$warm_ratio"
