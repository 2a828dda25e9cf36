#!/usr/bin/env bash
# Runs a shell test binary on a private X server with a window manager, so the
# window is mapped, maximized and resized the way a desktop does it.
#   run_under_xvfb.sh TEST-BINARY [ARGS...]
# The tests start once the window manager answers, never without it; when it
# is gone by the end, its own output says why, beside the tests' failures.
set -euo pipefail
exec xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  log=$(mktemp)
  trap "rm -f \"$log\"" EXIT
  openbox --sm-disable >"$log" 2>&1 &
  wm=$!
  managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
  for _ in $(seq 300); do
    managed && break
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.1
  done
  if ! managed; then
    echo "run_under_xvfb: no window manager on $DISPLAY; openbox said: $(cat "$log")" >&2
    exit 1
  fi
  status=0
  "$@" || status=$?
  if ! kill -0 "$wm" 2>/dev/null || ! managed; then
    echo "run_under_xvfb: the window manager was gone by the end; openbox said: $(cat "$log")" >&2
  fi
  kill "$wm" 2>/dev/null || true
  exit $status
' run_under_xvfb "$@"
