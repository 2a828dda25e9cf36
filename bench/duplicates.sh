#!/usr/bin/env bash
# Duplicate finder benchmark: find_duplicate_files over 50,000 files of
# 1 KiB to 4 MiB (5 % copies) against `jdupes -r -q` (goal: ratio <= 1.0) and
# `rmlint` duplicate search (goal <= 1.5) on the same tree in the same run,
# with a warm and a cold page cache; the groups found must be the same.
# BENCH_SCALE=0.05 for a quick run. Prints the figures and, last, ratio=
# (our time / jdupes' time, warm cache).
source "$(dirname "$0")/bench_lib.sh"

files=$(scaled 50000)
echo "data: $files files in $work/tree"
python3 bench/make_tree.py duplicates "$work/tree" "$files"
echo "data size: $(du -sh "$work/tree" | cut -f1)"

# Our groups and jdupes' / rmlint's as sorted lines of sorted paths.
normalise_ours() {
  tail -n 1 "$1" | python3 -c '
import json, sys
report = json.load(sys.stdin)
root = sys.argv[1]
for group in report["duplicate_groups"]:
    print(" ".join(sorted(root + "/" + f["path"][3:].replace("\\", "/") for f in group["files"])))
' "$work/tree" | sort
}
normalise_lists() {
  python3 -c '
import sys
groups, group = [], []
for line in open(sys.argv[1]):
    line = line.rstrip("\n")
    if line:
        group.append(line)
    elif group:
        groups.append(group); group = []
if group: groups.append(group)
for g in groups: print(" ".join(sorted(g)))
' "$1" | sort
}

args='{"root":"B:\\","minSizeBytes":1024}'
for cache in warm cold; do
  cache_pass "$cache" find "$work/tree" -type f -exec cat {} + || continue
  ours=$(ours_best '' "$work/tree" reply find_duplicate_files "$args" 1)
  cp "$work/last.txt" "$work/ours.json"
  jdupes=$(best_of '' jdupes -r -q -X size+=:1024 "$work/tree")
  cp "$work/last.txt" "$work/jdupes.txt"
  rmlint=$(best_of 'rm -f "$work/rmlint.txt"' rmlint -T df -o "fdupes:$work/rmlint.txt" --size 1K "$work/tree")
  groups=$(normalise_ours "$work/ours.json" | wc -l)
  same_jdupes=$(cmp -s <(normalise_ours "$work/ours.json") <(normalise_lists "$work/jdupes.txt") && echo yes || echo NO)
  same_rmlint=$(cmp -s <(normalise_ours "$work/ours.json") <(normalise_lists "$work/rmlint.txt") && echo yes || echo NO)
  echo "$cache cache; best of $runs: ours (find_duplicate_files)=${ours}s jdupes=${jdupes}s rmlint=${rmlint}s; $groups groups; same as jdupes: $same_jdupes, as rmlint: $same_rmlint"
  echo "$cache ratio_rmlint=$(ratio "$ours" "$rmlint") (goal <= 1.5: $(meets "$(ratio "$ours" "$rmlint")" 1.5))"
  echo "$cache ratio_jdupes=$(ratio "$ours" "$jdupes") (goal <= 1.0: $(meets "$(ratio "$ours" "$jdupes")" 1.0))"
  [ "$cache" = warm ] && warm_ratio=$(ratio "$ours" "$jdupes")
done
echo "ratio=$warm_ratio"
