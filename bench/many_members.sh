#!/bin/sh
# The cost of many members, whole process, output to files on one disk, medians of five runs:
# - growth: 1000, 4000 and 16000 stored members of 2 KB; the time per member must stay flat (8 times
#   the members in at most 10 times the time: the per-member time at most 1.25 times that of 1000);
# - small files: the small corpus of bench/make_corpora.sh (more than 3000 files of 1 to 64 KB),
#   stored members beside `tar -xf` of an uncompressed tar, method-11 members beside `unzip -qo` of
#   a `zip -6` zip of the same files.
# Usage: bench/many_members.sh [BUILD_DIR] [CORPORA_DIR]  (build, BUILD_DIR/corpora)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
corpora=${2:-$build/corpora}
"$root/bench/make_corpora.sh" "$corpora" >/dev/null
corpora=$(cd "$corpora" && pwd)
command -v zip >/dev/null && command -v unzip >/dev/null || "$root/scripts/install-deps" zip unzip
work=$(mktemp -d "${TMPDIR:-/var/tmp}/sfxbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

milliseconds() {
  start=$(date +%s%N)
  sh -c "$1"
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
median() { sort -n | sed -n 3p; }

# Five runs of a command that extracts into an empty out/, the median in milliseconds.
timed() {
  : > times
  for run in 1 2 3 4 5; do
    rm -rf out && mkdir out
    milliseconds "$1" >> times
  done
  median < times
}

# Every file of the directory came out unchanged.
check() {
  for f in "$1"/*; do
    cmp -s "$f" "out/${f##*/}" || { echo "$2: ${f##*/} differs" >&2; exit 1; }
  done
}

echo "stored members of 2 KB      ms   us/member"
first=0
for count in 1000 4000 16000; do
  rm -rf members && mkdir members
  head -c $((count * 2048)) /dev/urandom | split -b 2048 -a 5 -d --additional-suffix=.DAT - members/M
  "$build/sfxtool" create -q -r -m 2 MANY.EXE members >/dev/null
  ms=$(timed './MANY.EXE out > /dev/null')
  check members "$count members"
  per=$((ms * 1000 / count))
  [ "$first" -gt 0 ] || first=$per
  printf '%6d members        %7d %7d  (%d.%02d times the per-member time of 1000)\n' \
    "$count" "$ms" "$per" $((per / first)) $((per * 100 / first % 100))
  rm -f MANY.EXE
done
rm -rf members

small=$corpora/small
files=$(ls "$small" | wc -l)
bytes=$(cat "$small"/* | wc -c)
"$build/sfxtool" create -q -r -m 2 STORED.EXE "$small" >/dev/null
"$build/sfxtool" create -q -r -m 11 M11.EXE "$small" >/dev/null
tar -cf small.tar -C "$small" .
(cd "$small" && zip -q -6 "$work/small.zip" ./*)

echo
echo "small corpus: $files files, $bytes bytes      ms"
stored=$(timed './STORED.EXE out > /dev/null')
check "$small" stored
tar=$(timed 'tar -xf small.tar -C out')
m11=$(timed './M11.EXE out > /dev/null')
check "$small" "method 11"
unzip=$(timed 'unzip -qo small.zip -d out')
printf 'stored members               %6d\n' "$stored"
printf 'tar -xf                      %6d  (stored / tar: %d.%02d)\n' "$tar" \
  $((stored / tar)) $((stored * 100 / tar % 100))
printf 'method-11 members            %6d\n' "$m11"
printf 'unzip -qo (zip -6)           %6d  (method 11 / unzip: %d.%02d)\n' "$unzip" \
  $((m11 / unzip)) $((m11 * 100 / unzip % 100))
