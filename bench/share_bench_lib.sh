# Shared by the PC share benchmarks: the share host and nginx-light with a
# P-256 certificate, both pinned to the benchmark's cores, and wrk's figures.
# Source it with the benchmark's other outside tools as arguments; it sets
# $work, $cores, $duration and $host_pid, and defines ask, start_nginx and
# wrk_run. Everything started is stopped on exit.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source bench/tools_lib.sh
need_tools nginx openssl curl taskset python3 uptime "$@"
build=${BUILD:-build}
ninja -C "$build" olvane-share-host >/dev/null
host_program=$(realpath "$build/tests/pc_share/olvane-share-host")
cores=${BENCH_CORES:-0,1}
duration=${BENCH_DURATION:-10s}
# SHARE_BENCH_ROOT: where the work folder goes (/var/tmp by default; the
# share refuses everything under /var, so served files need another place).
work=$(mktemp -d "${SHARE_BENCH_ROOT:-/var/tmp}/olvane-share-bench-XXXXXX")
chmod 755 "$work"  # nginx's workers read what it serves from here
pids=()
cleanup() {
  exec 3>&- 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# The share host, with the environment given as arguments (NAME=value ...).
start_share_host() {
  mkfifo "$work/host-in"
  env HOME="$work" XDG_DATA_HOME="$work/data" "$@" \
    taskset -c "$cores" "$host_program" <"$work/host-in" >"$work/host-out" &
  host_pid=$!
  pids+=("$host_pid")
  exec 3>"$work/host-in"
}

# ask LINE: the host's one-line answer.
ask() {
  local before
  before=$(wc -l <"$work/host-out")
  echo "$1" >&3
  await_server "the share host (asked: $1)" "$work/host-out" answered "$before"
  tail -n 1 "$work/host-out"
}
answered() { [ "$(wc -l <"$work/host-out")" -gt "$1" ]; }

# start_nginx PORT LOCATION_BODY: nginx-light on 127.0.0.1:PORT over TLS 1.2
# and 1.3 with a new P-256 certificate, no keep-alive, "location /" holding
# LOCATION_BODY; returns once it answers.
start_nginx() {
  local port=$1 location=$2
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
    listen 127.0.0.1:$port ssl;
    ssl_certificate $work/cert.pem;
    ssl_certificate_key $work/key.pem;
    ssl_protocols TLSv1.2 TLSv1.3;
    location / { $location }
  }
}
CONF
  taskset -c "$cores" nginx -c "$work/nginx.conf" -p "$work/nginx" 2>>"$work/nginx/error.log" &
  pids+=($!)
  await_server nginx "$work/nginx/error.log" curl -sk "https://127.0.0.1:$port/"
}

# wrk_run NAME URL [wrk options...]: wrk -t2 -c32 on the cores, its output
# kept in $work/NAME.wrk; an answer but 200 or a socket error is reported.
wrk_run() {
  local name=$1 url=$2
  shift 2
  taskset -c "$cores" wrk -t2 -c32 -d"$duration" "$@" "$url" >"$work/$name.wrk"
  if grep -q 'Non-2xx\|Socket errors' "$work/$name.wrk"; then
    echo "$name: errors from $url: $(cat "$work/$name.wrk")" >&2
  fi
}

# Figures of a wrk_run: requests per second, and the 99th percentile latency
# in milliseconds (from --latency).
wrk_rps() { awk '/Requests\/sec/ { print $2 }' "$work/$1.wrk"; }
wrk_p99_ms() {
  awk '$1 == "99%" { v = $2; u = v; sub(/[a-z]+$/, "", v); sub(/^[0-9.]+/, "", u);
                     print (u == "us" ? v / 1000 : u == "s" ? v * 1000 : v) }' "$work/$1.wrk"
}
