#!/bin/sh
# Packing speed and size: sfxtool create at -1, -6 and -9, on one thread (-j 1) and on the default
# number, beside gzip -1, -6, -9 and xz -6 on the same corpora, in one run, whole process, output to
# files, medians; then 16 members of 2 MB on one thread and on all, and the peak memory of create.
# Each corpus is packed as members of 24 MB, as the expansion benchmark packs it; sizes are set
# beside the size method 11 packed it to before the compression levels (pinned below).
# Usage: bench/packing_speed.sh [BUILD_DIR]  (build, already built, with the corpora made by
# bench/make_corpora.sh in BUILD_DIR/corpora). RUNS=N runs of each measurement (5);
# CORPORA="text prose ..." the corpora (default: the text corpora that are there).
# Prints markdown tables; the values behind them go to BUILD_DIR/packing-work/medians as
# "KEY VALUE" lines (see bench/packing_speed.sh's end for the keys).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-5}
tool="$build/sfxtool"
corpora_dir="$build/corpora"
work="$build/packing-work"
"$root/scripts/install-deps" gzip xz-utils time perl >&2

# Method 11's packed size of each corpus (members of 24 MB, archive without the stub) before the
# compression levels came: text from the README's table of that time, the others measured with that
# build on the same corpora.
baseline_m11() {
  case $1 in
    text) echo 8350058 ;;
    prose) echo 15090796 ;;
    python) echo 9955865 ;;
    spans) echo 4005292 ;;
    *) echo "" ;;
  esac
}

if [ -z "${CORPORA:-}" ]; then
  CORPORA=""
  for corpus in text prose python spans; do
    [ -s "$corpora_dir/$corpus.bin" ] && CORPORA="$CORPORA $corpus"
  done
fi
rm -rf "$work"
mkdir -p "$work/times" "$work/members" "$work/out"
cd "$work"

. "$root/bench/timing.sh"

levels="1 6 9"
for corpus in $CORPORA; do
  mkdir -p "members/$corpus"
  split -b 24M -d -a 1 --additional-suffix=.BIN "$corpora_dir/$corpus.bin" "members/$corpus/PART"
done
mkdir -p members/sixteen
head -c $((32 * 1048576)) "$corpora_dir/text.bin" | split -b 2M -d -a 2 --additional-suffix=.TXT - members/sixteen/F

# One packing of a corpus by one packer; the output goes to out/.
pack() {
  corpus=$1
  case $2 in
    sfx-*-j1) level=${2#sfx-}; level=${level%-j1}
              measure /dev/null "$tool" create -q -j 1 "-$level" --archive-only "out/$corpus.$2" "members/$corpus"/PART*.BIN ;;
    sfx-*)    measure /dev/null "$tool" create -q "-${2#sfx-}" --archive-only "out/$corpus.$2" "members/$corpus"/PART*.BIN ;;
    gzip-*)   measure "out/$corpus.$2" gzip "-${2#gzip-}" -c "$corpora_dir/$corpus.bin" ;;
    xz-6)     measure "out/$corpus.$2" xz -6 -T1 -c "$corpora_dir/$corpus.bin" ;;
  esac
}

packers=""
for level in $levels; do packers="$packers sfx-$level-j1 sfx-$level"; done
packers="$packers gzip-1 gzip-6 gzip-9 xz-6"
for run in $(seq "$runs"); do
  for corpus in $CORPORA; do
    for packer in $packers; do pack "$corpus" "$packer" 2>> "times/$corpus.$packer"; done
  done
  measure /dev/null "$tool" create -q -j 1 --archive-only out/sixteen.j1 members/sixteen/F*.TXT 2>> times/sixteen.j1
  measure /dev/null "$tool" create -q --archive-only out/sixteen.jn members/sixteen/F*.TXT 2>> times/sixteen.jn
done
cmp -s out/sixteen.j1 out/sixteen.jn || { echo "-j 1 and -j $(nproc) packed differently" >&2; exit 1; }
for corpus in $CORPORA; do
  for level in $levels; do
    cmp -s "out/$corpus.sfx-$level-j1" "out/$corpus.sfx-$level" ||
      { echo "$corpus -$level: -j 1 and -j $(nproc) packed differently" >&2; exit 1; }
  done
  "$tool" test -q "out/$corpus.sfx-6" >/dev/null || { echo "$corpus: the archive does not test" >&2; exit 1; }
done

