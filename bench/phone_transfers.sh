#!/usr/bin/env bash
# The phone transfers against curl on the same fake phone (which hashes and
# discards what it receives): mirtal_upload_to_phone of a 1 GiB file against
# `curl -s --data-binary @f -H 'Content-Type:'` to the same route (goal
# ratio <= 1.0, RSS growth <= 32 MiB; curl reads the file whole), and the
# RSS growth of a 1 GiB mirtal_download_to_local (goal <= 32 MiB). The file
# is 1 MiB short of 1 GiB: curl refuses to read 1 GiB or more into memory.
source "$(dirname "$0")/bench_lib.sh" python3 curl sha256sum
ninja -C "$build" olvane_phone_transfers_driver >/dev/null
transfers=$(realpath "$build/bench/olvane_phone_transfers_driver")
size_mib=$(scaled 1023)
echo "load: $(uptime)"

python3 tests/fakes/phone_fake.py --host 127.0.0.31 >"$work/port" &
fake=$!
trap 'kill $fake 2>/dev/null; rm -rf "$work"' EXIT
await_server "the phone fake" "$work/port" test -s "$work/port"
base="http://127.0.0.31:$(head -1 "$work/port")"
route() { curl -s --noproxy '*' -X POST --data-binary "$1" "$base/_control/route" >/dev/null; }

head -c $((size_mib << 20)) /dev/urandom >"$work/big.bin"
sha=$(sha256sum "$work/big.bin" | cut -d' ' -f1)
manifest=$(printf '{"files":[{"id":"big","name":"big.bin","sizeBytes":%d}]}' $((size_mib << 20)))
route "$(python3 -c 'import json, sys; print(json.dumps({"path": "/api/manifest", "body": sys.argv[1]}))' "$manifest")"
route "{\"path\":\"/api/download\",\"file\":\"$work/big.bin\"}"

settle
upload=$("$transfers" "$base" "$work" upload big.bin)
echo "$upload" | sed 's/^/upload: /'
ours_s=$(echo "$upload" | sed -n 's/^seconds=//p')
settle
start=$(now)
curl -s --noproxy '*' --data-binary @"$work/big.bin" -H 'Content-Type:' \
  -H 'x-mirtal-pin: 1234' -H 'X-Mirtal-Client: Olvane' \
  "$base/api/restore?name=big%2Ebin" >/dev/null
curl_s=$(elapsed "$start")
received=$(curl -s --noproxy '*' "$base/_control/log" | python3 -c '
import json, sys
print(" ".join(e["body_sha256"] for e in json.load(sys.stdin) if e["path"] == "/api/restore"))')
[ "$received" = "$sha $sha" ] || { echo "the fake received other bytes: $received" >&2; exit 1; }

settle
store=$("$transfers" "$base" "$work" store big)
echo "$store" | sed 's/^/download: /'
[ "$(sha256sum "$work/in/big.bin" | cut -d' ' -f1)" = "$sha" ] || { echo "stored file differs" >&2; exit 1; }

upload_rss=$(echo "$upload" | sed -n 's/^rss_growth_kib=//p')
store_rss=$(echo "$store" | sed -n 's/^rss_growth_kib=//p')
echo "upload: ours ${ours_s}s, curl ${curl_s}s; rss growth ${upload_rss} KiB ($(meets "$upload_rss" 32768))"
echo "download: rss growth ${store_rss} KiB ($(meets "$store_rss" 32768))"
echo "load: $(uptime)"
ratio=$(ratio "$ours_s" "$curl_s")
echo "upload goal 1.0: $(meets "$ratio" 1.0)"
echo "ratio=$ratio"
