#!/usr/bin/env bash
# Runs one page benchmark, bench/ui-NAME.mjs (NAME: listing, shell, search or
# panels), in Chromium against the loopback bridge: bench/ui.sh listing.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/tools_lib.sh
name=${1:-}
case $name in
  listing) need_tools node chromium find sort ;;
  search) need_tools node chromium python3 ;;
  shell | panels) need_tools node chromium ;;
  *) echo "usage: bench/ui.sh listing|shell|search|panels" >&2; exit 2 ;;
esac
build=${BUILD:-build}
ninja -C "$build" olvane-devbridge >/dev/null
OLVANE_DEVBRIDGE="$build/src/devbridge/olvane-devbridge" exec node "bench/ui-$name.mjs"
