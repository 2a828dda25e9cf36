#!/usr/bin/env bash
# Builds each fuzz target with clang's libFuzzer (plus AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it for FUZZ_SECONDS (default 20) from
# its seed corpus. Without clang it says so and does nothing.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${FUZZ_SECONDS:-20}
out=${FUZZ_BUILD:-build-fuzz}
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is not installed; skipped"
  exit 0
fi
mkdir -p "$out"
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -Isrc)

# target name, then the sources it needs besides its own file.
build_and_run() {
  local name=$1
  shift
  clang++ "${flags[@]}" "tests/fuzz/$name.cpp" "$@" -licuuc -o "$out/$name"
  local corpus="$out/$name-corpus"
  mkdir -p "$corpus"
  cp -n tests/fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true
  echo "fuzz: $name for ${seconds}s"
  "$out/$name" -max_total_time="$seconds" -max_len=40000 -print_final_stats=1 "$corpus"
}

build_and_run mcp_http_head_fuzz src/mcp/mcp_http.cpp src/platform/utf8.cpp \
  src/platform/text_case.cpp src/json/writer.cpp src/json/float_format.cpp
build_and_run share_head_fuzz src/pc_share/share_request.cpp src/pc_share/share_range.cpp \
  src/platform/utf8.cpp src/platform/text_case.cpp
build_and_run share_path_policy_fuzz src/pc_share/path_policy.cpp src/fs/system_info.cpp \
  src/platform/checked_open_posix.cpp src/platform/utf8.cpp src/platform/text_case.cpp \
  src/platform/path_map.cpp src/platform/windows_path.cpp src/platform/known_folders_xdg.cpp \
  src/platform/private_file_posix.cpp src/platform/file_copy.cpp src/platform/volumes_linux.cpp \
  src/platform/elevation.cpp src/platform/directory_reader_getdents.cpp src/platform/file_stat.cpp \
  src/platform/random.cpp src/json/writer.cpp src/json/float_format.cpp -ltbb
build_and_run clipboard_files_fuzz src/shellint/clipboard.cpp src/platform/file_uri.cpp \
  src/platform/path_map.cpp src/platform/windows_path.cpp src/platform/utf8.cpp \
  src/platform/text_case.cpp src/json/writer.cpp src/json/float_format.cpp -lboost_url
build_and_run oauth_callback_fuzz src/cloud/cloud_oauth_callback.cpp src/net/url_encoding.cpp \
  src/net/curl_library.cpp src/platform/shared_library_dl.cpp src/platform/utf8.cpp -lcurl
build_and_run vault_reader_fuzz src/cloud/cloud_vault.cpp src/json/writer.cpp \
  src/json/float_format.cpp src/platform/utf8.cpp
build_and_run cloud_listing_fuzz src/cloud/cloud_listing_items.cpp src/cloud/cloud_item_fields.cpp \
  src/cloud/cloud_json.cpp src/fs/file_entry.cpp src/platform/utf8.cpp src/platform/text_case.cpp \
  src/platform/windows_path.cpp src/platform/path_map.cpp src/platform/error_text.cpp \
  src/platform/file_stat.cpp src/json/writer.cpp src/json/float_format.cpp
build_and_run phone_manifest_fuzz src/mirtal/manifest_reader.cpp
build_and_run phone_announcement_fuzz src/mirtal/announcement.cpp src/mirtal/local_host.cpp \
  src/platform/text_case.cpp src/platform/utf8.cpp
build_and_run cloud_address_fuzz src/cloud/thumbnail_hosts.cpp src/preview/query_param.cpp \
  src/platform/utf8.cpp src/platform/text_case.cpp
