#!/bin/sh
# Whole-process expansion time of two builds' Linux stubs on the same archives, for a change that
# must keep the speed: each corpus is packed once per method by NEW's sfxtool (members of 24 MB),
# both stubs are attached to the same archives, and RUNS rounds each time every archive once with
# the two stubs back to back, in alternating order, pinned to processor CPU. Prints, per method and
# corpus, the medians and the minimum of each build and the change of the median.
#   bench/compare_stubs.sh OLD_BUILD NEW_BUILD [CORPORA_DIR]
# RUNS (11), CPU (the last processor), METHODS ("3 8 9 10 11"), CORPORA ("text binary mixed runs
# prose python spans"); the corpora come from bench/make_corpora.sh (default build/corpora).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
old=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
corpora=$(cd "${3:-build/corpora}" && pwd)
runs=${RUNS:-11}
cpu=${CPU:-$(($(nproc) - 1))}
methods=${METHODS:-3 8 9 10 11}
names=${CORPORA:-text binary mixed runs prose python spans}
. "$root/bench/timing.sh"
work=$(mktemp -d "${TMPDIR:-/var/tmp}/sfxcompare.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

for corpus in $names; do
  mkdir "pieces-$corpus"
  (cd "pieces-$corpus" && split -b 25165824 -d "$corpora/$corpus.bin" P && for f in P*; do mv "$f" "$f.BIN"; done)
  for method in $methods; do
    "$new/sfxtool" create -q --archive-only -m "$method" "$corpus-$method.arc" "pieces-$corpus"/*.BIN
    for build in old new; do
      dir=$old
      [ "$build" = new ] && dir=$new
      "$dir/sfxtool" attach -q --stub "$dir/sfxstub-linux" "$corpus-$method.arc" "$corpus-$method-$build.exe"
      chmod +x "$corpus-$method-$build.exe"
    done
  done
done

: > times
for round in $(seq 1 "$runs"); do
  order="new old"
  [ $((round % 2)) -eq 0 ] && order="old new"
  for corpus in $names; do
    for method in $methods; do
      for build in $order; do
        rm -rf out && mkdir out && cd out
        elapsed=$(measure /dev/null taskset -c "$cpu" "../$corpus-$method-$build.exe" /W 2>&1 >/dev/null)
        cd ..
        echo "$method $corpus $build $elapsed" >> times
      done
    done
  done
done

echo "| method | corpus | old median ms | new median ms | change | old min ms | new min ms |"
echo "|---|---|---:|---:|---:|---:|---:|"
for method in $methods; do
  for corpus in $names; do
    o=$(awk -v m="$method" -v c="$corpus" '$1 == m && $2 == c && $3 == "old" { print $4 }' times | median)
    n=$(awk -v m="$method" -v c="$corpus" '$1 == m && $2 == c && $3 == "new" { print $4 }' times | median)
    omin=$(awk -v m="$method" -v c="$corpus" '$1 == m && $2 == c && $3 == "old" { print $4 }' times | sort -n | head -1)
    nmin=$(awk -v m="$method" -v c="$corpus" '$1 == m && $2 == c && $3 == "new" { print $4 }' times | sort -n | head -1)
    awk -v m="$method" -v c="$corpus" -v o="$o" -v n="$n" -v a="$omin" -v b="$nmin" 'BEGIN {
      printf "| %s | %s | %.1f | %.1f | %+.1f%% | %.1f | %.1f |\n", m, c, o / 1000, n / 1000, 100 * (n / o - 1), a / 1000, b / 1000 }'
  done
done
