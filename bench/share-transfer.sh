#!/usr/bin/env bash
# PC share transfers over TLS 1.3 against nginx-light in the same run, the
# servers and curl pinned to the same two cores:
# - a warm 1 GiB file fetched with `curl -o /dev/null` from /pc-api/stream and
#   from nginx's static files (goal: time ratio <= 1.2, and the share's RSS
#   grows by less than 4 MiB while it streams);
# - the same file sent with `curl -X POST -T f` to /pc-api/upload and with
#   `curl -T f` to nginx's dav_methods PUT (client_body_buffer_size 128k),
#   both stored on the file system of the source (goal <= 1.5: the share
#   also hashes). `-X POST -T f` sends what `--data-binary @f` would (one
#   POST with the file's Content-Length) but streams it: curl's
#   --data-binary reads the whole file into memory first, and refuses 1 GiB.
# "Expect: 100-continue" is turned off for every upload. Each side runs
# BENCH_RUNS times (3) and keeps its best; ratio = the larger of the
# download and the upload ratio.
SHARE_BENCH_ROOT=/tmp source "$(dirname "$0")/share_bench_lib.sh" curl
runs=${BENCH_RUNS:-3}
size_mib=${BENCH_SIZE_MIB:-1024}

mkdir -p "$work/files" "$work/up" "$work/put"
chmod 777 "$work/put" # nginx writes as its workers' user
file=$work/files/big.bin
head -c "${size_mib}M" /dev/urandom >"$file"
cat "$file" >/dev/null

start_share_host OLVANE_DRIVES="W:=$work"
ask 'config {"enabled":true,"write_enabled":true,"scope_mode":"user_and_drives","allowed_folders":[],"include_cloud":false}' >/dev/null
read -r state ours_port token _ <<<"$(ask "start 127.0.0.1 usb")"
[ "$state" = started ] || { echo "share-transfer: could not start: $ours_port" >&2; exit 1; }
nginx_port=$(free_port)
start_nginx "$nginx_port" \
  "root $work; dav_methods PUT; client_body_buffer_size 128k; client_max_body_size 0;"

# timed EXPECTED_STATUS CURL_ARGS...: seconds of one pinned curl run.
timed() {
  local expected=$1 out
  shift
  out=$(taskset -c "$cores" curl -sk --noproxy '*' --tlsv1.3 -H "Expect:" \
    -w '%{http_code} %{time_total}' "$@")
  [ "${out%% *}" = "$expected" ] || { echo "share-transfer: got ${out%% *} from $*" >&2; exit 1; }
  echo "${out##* }"
}
best() { printf '%s\n' "$@" | sort -g | head -n 1; }
rss_kib() { awk "/$1/ { print \$2 }" "/proc/$host_pid/status"; }

stream_url="https://127.0.0.1:$ours_port/pc-api/stream?path=W%3A%5Cfiles%5Cbig.bin"
upload_url="https://127.0.0.1:$ours_port/pc-api/upload?dir=W%3A%5Cup&name=big.bin"
timed 200 -o /dev/null -H "x-olvane-token: $token" "$stream_url" >/dev/null
rss_before=$(rss_kib VmRSS)
echo 5 >"/proc/$host_pid/clear_refs" # the peak RSS counts from here
ours_get=() nginx_get=() ours_put=() nginx_put=()
for _ in $(seq "$runs"); do
  ours_get+=("$(timed 200 -o /dev/null -H "x-olvane-token: $token" "$stream_url")")
  nginx_get+=("$(timed 200 -o /dev/null "https://127.0.0.1:$nginx_port/files/big.bin")")
done
rss_peak=$(rss_kib VmHWM)
for _ in $(seq "$runs"); do
  ours_put+=("$(timed 200 -o /dev/null -H "x-olvane-token: $token" -X POST -T "$file" "$upload_url")")
  rm -f "$work/up/"*
  nginx_put+=("$(timed 201 -o /dev/null -T "$file" "https://127.0.0.1:$nginx_port/put/big.bin")")
  rm -f "$work/put/"*
done

og=$(best "${ours_get[@]}") ng=$(best "${nginx_get[@]}")
op=$(best "${ours_put[@]}") np=$(best "${nginx_put[@]}")
get_ratio=$(awk -v a="$og" -v b="$ng" 'BEGIN { printf "%.3f", a / b }')
put_ratio=$(awk -v a="$op" -v b="$np" 'BEGIN { printf "%.3f", a / b }')
echo "load: $(uptime | sed 's/.*load average: //')"
echo "file_mib=$size_mib runs=$runs cores=$cores"
echo "download_s: ours=$og nginx=$ng (runs: ${ours_get[*]} / ${nginx_get[*]}) ratio=$get_ratio goal<=1.2"
echo "rss_kib: before=$rss_before peak_while_streaming=$rss_peak growth=$((rss_peak - rss_before)) goal<4096"
echo "upload_s: ours=$op nginx=$np (runs: ${ours_put[*]} / ${nginx_put[*]}) ratio=$put_ratio goal<=1.5"
awk -v a="$get_ratio" -v b="$put_ratio" 'BEGIN { printf "ratio=%.3f\n", (a > b ? a : b) }'
