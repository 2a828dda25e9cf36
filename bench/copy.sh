#!/usr/bin/env bash
# Copy benchmark: one 2 GiB file, then 50,000 small files in 500 folders,
# copied through the operation queue (enqueue_operation, until the final
# "operation-progress" event) against cp / cp -r on the same data in the
# same run. Also counts the progress events: about one per 80 ms at most,
# plus the forced ones at the start and the end.
# BENCH_SCALE=0.05 for a quick run. Prints the figures and, last, ratio=
# (our time / cp's for the big file; the small files' ratio comes before).
source "$(dirname "$0")/bench_lib.sh" python3 cp

big_mib=$(scaled 2048)
small_files=$(scaled 50000)
echo "data: ${big_mib} MiB file, ${small_files} small files, in $work"
head -c "$((big_mib * 1024 * 1024))" /dev/urandom >"$work/big.bin"
python3 - "$work/small" "$small_files" <<'PY'
import os, random, sys
root, count = sys.argv[1], int(sys.argv[2])
random.seed(7)
for i in range(count):
    folder = os.path.join(root, "d%03d" % (i % 500))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "f%05d.txt" % i), "wb") as f:
        f.write(random.randbytes(random.randint(200, 8000)))
PY


events_line() { grep -o 'events=.*' "$work/last.txt"; }

ours_big=$(ours_best 'rm -rf "$work/out"' "$work" operation copy out big.bin)
ours_big_events=$(events_line)
cp_big=$(best_of 'rm -rf "$work/out"; mkdir "$work/out"' cp "$work/big.bin" "$work/out/")
ours_small=$(ours_best 'rm -rf "$work/out"' "$work" operation copy out small)
ours_small_events=$(events_line)
cp_small=$(best_of 'rm -rf "$work/out"; mkdir "$work/out"' cp -r "$work/small" "$work/out/")

small_ratio=$(ratio "$ours_small" "$cp_small")
big_ratio=$(ratio "$ours_big" "$cp_big")
echo "page cache dropped before each run: $cold_cache; best of $runs"
echo "big file: ours=${ours_big}s cp=${cp_big}s ($ours_big_events)"
echo "small files: ours=${ours_small}s cp -r=${cp_small}s ($ours_small_events)"
echo "big file events: $(events_check "$ours_big_events")"
echo "small files events: $(events_check "$ours_small_events")"
echo "small_files_ratio=$small_ratio (goal <= 1.3: $(meets "$small_ratio" 1.3))"
echo "goal: ratio <= 1.1 for the big file: $(meets "$big_ratio" 1.1)"
echo "ratio=$big_ratio"
