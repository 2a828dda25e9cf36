#!/usr/bin/env bash
# Runs a shell test binary on a private X server with a window manager, so the
# window is mapped, maximized and resized the way a desktop does it.
#   run_under_xvfb.sh TEST-BINARY [ARGS...]
set -euo pipefail
exec xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
  status=0
  "$@" || status=$?
  kill "$wm" 2>/dev/null || true
  exit $status
' run_under_xvfb "$@"
