#!/usr/bin/env bash
# A program whose libcurl cannot be loaded cannot build its HTTP clients: it
# must end its start-up with that message and exit status 1, not abort.
#   start_without_curl.sh PROGRAM EXPECTED-MESSAGE
set -uo pipefail
program=$1
expected=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# The loader finds this unloadable stand-in before the real library.
echo "not a library" >"$dir/libcurl.so.4"
mkdir -m 700 "$dir/run"
output=$(env -u DISPLAY -u WAYLAND_DISPLAY LD_LIBRARY_PATH="$dir" XDG_RUNTIME_DIR="$dir/run" \
  XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" HOME="$dir" timeout 60 "$program" 2>&1)
status=$?
echo "$output"
echo "exit status: $status"
[ "$status" -eq 1 ] && grep -qF "$expected" <<<"$output"
