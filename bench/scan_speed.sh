#!/bin/sh
# sfxtool scan beside file(1) over the same trees: `sfxtool scan -r -q` with its default -j against
# `find … -type f -print0 | xargs -0 file -b`, both with the files in the page cache (every file is
# read once before the first timed run), RUNS runs each (3), medians in a markdown table. The target
# is a scan in at most a fifth of file's time.
# Usage: bench/scan_speed.sh [BUILD_DIR] [FOLDER]...  (build, /usr/lib /usr/share)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] || set -- /usr/lib /usr/share
runs=${RUNS:-3}

"$root/scripts/install-deps" file >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" >&2
tool="$(cd "$build" && pwd)/sfxtool"

milliseconds() {
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
run_file() { find "$@" -type f -print0 | xargs -0 file -b; }

files=$(find "$@" -type f | wc -l)
bytes=$(find "$@" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%.0f", s }')
find "$@" -type f -print0 | xargs -0 cat >/dev/null 2>&1 || true

: > "$build/scan.times"
: > "$build/file.times"
i=0
while [ "$i" -lt "$runs" ]; do
  milliseconds "$tool" scan -r -q "$@" >> "$build/scan.times"
  milliseconds run_file "$@" >> "$build/file.times"
  i=$((i + 1))
done
scan=$(median < "$build/scan.times")
file=$(median < "$build/file.times")

echo "$files files, $((bytes / 1048576)) MiB in $*; $(nproc) processors; medians of $runs runs"
echo
echo "| command | seconds | share of file's time |"
echo "|---|---:|---:|"
awk -v scan="$scan" -v file="$file" -v jobs="$(nproc)" 'BEGIN {
  printf "| `sfxtool scan -r` (-j %d) | %.2f | %.3f |\n", jobs, scan / 1000, scan / file
  printf "| `find … -type f -print0 \\| xargs -0 file -b` | %.2f | 1 |\n", file / 1000
  printf "\ntarget (at most 0.2): %s\n", scan * 5 <= file ? "met" : "missed"
}'
