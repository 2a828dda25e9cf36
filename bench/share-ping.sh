#!/usr/bin/env bash
# PC share throughput: GET /pc-api/ping over TLS, one handshake per request
# (every reply closes the connection), measured by wrk -t2 -c32 -d10s against
# our server and against nginx-light answering "return 200" with a P-256
# certificate and keepalive_timeout 0; servers and wrk pinned to the same two
# cores. Prints the certificate generation time and the server's RSS with 128
# stalled connections, then ratio = nginx req/s / ours (goal <= 1.25).
source "$(dirname "$0")/share_bench_lib.sh" wrk

start_share_host
cert_ms=$(ask "certtime 50")
read -r state ours_port token _ <<<"$(ask "start 127.0.0.1 usb")"
[ "$state" = started ] || { echo "share-ping: could not start: $ours_port" >&2; exit 1; }

nginx_port=$(free_port)
start_nginx "$nginx_port" "return 200 '{\"status\":\"ok\"}';"

ours_url="https://127.0.0.1:$ours_port/pc-api/ping"
nginx_url="https://127.0.0.1:$nginx_port/pc-api/ping"
wrk -t2 -c32 -d1s -H "x-olvane-token: $token" "$ours_url" >/dev/null
wrk -t2 -c32 -d1s "$nginx_url" >/dev/null
wrk_run ours "$ours_url" -H "x-olvane-token: $token"
wrk_run nginx "$nginx_url"
ours=$(wrk_rps ours)
nginx=$(wrk_rps nginx)

# Memory with 128 connections that never finish their handshake.
rss() { awk '/VmRSS/ { print $2 }' "/proc/$host_pid/status"; }
rss_idle=$(rss)
python3 - "$ours_port" "$work/stalled" <<'PY' &
import os, socket, sys, time
held = [socket.create_connection(("127.0.0.1", int(sys.argv[1]))) for _ in range(128)]
open(sys.argv[2], "w").close()
time.sleep(5)
PY
pids+=($!)
await_server "the 128 stalled connections" /dev/null test -e "$work/stalled"
sleep 0.5
rss_stalled=$(rss)

echo "load: $(uptime | sed 's/.*load average: //')"
echo "cert_generation_ms=$cert_ms"
echo "rss_kib_idle=$rss_idle rss_kib_128_stalled=$rss_stalled"
echo "ours_req_per_s=$ours"
echo "nginx_req_per_s=$nginx"
awk -v n="$nginx" -v o="$ours" 'BEGIN { printf "ratio=%.3f\n", n / o }'
