#!/usr/bin/env bash
# Thumbnail benchmark: a 4000x3000 photo-like JPEG turned into its 320-pixel
# thumbnail through the "olvane-thumb" responder (a cache miss every run)
# against `vipsthumbnail -s 320` on the same file in the same run. Ours is
# timed inside the process; vipsthumbnail's time includes its start-up, which
# is printed too (its run on a 16x16 JPEG). BENCH_RUNS sets the runs (best
# kept). Prints the figures and, last, ratio= (our time / vipsthumbnail's).
: "${BENCH_DROP_CACHES:=0}"
: "${BENCH_RUNS:=7}"
source "$(dirname "$0")/bench_lib.sh" vips vipsheader vipsthumbnail

# Smooth noise: detail at several scales, like a photo.
vips gaussnoise "$work/noise.v" 4000 3000 --sigma 60
vips bandjoin "$work/noise.v $work/noise.v $work/noise.v" "$work/rgb.v"
vips gaussblur "$work/rgb.v" "$work/blur.v" 2
vips cast "$work/blur.v" "$work/photo.v" uchar
vips jpegsave "$work/photo.v" "$work/photo.jpg" --Q 90
vips thumbnail "$work/photo.jpg" "$work/tiny.jpg" 16
echo "data: $(vipsheader "$work/photo.jpg") ($(stat -c %s "$work/photo.jpg") bytes)"


"$driver" "$work" thumb photo.jpg "$runs" >"$work/ours.txt"
cat "$work/ours.txt"
ours=$(sed -n 's/^seconds=\([0-9.]*\).*/\1/p' "$work/ours.txt")
theirs=$(best_of '' vipsthumbnail -s 320 -o "$work/out-%s.jpg" "$work/photo.jpg")
startup=$(best_of '' vipsthumbnail -s 320 -o "$work/out-%s.jpg" "$work/tiny.jpg")
echo "result: vipsthumbnail made $(vipsheader "$work/out-photo.jpg")"
thumb_ratio=$(ratio "$ours" "$theirs")
echo "best of $runs: ours=${ours}s vipsthumbnail=${theirs}s (its start-up alone: ${startup}s)"
echo "goal: ratio <= 1.0: $(meets "$thumb_ratio" 1.0)"
echo "ratio=$thumb_ratio"
