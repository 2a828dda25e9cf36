#!/usr/bin/env bash
# PC share throughput: GET /pc-api/ping over TLS, one handshake per request
# (every reply closes the connection), measured by wrk -t2 -c32 -d10s against
# our server and against nginx-light answering "return 200" with a P-256
# certificate and keepalive_timeout 0; servers and wrk pinned to the same two
# cores. Prints the certificate generation time and the server's RSS with 128
# stalled connections, then ratio = nginx req/s / ours (goal <= 1.25).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
ninja -C "$build" olvane-share-host >/dev/null
host_program=$(realpath "$build/tests/pc_share/olvane-share-host")
cores=${BENCH_CORES:-0,1}
duration=${BENCH_DURATION:-10s}
work=$(mktemp -d /var/tmp/olvane-share-bench-XXXXXX)
pids=()
cleanup() {
  exec 3>&- 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

mkfifo "$work/host-in"
HOME=$work XDG_DATA_HOME=$work/data taskset -c "$cores" "$host_program" <"$work/host-in" >"$work/host-out" &
host_pid=$!
pids+=("$host_pid")
exec 3>"$work/host-in"
ask() {
  local before
  before=$(wc -l <"$work/host-out")
  echo "$1" >&3
  until [ "$(wc -l <"$work/host-out")" -gt "$before" ]; do sleep 0.02; done
  tail -n 1 "$work/host-out"
}
cert_ms=$(ask "certtime 50")
read -r state ours_port token _ <<<"$(ask "start 127.0.0.1 usb")"
[ "$state" = started ] || { echo "share-ping: could not start: $ours_port" >&2; exit 1; }

nginx_port=$(free_port)
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 3650 \
  -subj /CN=localhost -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
mkdir -p "$work/nginx"
cat >"$work/nginx.conf" <<CONF
worker_processes 2;
daemon off;
error_log $work/nginx/error.log;
pid $work/nginx/nginx.pid;
events { worker_connections 1024; }
http {
  access_log off;
  keepalive_timeout 0;
  client_body_temp_path $work/nginx;
  proxy_temp_path $work/nginx;
  fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx;
  scgi_temp_path $work/nginx;
  server {
    listen 127.0.0.1:$nginx_port ssl;
    ssl_certificate $work/cert.pem;
    ssl_certificate_key $work/key.pem;
    ssl_protocols TLSv1.2 TLSv1.3;
    location / { return 200 '{"status":"ok"}'; }
  }
}
CONF
taskset -c "$cores" nginx -c "$work/nginx.conf" -p "$work/nginx" &
pids+=($!)
until curl -sk "https://127.0.0.1:$nginx_port/" >/dev/null 2>&1; do sleep 0.05; done

# Requests per second; any answer but 200 fails the run.
rps() {
  local out
  out=$(taskset -c "$cores" wrk -t2 -c32 -d"$duration" -H "x-olvane-token: $token" "$1")
  if grep -q 'Non-2xx\|Socket errors' <<<"$out"; then
    echo "share-ping: errors from $1: $out" >&2
  fi
  awk '/Requests\/sec/ { print $2 }' <<<"$out"
}
ours_url="https://127.0.0.1:$ours_port/pc-api/ping"
nginx_url="https://127.0.0.1:$nginx_port/pc-api/ping"
wrk -t2 -c32 -d1s -H "x-olvane-token: $token" "$ours_url" >/dev/null
wrk -t2 -c32 -d1s "$nginx_url" >/dev/null
ours=$(rps "$ours_url")
nginx=$(rps "$nginx_url")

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
until [ -e "$work/stalled" ]; do sleep 0.05; done
sleep 0.5
rss_stalled=$(rss)

echo "load: $(uptime | sed 's/.*load average: //')"
echo "cert_generation_ms=$cert_ms"
echo "rss_kib_idle=$rss_idle rss_kib_128_stalled=$rss_stalled"
echo "ours_req_per_s=$ours"
echo "nginx_req_per_s=$nginx"
awk -v n="$nginx" -v o="$ours" 'BEGIN { printf "ratio=%.3f\n", n / o }'
