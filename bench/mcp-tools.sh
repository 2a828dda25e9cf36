#!/usr/bin/env bash
# MCP tool calls: one node process with the SDK client times 1,000
# sequential olvane_get_app_context calls to us and 1,000 calls of a tool
# answering a small fixed object on the MCP SDK's own stateless server, both
# servers pinned to the same two cores; then olvane_list_dir on a 1,000-entry
# folder and the delay a running olvane_find_duplicates adds to ping on
# another connection, through the SDK client and as bare HTTP requests.
# ratio = our p50 / the SDK server's p50 (goal <= 1.0, with our p50 under
# 2 ms).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/tools_lib.sh
need_tools node openssl taskset python3 uptime
build=${BUILD:-build}
ninja -C "$build" olvane-mcp-host >/dev/null
host_program=$(realpath "$build/tests/mcp/olvane-mcp-host")
cores=${BENCH_CORES:-0,1}
work=$(mktemp -d /var/tmp/olvane-mcp-tools-bench-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# A folder of 1,000 files, and a tree of 40,000 small files in 400 folders,
# every file twice, for the duplicate finder.
python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]
os.makedirs(f"{work}/list")
for i in range(1000):
    open(f"{work}/list/file{i:04}.txt", "w").close()
for d in range(400):
    folder = f"{work}/dups/d{d:03}"
    os.makedirs(folder)
    for f in range(100):
        with open(f"{folder}/f{f:03}.bin", "wb") as out:
            out.write(((d % 200) * 100 + f).to_bytes(4, "little") * 512)
PY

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

win() { printf 'C:%s' "${1//\//\\}"; }
echo "load: $(uptime | sed 's/.*load average: //')"
OURS_URL="http://127.0.0.1:$ours_port/mcp" SDK_URL="http://127.0.0.1:$sdk_port/mcp" MCP_TOKEN=$token \
  LIST_DIR="$(win "$work/list")" DUP_ROOT="$(win "$work/dups")" node bench/mcp-tools.mjs
