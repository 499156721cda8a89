#!/bin/sh
# Builds and runs every test: a release build, then a build under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the fuzz targets (clang), each over its seeds and past failures
# and then fuzzing for SFX_FUZZ_SECONDS (default 20) seconds. A compiler warning fails every build.
set -eu
cd "$(dirname "$0")"
scripts/install-deps
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSFX_WERROR=ON >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$jobs"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSFX_SANITIZE=ON -DSFX_WERROR=ON >/dev/null
cmake --build build-sanitize
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DSFX_FUZZ=ON -DSFX_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSFX_WERROR=ON >/dev/null
cmake --build build-fuzz
ctest --test-dir build-fuzz/fuzz --output-on-failure -j "$jobs"
# Every target fuzzes at once, each on its own copy of the seeds; a failure shows its whole log.
pids=""
for source in fuzz/*_fuzz.cpp; do
  name=$(basename "$source" _fuzz.cpp)
  target="build-fuzz/fuzz/${name}_fuzz"
  run="build-fuzz/runs/$name"
  rm -rf "$run" && mkdir -p "$run/corpus"
  (
    "$target" -max_total_time="${SFX_FUZZ_SECONDS:-20}" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
      -artifact_prefix="$run/" "$run/corpus" "fuzz/seeds/$name" >"$run/log" 2>&1 || cat "$run/log"
    grep -h "^Done" "$run/log" | sed "s|^|$name: |"
    grep -q "^Done" "$run/log"
  ) &
  pids="$pids $!"
done
failed=""
for pid in $pids; do
  wait "$pid" || failed=yes
done
[ -z "$failed" ]
