#!/usr/bin/env bash
# Phone thumbnail benchmark: a 4000x3000 photo-like JPEG on the fake phone
# turned into its 320-pixel thumbnail through the "olvane-mirtal" responder's
# "/thumb" (download, decode, fit, encode; a cache miss every run) against
# `curl -s -o` of the same file followed by `vipsthumbnail -s 320`, in the same
# run. BENCH_RUNS sets the runs (best kept). Prints the figures and, last,
# ratio= (our time / curl + vipsthumbnail's).
: "${BENCH_DROP_CACHES:=0}"
: "${BENCH_RUNS:=7}"
source "$(dirname "$0")/bench_lib.sh" vips vipsheader vipsthumbnail python3 curl
ninja -C "$build" olvane_phone_driver >/dev/null
phone_driver=$(realpath "$build/bench/olvane_phone_driver")

# Smooth noise: detail at several scales, like a photo.
vips gaussnoise "$work/noise.v" 4000 3000 --sigma 60
vips bandjoin "$work/noise.v $work/noise.v $work/noise.v" "$work/rgb.v"
vips gaussblur "$work/rgb.v" "$work/blur.v" 2
vips cast "$work/blur.v" "$work/photo.v" uchar
vips jpegsave "$work/photo.v" "$work/photo.jpg" --Q 90
size=$(stat -c %s "$work/photo.jpg")
echo "data: $(vipsheader "$work/photo.jpg") ($size bytes)"

python3 tests/fakes/phone_fake.py --host 127.0.0.31 >"$work/port" &
fake=$!
trap 'kill $fake 2>/dev/null; rm -rf "$work"' EXIT
await_server "the phone fake" "$work/port" test -s "$work/port"
base="http://127.0.0.31:$(head -1 "$work/port")"
curl -s --noproxy '*' -X POST --data-binary \
  "{\"path\":\"/api/download\",\"file\":\"$work/photo.jpg\"}" "$base/_control/route" >/dev/null

"$phone_driver" thumb "$base" "$size" "$runs" >"$work/ours.txt"
cat "$work/ours.txt"
ours=$(sed -n 's/^seconds=\([0-9.]*\).*/\1/p' "$work/ours.txt")
fetch_and_thumb() {
  curl -s --noproxy '*' -o "$work/fetched.jpg" "$base/api/download?id=photo"
  vipsthumbnail -s 320 -o "$work/out-%s.jpg" "$work/fetched.jpg"
}
theirs=$(best_of 'rm -f "$work/fetched.jpg"' fetch_and_thumb)
echo "result: vipsthumbnail made $(vipsheader "$work/out-fetched.jpg")"
thumb_ratio=$(ratio "$ours" "$theirs")
echo "best of $runs: ours=${ours}s curl+vipsthumbnail=${theirs}s"
echo "goal: ratio <= 1.0: $(meets "$thumb_ratio" 1.0)"
echo "load: $(uptime | sed 's/.*load average/load average/')"
echo "ratio=$thumb_ratio"
