#!/usr/bin/env bash
# Cloud upload benchmark: a 256 MiB file through cloud_upload_files to the
# loopback cloud fake, as a OneDrive PUT and as a Drive multipart POST,
# against curl -T and curl -F sending the same file to the same routes. The
# fake reads every body as it arrives and hashes the file's bytes; each
# upload's SHA-256 is checked against sha256sum's. Our resident set may grow
# by at most 16 MiB during an upload. Prints the best time of each side and,
# last, ratio= (ours / curl's, both routes summed); goal <= 1.1.
# BENCH_MIB sets the size (256), BENCH_RUNS the runs per side (5).
source "$(dirname "$0")/bench_lib.sh" python3 curl
ninja -C "$build" olvane_cloud_upload_driver >/dev/null
upload_driver=$(realpath "$build/bench/olvane_cloud_upload_driver")
fake=tests/fakes/cloud_fake.py
mib=${BENCH_MIB:-256}

python3 "$fake" --daemon --state "$work/fake"
trap 'python3 "$fake" --stop --state "$work/fake"; [ -n "${BENCH_DIR:-}" ] || rm -rf "$work"' EXIT
base="http://127.0.0.1:$(cat "$work/fake/port")/s/bench"
head -c "$((mib << 20))" /dev/urandom >"$work/big.bin"
expected=$(sha256sum "$work/big.bin" | cut -d' ' -f1)
echo "file: $mib MiB, sha256 $expected"

# check_last: the digest of the fake's last upload against sha256sum's.
check_last() {
  local got
  got=$(curl -s --noproxy '*' "$base/_control/log" | python3 -c '
import json, sys
entry = json.load(sys.stdin)[-1]
print(entry["multipart"]["file_sha256"] if entry.get("multipart") else entry["sha256"])')
  [ "$got" = "$expected" ] || { echo "digest mismatch: $got" >&2; exit 1; }
}

put_url="$base/v1.0/me/drive/root:/big%2Ebin:/content"
post_url="$base/upload/drive/v3/files?uploadType=multipart"
curl_put() {
  curl -sf --noproxy '*' -o /dev/null -H 'Expect:' -H 'Authorization: Bearer bench-token' \
    -H 'Content-Type: application/octet-stream' -T "$work/big.bin" "$put_url"
}
curl_post() {
  curl -sf --noproxy '*' -o /dev/null -H 'Expect:' -H 'Authorization: Bearer bench-token' \
    -F 'metadata={"name":"big.bin","parents":["root"]};type=application/json; charset=UTF-8' \
    -F "file=@$work/big.bin;type=application/octet-stream" "$post_url"
}

# theirs FUNCTION: its wall time over $runs runs, best kept, each upload's
# digest checked after its timed run.
theirs() {
  local times=() start
  for _ in $(seq "$runs"); do
    settle
    start=$(now)
    "$1"
    times+=("$(elapsed "$start")")
    check_last
  done
  spread "$1" "${times[@]}"
}

# ours DEST: the driver's seconds= over $runs runs, best kept; the largest
# RSS growth of all runs in $work/rss_DEST.
ours() {
  local dest=$1 times=() growth=0 line
  for _ in $(seq "$runs"); do
    settle
    line=$("$upload_driver" "$base" "$dest" "$work/big.bin")
    check_last
    times+=("$(echo "$line" | sed -n 's/^seconds=\([0-9.]*\).*/\1/p')")
    growth=$(awk -v a="$growth" -v b="$(echo "$line" | sed 's/.*rss_growth_mib=//')" \
      'BEGIN { print (b > a ? b : a) }')
  done
  echo "$growth" >"$work/rss_${dest%%:*}"
  spread "ours $dest" "${times[@]}"
}

ours_put=$(ours onedrive://root)
curl_put_s=$(theirs curl_put)
ours_post=$(ours gdrive://root)
curl_post_s=$(theirs curl_post)
rss=$(cat "$work/rss_onedrive" "$work/rss_gdrive" | sort -g | tail -n 1)
echo "OneDrive PUT: ours ${ours_put}s, curl -T ${curl_put_s}s"
echo "Drive multipart: ours ${ours_post}s, curl -F ${curl_post_s}s"
echo "largest RSS growth during an upload: ${rss} MiB (limit 16) $(meets "$rss" 16)"
echo "load: $(uptime | sed 's/.*load average: //')"
r=$(ratio "$(awk -v a="$ours_put" -v b="$ours_post" 'BEGIN { print a + b }')" \
  "$(awk -v a="$curl_put_s" -v b="$curl_post_s" 'BEGIN { print a + b }')")
echo "goal <= 1.1: $(meets "$r" 1.1)"
echo "ratio=$r"
