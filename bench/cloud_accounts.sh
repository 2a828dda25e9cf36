#!/usr/bin/env bash
# cloud_get_accounts while the fake holds a Drive listing for 5 s and a
# OneDrive token renewal is in flight (also held 5 s): the command's p50, p99
# and maximum through the bridge. Goal: p99 <= 1 ms. Last line ratio=
# (p99 / 1 ms).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/tools_lib.sh
need_tools python3 curl uptime
build=${BUILD:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DOLVANE_CORE_ONLY=ON >/dev/null
ninja -C "$build" olvane_cloud_accounts_timing >/dev/null
work=$(mktemp -d)
python3 tests/fakes/cloud_fake.py >"$work/port" &
fake=$!
trap 'kill $fake 2>/dev/null; rm -rf "$work"' EXIT
await_server "the cloud fake" "$work/port" test -s "$work/port"
base="http://127.0.0.1:$(head -1 "$work/port")/s/accounts"
hold() {
  curl -sf --noproxy '*' -d "{\"method\":\"$1\",\"path\":\"$2\",\"delay_ms\":5000,\"times\":-1,\"body\":$3}" \
    "$base/_control/script" >/dev/null
}
hold GET /drive/v3/files '{"files":[]}'
hold POST /common/oauth2/v2.0/token '{"access_token":"renewed","expires_in":3600}'
echo "load: $(uptime | sed 's/.*load average: //')"
figures=$("$build/bench/olvane_cloud_accounts_timing" "$base" 4)
echo "cloud_get_accounts during a held listing and renewal: $figures"
p99=$(echo "$figures" | sed 's/.*p99_ms=\([0-9.]*\).*/\1/')
echo "goal: p99 <= 1 ms: $(awk -v p="$p99" 'BEGIN { print (p <= 1 ? "met" : "MISSED") }')"
echo "ratio=$(awk -v p="$p99" 'BEGIN { printf "%.3f", p / 1 }')"
