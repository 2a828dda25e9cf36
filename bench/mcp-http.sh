#!/usr/bin/env bash
# MCP endpoint throughput: POST ping, one connection per request, measured by
# wrk (-t2 -c16 -d5s) against our endpoint and against the MCP SDK's own
# stateless Streamable HTTP server, each pinned to the same two cores.
# Prints our /health and SDK-connect medians, then
# ratio = SDK req/s / ours (goal <= 0.5).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/tools_lib.sh
need_tools node wrk openssl taskset python3 uptime
build=${BUILD:-build}
ninja -C "$build" olvane-mcp-host >/dev/null
host_program=$(realpath "$build/tests/mcp/olvane-mcp-host")
cores=${BENCH_CORES:-0,1}
work=$(mktemp -d /var/tmp/olvane-mcp-bench-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# Ours: settings in a private data folder, enabled on a free port.
ours_port=$(free_port)
token=$(openssl rand -hex 32)
mkdir -p "$work/data/Olvane"
printf '{"enabled":true,"port":%s,"allow_write":false,"allow_cloud_mobile":false,"token":"%s"}' \
  "$ours_port" "$token" >"$work/data/Olvane/mcp_settings.json"
mkfifo "$work/host-in"
HOME=$work XDG_DATA_HOME=$work/data taskset -c "$cores" "$host_program" <"$work/host-in" >"$work/host-out" &
pids+=($!)
exec 3>"$work/host-in"
await_server "the MCP host" "$work/host-out" grep -q . "$work/host-out"
grep -q '^ready ' "$work/host-out" || { cat "$work/host-out"; exit 1; }

sdk_port=$(free_port)
(cd tests/mcp && exec taskset -c "$cores" node sdk_server.mjs "$sdk_port") >"$work/sdk-out" &
pids+=($!)
await_server "the MCP SDK server" "$work/sdk-out" grep -q ready "$work/sdk-out"

# Requests per second; any answer but 200 fails the run.
rps() {
  local out
  out=$(MCP_TOKEN=$token wrk -t2 -c16 -d5s -s bench/mcp-post.lua "http://127.0.0.1:$1/mcp")
  if grep -q 'Non-2xx' <<<"$out"; then
    echo "mcp-http: refusals from port $1: $out" >&2
    exit 1
  fi
  awk '/Requests\/sec/ { print $2 }' <<<"$out"
}
# A short warm-up of each side, then the measured runs.
MCP_TOKEN=$token wrk -t2 -c16 -d1s -s bench/mcp-post.lua "http://127.0.0.1:$ours_port/mcp" >/dev/null
MCP_TOKEN=$token wrk -t2 -c16 -d1s -s bench/mcp-post.lua "http://127.0.0.1:$sdk_port/mcp" >/dev/null
ours=$(rps "$ours_port")
sdk=$(rps "$sdk_port")
echo "load: $(uptime | sed 's/.*load average: //')"
MCP_URL="http://127.0.0.1:$ours_port/mcp" MCP_TOKEN=$token node bench/mcp-latency.mjs
echo "ours_req_per_s=$ours"
echo "sdk_req_per_s=$sdk"
awk -v s="$sdk" -v o="$ours" 'BEGIN { printf "ratio=%.3f\n", s / o }'
