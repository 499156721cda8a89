#!/bin/sh
# Extraction speed of stored members beside cat copying the same bytes to files on the same disk,
# five runs each, medians. A member holds at most 30081023 bytes, so the total is split into members
# of 28 MB. Usage: bench/stored_speed.sh [BUILD_DIR] [MEGABYTES]  (build, 256); CPU=N pins every
# timed command to that processor.
set -eu
build=$(cd "${1:-build}" && pwd)
megabytes=${2:-256}
work=$(mktemp -d "${TMPDIR:-/var/tmp}/sfxbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir members
left=$megabytes
index=0
while [ "$left" -gt 0 ]; do
  size=$((left < 28 ? left : 28))
  head -c $((size * 1024 * 1024)) /dev/urandom > "members/PART$index.BIN"
  left=$((left - size))
  index=$((index + 1))
done
"$build/sfxtool" create -m 2 BIG.EXE members/* >/dev/null

pin=${CPU:+taskset -c $CPU}
milliseconds() {
  start=$(date +%s%N)
  $pin sh -c "$1"
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
median() { sort -n | sed -n 3p; }

: > cat.times
: > dd.times
: > dd64k.times
: > stub.times
for run in 1 2 3 4 5; do
  rm -rf out && mkdir out
  milliseconds 'for f in members/*; do cat "$f" > "out/${f#members/}"; done' >> cat.times
  rm -rf out && mkdir out
  milliseconds 'for f in members/*; do dd if="$f" of="out/${f#members/}" bs=65024 2>/dev/null; done' >> dd.times
  rm -rf out && mkdir out
  milliseconds 'for f in members/*; do dd if="$f" of="out/${f#members/}" bs=65536 2>/dev/null; done' >> dd64k.times
  rm -rf out && mkdir out
  milliseconds './BIG.EXE out > /dev/null' >> stub.times
  for f in members/*; do cmp -s "$f" "out/${f#members/}" || { echo "extracted bytes differ" >&2; exit 1; }; done
done
cat_ms=$(median < cat.times)
dd_ms=$(median < dd.times)
dd64k_ms=$(median < dd64k.times)
stub_ms=$(median < stub.times)
# cat copies inside the kernel where it can (copy_file_range); dd with the stub's block size shows
# what reading into memory and writing back out costs. dd with 64 KB blocks shows what the block
# size alone costs: the page cache holds a file in blocks of powers of two, as large as each write
# allows, so writes of 65024 bytes at multiples of 65024 leave it several small ones per write.
echo "stored members, $megabytes MB in all (medians of 5):"
echo "  cat ${cat_ms} ms, dd bs=65024 ${dd_ms} ms, dd bs=65536 ${dd64k_ms} ms, stub ${stub_ms} ms"
echo "  stub speed relative to cat: $(awk "BEGIN { printf \"%.2f\", $cat_ms / $stub_ms }")"
echo "  stub speed relative to dd:  $(awk "BEGIN { printf \"%.2f\", $dd_ms / $stub_ms }")"
