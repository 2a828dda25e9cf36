#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz/CMakeLists.txt: clang's libFuzzer with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs each for
# FUZZ_SECONDS (default 20) from its seed corpus, as many at once as there are
# cores. A target that cannot be built or that finds a crash fails the run.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${FUZZ_SECONDS:-20}
out=${FUZZ_BUILD:-build-fuzz}
jobs=${FUZZ_JOBS:-$(nproc)}
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is not installed (scripts/setup installs it)" >&2
  exit 1
fi

cmake -S tests/fuzz -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=None >/dev/null
cmake --build "$out" -j "$jobs"

# One target: its corpus seeded from the repository's, its log kept.
run_target() {
  local name=$1
  local corpus="$out/$name-corpus"
  mkdir -p "$corpus"
  cp -n tests/fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true
  if "$out/$name" -max_total_time="$seconds" -max_len=40000 -print_final_stats=1 "$corpus" \
    >"$out/$name.log" 2>&1; then
    echo "fuzz: $name ran ${seconds}s clean"
  else
    cat "$out/$name.log"
    echo "fuzz: $name FAILED" >&2
    return 1
  fi
}
export -f run_target
export out seconds

read -r -a targets <<<"$(tr ';' ' ' <"$out/targets.txt")"
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target {}'