peak_kb() { /usr/bin/time -f %M -o peak.kb "$@" >/dev/null; cat peak.kb; }
{
  cd times
  for file in *; do printf 'ms.%s %s\n' "$file" "$(($(median < "$file") / 1000))"; done
  cd ..
  for corpus in $CORPORA; do
    printf 'bytes.%s %s\n' "$corpus" "$(size_of "$corpora_dir/$corpus.bin")"
    printf 'baseline.%s %s\n' "$corpus" "$(baseline_m11 "$corpus")"
    for packer in $packers; do printf 'size.%s.%s %s\n' "$corpus" "$packer" "$(size_of "out/$corpus.$packer")"; done
    printf 'rss.%s %s\n' "$corpus" "$(peak_kb "$tool" create -q --archive-only out/rss.arc "members/$corpus"/PART*.BIN)"
  done
  printf 'rss.sixteen %s\n' "$(peak_kb "$tool" create -q --archive-only out/rss.arc members/sixteen/F*.TXT)"
  printf 'rss.one.text %s\n' "$(peak_kb "$tool" create -q -j 1 --archive-only out/rss.arc members/text/PART*.BIN)"
  printf 'threads %s\n' "$(nproc)"
  printf 'load %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
} > medians

awk -v corpora="$CORPORA" -v packers="$packers" '
  { key = $1; $1 = ""; value[key] = substr($0, 2) }
  function mbs(bytes, ms) { return sprintf("%.1f", bytes / ms / 1000) }
  function ratio(a, b) { return b == "" || b == 0 ? "" : sprintf("%.3f", a / b) }
  function packerName(p) {
    if (p ~ /^sfx-.-j1$/) return "sfxtool -" substr(p, 5, 1) " -j 1"
    if (p ~ /^sfx-/) return "sfxtool -" substr(p, 5, 1) " -j " value["threads"]
    if (p == "xz-6") return "xz -6 -T1"
    return "gzip -" substr(p, 6, 1)
  }
  END {
    split(corpora, c, " "); split(packers, p, " ")
    print "## Packing (whole process, output to files; sfxtool: members of 24 MB, archive without stub)"
    print ""
    print "| corpus | packer | ms | MB/s | bytes | size / method 11 before levels | speed vs gzip -6 |"
    print "|---|---|---:|---:|---:|---:|---:|"
    for (i = 1; i in c; i++) for (j = 1; j in p; j++) {
      k = c[i] "." p[j]; t = value["ms." k]
      printf "| %s | %s | %d | %s | %d | %s | %s |\n", c[i], packerName(p[j]), t, mbs(value["bytes." c[i]], t),
        value["size." k], ratio(value["size." k], value["baseline." c[i]]), ratio(value["ms." c[i] ".gzip-6"], t)
    }
    print ""
    printf "16 members of 2 MB of text: -j 1 %d ms, -j %d %d ms (%.2f times as fast); load average %s.\n",
      value["ms.sixteen.j1"], value["threads"], value["ms.sixteen.jn"], value["ms.sixteen.j1"] / value["ms.sixteen.jn"], value["load"]
    print ""
    printf "Peak resident memory of create on %d threads:", value["threads"]
    for (i = 1; i in c; i++) printf " %s %d KB,", c[i], value["rss." c[i]]
    printf " 16 members of 2 MB %d KB; create -j 1 on text %d KB.\n", value["rss.sixteen"], value["rss.one.text"]
    print ""
    print "## Packing targets"
    print ""
    print "| target | measured | met |"
    print "|---|---:|---|"
    for (i = 1; i in c; i++) {
      target("default create -j 1 speed vs gzip -6, " c[i], value["ms." c[i] ".gzip-6"] / value["ms." c[i] ".sfx-6-j1"], 1.0)
      if (value["baseline." c[i]] != "") {
        target("default size / method 11 before levels, " c[i], value["size." c[i] ".sfx-6-j1"] / value["baseline." c[i]], 1.03, 1)
        target("-9 size / method 11 before levels, " c[i], value["size." c[i] ".sfx-9-j1"] / value["baseline." c[i]], 0.98, 1)
      }
      target("-9 -j 1 speed vs gzip -9, " c[i], value["ms." c[i] ".gzip-9"] / value["ms." c[i] ".sfx-9-j1"], 0.25)
    }
    target("16 members of 2 MB, -j " value["threads"] " vs -j 1", value["ms.sixteen.j1"] / value["ms.sixteen.jn"], 5.0)
    target("peak memory of create -j 1 on text, MB", value["rss.one.text"] / 1024, 100, 1)
    target("peak memory per thread, 16 members of 2 MB, MB", value["rss.sixteen"] / 1024 / value["threads"], 100, 1)
  }
  function target(name, measured, bound, atMost) {
    met = atMost ? measured <= bound : measured >= bound
    printf "| %s %s %.2f | %.3f | %s |\n", name, atMost ? "<=" : ">=", bound, measured, met ? "yes" : "no"
  }' medians
