#!/usr/bin/env bash
# Hash benchmark: compute_file_hashes (BLAKE3 and SHA-256 in one pass) of a
# 1 GiB file against `b3sum --num-threads 1` and `openssl dgst -sha256` on
# the same file in the same run, page cache warm. The goal is to take no
# longer than the slower of the two tools alone. BENCH_SCALE=0.05 for a
# quick run. Prints the figures and, last, ratio= (our time / the slower
# tool's time; the ratio against both tools run one after the other comes
# before).
: "${BENCH_DROP_CACHES:=0}"
source "$(dirname "$0")/bench_lib.sh" b3sum openssl

mib=$(scaled 1024)
echo "data: ${mib} MiB file in $work"
head -c "$((mib * 1024 * 1024))" /dev/urandom >"$work/data.bin"
cat "$work/data.bin" >/dev/null


"$driver" "$work" hashes data.bin "$runs" >"$work/ours.txt"
ours=$(sed -n 's/^seconds=\([0-9.]*\).*/\1/p' "$work/ours.txt")
b3=$(best_of '' b3sum --num-threads 1 "$work/data.bin")
b3_digest=$(cut -d' ' -f1 "$work/last.txt")
sha=$(best_of '' openssl dgst -sha256 "$work/data.bin")
sha_digest=$(sed 's/.*= //' "$work/last.txt")
grep -q "blake3=$b3_digest sha256=$sha_digest" "$work/ours.txt" || {
  echo "digests differ: $(cat "$work/ours.txt")"
  exit 1
}
both=$(awk -v a="$b3" -v b="$sha" 'BEGIN { printf "%.3f", a + b }')
slower=$(awk -v a="$b3" -v b="$sha" 'BEGIN { print (a > b ? a : b) }')
both_ratio=$(ratio "$ours" "$both")
slower_ratio=$(ratio "$ours" "$slower")
echo "warm page cache; best of $runs; digests match"
echo "ours (compute_file_hashes through the bridge)=${ours}s b3sum=${b3}s openssl sha256=${sha}s (both=${both}s)"
echo "ratio_against_both=$both_ratio"
echo "goal: ratio <= 1.0 against the slower tool alone: $(meets "$slower_ratio" 1.0)"
echo "ratio=$slower_ratio"
