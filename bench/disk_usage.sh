#!/usr/bin/env bash
# Disk usage benchmark: analyze_disk_usage at depth 1 over 200,000 files
# against `du -sb` (goal: ratio <= 1.0) and `gdu` non-interactive with
# apparent sizes (goal <= 1.0) on the same tree in the same run, with a warm
# and a cold page cache. The total must equal the sum of `find -printf %s`.
# BENCH_SCALE=0.05 for a quick run. Prints the figures and, last, ratio=
# (our time / du's time, warm cache).
source "$(dirname "$0")/bench_lib.sh" python3 find du gdu

files=$(scaled 200000)
echo "data: $files sparse files in $work/tree"
python3 bench/make_tree.py sized "$work/tree" "$files"
expected=$(find "$work/tree" -type f -printf '%s\n' | awk '{s+=$1} END {printf "%.0f\n", s}')

args='{"root":"B:\\","maxDepth":1}'
for cache in warm cold; do
  cache_pass "$cache" find "$work/tree" || continue
  ours=$(ours_best '' "$work/tree" reply analyze_disk_usage "$args" 1)
  total=$(tail -n 1 "$work/last.txt" | python3 -c 'import json,sys; print(json.load(sys.stdin)["total_size"])')
  du=$(best_of '' du -sb "$work/tree")
  gdu=$(best_of '' gdu -n -p -a "$work/tree")
  echo "$cache cache; best of $runs: ours (analyze_disk_usage)=${ours}s du -sb=${du}s gdu=${gdu}s; total $total, find sum $expected: $([ "$total" = "$expected" ] && echo equal || echo DIFFERENT)"
  echo "$cache ratio_gdu=$(ratio "$ours" "$gdu") (goal <= 1.0: $(meets "$(ratio "$ours" "$gdu")" 1.0))"
  echo "$cache ratio_du=$(ratio "$ours" "$du") (goal <= 1.0: $(meets "$(ratio "$ours" "$du")" 1.0))"
  [ "$cache" = warm ] && warm_ratio=$(ratio "$ours" "$du")
done
echo "ratio=$warm_ratio"
