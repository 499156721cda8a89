#!/bin/sh
# Extraction speed of a stored member beside cat copying the same bytes to a file on the same disk,
# five runs each, medians. Usage: bench/stored_speed.sh [BUILD_DIR] [MEGABYTES]  (build, 256)
set -eu
build=$(cd "${1:-build}" && pwd)
megabytes=${2:-256}
work=$(mktemp -d "${TMPDIR:-/var/tmp}/sfxbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
head -c $((megabytes * 1024 * 1024)) /dev/urandom > BIG.BIN
"$build/sfxtool" create -m 2 BIG.EXE BIG.BIN >/dev/null

milliseconds() {
  start=$(date +%s%N)
  sh -c "$1"
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
median() { sort -n | sed -n 3p; }

: > cat.times
: > stub.times
for run in 1 2 3 4 5; do
  rm -rf out && mkdir out
  milliseconds 'cat BIG.BIN > out/BIG.BIN' >> cat.times
  rm -rf out && mkdir out
  milliseconds './BIG.EXE out > /dev/null' >> stub.times
  cmp -s BIG.BIN out/BIG.BIN || { echo "extracted bytes differ" >&2; exit 1; }
done
cat_ms=$(median < cat.times)
stub_ms=$(median < stub.times)
echo "stored member of $megabytes MB: cat ${cat_ms} ms, stub ${stub_ms} ms"
echo "stub speed relative to cat: $(awk "BEGIN { printf \"%.2f\", $cat_ms / $stub_ms }")"
