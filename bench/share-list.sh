#!/usr/bin/env bash
# PC share listing: GET /pc-api/list of a 200-entry folder over TLS 1.3 with
# one handshake per request ("Connection: close"), measured by wrk -t2 -c32
# -d10s against our server and against nginx-light's autoindex_format json of
# the same folder (keepalive_timeout 0, P-256 certificate); servers and wrk
# pinned to the same two cores. Prints both rates and p99 latencies, then
# ratio = nginx req/s / ours (goal <= 1.4; our p99 under 60 ms).
SHARE_BENCH_ROOT=/tmp source "$(dirname "$0")/share_bench_lib.sh" wrk

mkdir -p "$work/tree/share"
for i in $(seq -w 1 160); do printf 'file %s\n' "$i" >"$work/tree/share/document-$i.txt"; done
for i in $(seq -w 1 40); do mkdir "$work/tree/share/folder-$i"; done

start_share_host OLVANE_DRIVES="T:=$work/tree"
read -r state ours_port token _ <<<"$(ask "start 127.0.0.1 usb")"
[ "$state" = started ] || { echo "share-list: could not start: $ours_port" >&2; exit 1; }
[ "$(ask 'config {"enabled":true,"write_enabled":false,"scope_mode":"user_and_drives","allowed_folders":[],"include_cloud":false}')" = ok ]

nginx_port=$(free_port)
start_nginx "$nginx_port" "root $work/tree; autoindex on; autoindex_format json;"

ours_url="https://127.0.0.1:$ours_port/pc-api/list?path=T%3A%5Cshare"
nginx_url="https://127.0.0.1:$nginx_port/share/"
entries=$(curl -sk -H "x-olvane-token: $token" "$ours_url" |
  python3 -c 'import json,sys; print(len(json.load(sys.stdin)["entries"]))')
[ "$entries" = 200 ] || { echo "share-list: listed $entries entries, not 200" >&2; exit 1; }

tls=(-H "Connection: close")
wrk -t2 -c32 -d1s "${tls[@]}" -H "x-olvane-token: $token" "$ours_url" >/dev/null
wrk -t2 -c32 -d1s "${tls[@]}" "$nginx_url" >/dev/null
wrk_run ours "$ours_url" --latency "${tls[@]}" -H "x-olvane-token: $token"
wrk_run nginx "$nginx_url" --latency "${tls[@]}"
ours=$(wrk_rps ours)
nginx=$(wrk_rps nginx)

echo "load: $(uptime | sed 's/.*load average: //')"
# s_client names the protocol on its "New, TLSv1.3, Cipher is ..." line; the
# session block that also names it may not arrive before the input ends.
echo "tls: $(echo | openssl s_client -connect "127.0.0.1:$ours_port" 2>/dev/null | awk -F', ' '/^New, / { print $2; exit }')"
echo "ours_req_per_s=$ours ours_p99_ms=$(wrk_p99_ms ours)"
echo "nginx_req_per_s=$nginx nginx_p99_ms=$(wrk_p99_ms nginx)"
awk -v n="$nginx" -v o="$ours" 'BEGIN { printf "ratio=%.3f\n", n / o }'
