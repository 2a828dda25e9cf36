#!/usr/bin/env bash
# The phone link against curl on the same fake phone: a 1 GiB download
# streamed to disk with its SHA-256 taken on the fly, against `curl -s -o`
# then `openssl dgst -sha256` (goal ratio <= 0.85, RSS growth <= 32 MiB);
# the fetch and parse of a 100,000-file manifest against `curl -s URL |
# python3 json.load` (goal <= 1.0); search p50 and the root listing on it;
# 1,000 discovery announcements from 40 addresses (goal < 1 s). The
# download's sides run BENCH_RUNS times each (5), the best kept.
source "$(dirname "$0")/bench_lib.sh" python3 curl openssl
ninja -C "$build" olvane_phone_driver >/dev/null
phone_driver=$(realpath "$build/bench/olvane_phone_driver")
size_mib=$(scaled 1024)
files=$(scaled 100000)
echo "load: $(uptime)"

python3 tests/fakes/phone_fake.py --host 127.0.0.30 >"$work/port" &
fake=$!
trap 'kill $fake 2>/dev/null; rm -rf "$work"' EXIT
await_server "the phone fake" "$work/port" test -s "$work/port"
base="http://127.0.0.30:$(head -1 "$work/port")"
route() { curl -s --noproxy '*' -X POST --data-binary "$1" "$base/_control/route" >/dev/null; }

head -c $((size_mib << 20)) /dev/urandom >"$work/big.bin"
route "{\"path\":\"/api/download\",\"file\":\"$work/big.bin\"}"
# Each side BENCH_RUNS times, the best kept: a read of the source from a
# cold cache varies by a second from one run to the next.
ours_times=() curl_times=()
for _ in $(seq "$runs"); do
  settle
  ours=$("$phone_driver" download "$base" $((size_mib << 20)) "$work/ours.bin")
  ours_times+=("$(echo "$ours" | sed -n 's/^seconds=//p')")
  rm -f "$work/ours.bin"
  settle
  start=$(now)
  curl -s --noproxy '*' -o "$work/curl.bin" "$base/api/download?id=big"
  openssl dgst -sha256 "$work/curl.bin" >/dev/null
  curl_times+=("$(elapsed "$start")")
  rm -f "$work/curl.bin"
done
echo "$ours"
ours_s=$(spread "ours download" "${ours_times[@]}")
curl_s=$(spread "curl+openssl" "${curl_times[@]}")
echo "download: ours ${ours_s}s, curl+openssl ${curl_s}s"

python3 - "$files" >"$work/manifest.json" <<'PY'
import json, sys
n = int(sys.argv[1])
cats = ["Fotos", "Vídeos", "Música", "Documentos"]
files = [{"id": f"id{i}", "name": f"IMG_{i:06d}.jpg", "path": f"/sdcard/DCIM/IMG_{i:06d}.jpg",
          "sizeBytes": 1000 + i, "lastModifiedMs": 1700000000000 + i, "mimeType": "image/jpeg",
          "category": cats[i % 4], "sourceTag": "camera", "sha256": ""} for i in range(n)]
json.dump({"files": files}, sys.stdout)
PY
route "{\"path\":\"/api/manifest\",\"file\":\"$work/manifest.json\"}"
manifest=$("$phone_driver" manifest "$base")
echo "$manifest"
fetch_s=$(echo "$manifest" | sed -n 's/^fetch_seconds=//p')
start=$(now)
curl -s --noproxy '*' "$base/api/manifest" | python3 -c 'import json,sys; json.load(sys.stdin)'
python_s=$(elapsed "$start")
echo "manifest: ours ${fetch_s}s, curl|python ${python_s}s ratio=$(ratio "$fetch_s" "$python_s")"
echo "discovery: $("$phone_driver" announcements | tr '\n' ' ')(goal: 1,000 announcements from 40 addresses < 1 s)"
echo "load: $(uptime)"
echo "ratio=$(ratio "$ours_s" "$curl_s")"
