#!/bin/sh
# The whole-process benchmark in one run: builds the release, makes the corpora, packs each corpus
# with every method and times the self-extracting files expanding into a fresh folder beside general
# decompressors on the same corpus, then prints markdown tables of medians, speed ratios, sizes and
# peak memory; then bench/packing_speed.sh times packing on the same corpora.
# Usage: bench/run_benchmarks.sh [BUILD_DIR]  (build); RUNS=N sets the runs per measurement (5),
# CORPORA="text runs" a subset, PACK_RUNS=N the runs of each packing measurement (3; 0 skips them).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${RUNS:-5}
methods="2 3 8 9 10 11"
corpora=${CORPORA:-"text binary mixed runs prose python spans"}
runs_corpora="runs spans"
pack_runs=${PACK_RUNS:-3}
peers="cat gzip libdeflate uncompress lz4"

"$root/scripts/install-deps" gzip libdeflate-tools ncompress lz4 xz-utils time perl >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" >&2
"$root/bench/make_corpora.sh" "$build/corpora" >&2
build=$(cd "$build" && pwd)
stub="$build/sfxstub-linux"
tool="$build/sfxtool"
work="$build/bench-work"
mkdir -p "$work/packed" "$work/members"
cd "$work"
rm -rf times
mkdir times

. "$root/bench/timing.sh"
stub_size=$(size_of "$stub")

# A member holds at most 30081023 bytes: each corpus is packed as members of 24 MB.
split_into_members() {
  rm -rf "members/$1"
  mkdir -p "members/$1"
  split -b 24M -d -a 1 --additional-suffix=.BIN "$build/corpora/$1.bin" "members/$1/PART"
}

# Archives are packed again only when the corpus, the stub or the tool is newer.
pack() {
  archive="packed/$1.$2.EXE"
  if [ -s "$archive" ] && [ "$archive" -nt "$tool" ] && [ "$archive" -nt "$stub" ] &&
     [ "$archive" -nt "$build/corpora/$1.bin" ]; then
    return
  fi
  "$tool" create -m "$2" --self-name SETUP.EXE "$archive" "members/$1"/PART*.BIN >/dev/null
}

fresh_output() { rm -rf out && mkdir out; }

for corpus in $corpora; do
  split_into_members "$corpus"
  for method in $methods; do pack "$corpus" "$method" & done
  wait
  gzip -6 -c "$build/corpora/$corpus.bin" > "packed/$corpus.gz6"
  gzip -9 -c "$build/corpora/$corpus.bin" > "packed/$corpus.gz9"
  compress -b 13 -c "$build/corpora/$corpus.bin" > "packed/$corpus.Z13" || [ $? -eq 2 ]
  lz4 -q -c "$build/corpora/$corpus.bin" > "packed/$corpus.lz4"
done

run_peer() {
  corpus=$1
  file="$build/corpora/$corpus.bin"
  case $2 in
    cat) measure out/$corpus.bin cat "$file" ;;
    gzip) measure out/$corpus.bin gzip -d -c "packed/$corpus.gz6" ;;
    libdeflate) measure out/$corpus.bin libdeflate-gunzip -c "packed/$corpus.gz6" ;;
    uncompress) measure out/$corpus.bin uncompress -c "packed/$corpus.Z13" ;;
    lz4) measure out/$corpus.bin lz4 -d -q -c "packed/$corpus.lz4" ;;
  esac
}

check_members() {
  for part in "members/$1"/PART*.BIN; do
    cmp -s "$part" "out/${part##*/}" || { echo "$2 expanded $part wrongly" >&2; exit 1; }
  done
}

# Every run takes each measurement once, so that a slow phase of the machine touches all alike.
for run in $(seq "$runs"); do
  for corpus in $corpora; do
    for method in $methods; do
      fresh_output
      measure /dev/null "packed/$corpus.$method.EXE" out 2>> "times/$corpus.m$method"
      [ "$run" -eq 1 ] && check_members "$corpus" "method $method"
    done
    for peer in $peers; do
      fresh_output
      run_peer "$corpus" "$peer" 2>> "times/$corpus.$peer"
      [ "$run" -eq 1 ] && { cmp -s out/$corpus.bin "$build/corpora/$corpus.bin" ||
                            { echo "$peer expanded $corpus wrongly" >&2; exit 1; }; }
    done
  done
done

# Peak resident memory of the stub for each archive, and for 256 MB of stored members.
peak_kb() { fresh_output; /usr/bin/time -f %M -o peak.kb "$1" out >/dev/null; cat peak.kb; }
for corpus in $corpora; do
  for method in $methods; do
    peak_kb "packed/$corpus.$method.EXE" > "times/$corpus.m$method.rss"
  done
done
rm -rf members/big
mkdir members/big
cat "$build/corpora"/*.bin "$build/corpora"/*.bin | head -c $((256 * 1048576)) |
  split -b 24M -d -a 2 --additional-suffix=.BIN - members/big/PART
"$tool" create -m 2 --self-name SETUP.EXE packed/big.EXE members/big/PART*.BIN >/dev/null
big_rss=$(peak_kb packed/big.EXE)
rm -rf members/big packed/big.EXE out

cd times
for file in *; do
  case $file in *.rss) ;; *) printf '%s %s\n' "$file" "$(median < "$file")" ;; esac
done > ../medians
cd ..
for corpus in $corpora; do
  printf 'bytes.%s %s\n' "$corpus" "$(size_of "$build/corpora/$corpus.bin")"
  for method in $methods; do
    printf 'size.%s.m%s %s\n' "$corpus" "$method" $(($(size_of "packed/$corpus.$method.EXE") - stub_size))
    printf 'rss.%s.m%s %s\n' "$corpus" "$method" "$(cat "times/$corpus.m$method.rss")"
  done
  for kind in gz6 gz9 Z13 lz4; do printf 'size.%s.%s %s\n' "$corpus" "$kind" "$(size_of "packed/$corpus.$kind")"; done
done >> medians

stripped_size=$(strip -o stripped.stub "$stub" && size_of stripped.stub)
rm -f stripped.stub
echo "## Machine"
echo
echo "- CPU: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores"
echo "- Kernel: $(uname -r); file system of the work folder: $(df -T . | awk 'NR == 2 { print $2 }')"
echo "- $(. /etc/os-release && echo "$PRETTY_NAME"); medians of $runs runs, files in the page cache"
echo "- Stub: $stripped_size bytes stripped; ldd: $(ldd "$stub" 2>&1 | tr -s '\t ' ' ' | sed 's/^ //')"
echo "- Peak resident memory of the stub expanding 256 MB of stored members: $big_rss KB"
echo
awk -v methods="$methods" -v corpora="$corpora" -v peers="$peers" -v runsCorpora="$runs_corpora" '
  { value[$1] = $2 }
  function ms(us) { return sprintf("%.0f", us / 1000) }
  function mbs(bytes, us) { return sprintf("%.0f", bytes / us) }
  function ratio(a, b) { return sprintf("%.2f", a / b) }
  END {
    split(methods, m, " "); split(corpora, c, " "); split(peers, p, " ")
    print "## Expansion time (whole process, output to files in a fresh folder)"
    print ""
    print "Speed relative to each peer: its time divided by ours (above 1: ours is faster)."
    print ""
    print "| corpus | method | ms | MB/s | vs cat | vs gzip -d | vs libdeflate-gunzip | vs uncompress | vs lz4 -d | peak RSS KB |"
    print "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|"
    for (i = 1; i in c; i++) for (j = 1; j in m; j++) {
      key = c[i] ".m" m[j]; t = value[key]
      line = "| " c[i] " | " m[j] " | " ms(t) " | " mbs(value["bytes." c[i]], t)
      for (k = 1; k in p; k++) line = line " | " ratio(value[c[i] "." p[k]], t)
      print line " | " value["rss." key] " |"
    }
    print ""
    print "## Peers on the same corpora"
    print ""
    print "| corpus | MiB | cat ms | gzip -d ms | libdeflate-gunzip ms | uncompress ms | lz4 -d ms |"
    print "|---|---:|---:|---:|---:|---:|---:|"
    for (i = 1; i in c; i++) {
      line = "| " c[i] " | " sprintf("%.1f", value["bytes." c[i]] / 1048576)
      for (k = 1; k in p; k++) line = line " | " ms(value[c[i] "." p[k]])
      print line " |"
    }
    print ""
    print "## Compressed sizes (bytes; ours: the archive without the stub)"
    print ""
    print "| corpus | original | m2 | m3 | m8 | m9 | m10 | m11 | gzip -6 | gzip -9 | compress -b 13 | lz4 |"
    print "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
    for (i = 1; i in c; i++) {
      line = "| " c[i] " | " value["bytes." c[i]]
      for (j = 1; j in m; j++) line = line " | " value["size." c[i] ".m" m[j]]
      print line " | " value["size." c[i] ".gz6"] " | " value["size." c[i] ".gz9"] " | " value["size." c[i] ".Z13"] " | " value["size." c[i] ".lz4"] " |"
    }
    print ""
    print "## Targets"
    print ""
    print "| target | corpus | measured | met |"
    print "|---|---|---:|---|"
    for (i = 1; i in c; i++) target("method 11 vs libdeflate-gunzip >= 1.00", c[i], value[c[i] ".libdeflate"] / value[c[i] ".m11"], 1.0)
    for (i = 1; i in c; i++) target("method 11 vs gzip -d >= 2.00", c[i], value[c[i] ".gzip"] / value[c[i] ".m11"], 2.0)
    for (i = 1; i in c; i++) target("method 10 vs uncompress >= 1.00", c[i], value[c[i] ".uncompress"] / value[c[i] ".m10"], 1.0)
    for (i = 1; i in c; i++) target("method 9 vs uncompress >= 1.50", c[i], value[c[i] ".uncompress"] / value[c[i] ".m9"], 1.5)
    for (i = 1; i in c; i++) target("method 8 vs gzip -d >= 1.00", c[i], value[c[i] ".gzip"] / value[c[i] ".m8"], 1.0)
    split(runsCorpora, r, " ")
    for (i = 1; i in r; i++) if ((r[i] ".m3") in value) target("method 3 vs cat >= 0.60", r[i], value[r[i] ".cat"] / value[r[i] ".m3"], 0.6)
    for (i = 1; i in c; i++) target("stored vs cat >= 0.80", c[i], value[c[i] ".cat"] / value[c[i] ".m2"], 0.8)
  }
  function target(name, corpus, measured, bound) {
    printf "| %s | %s | %.2f | %s |\n", name, corpus, measured, (measured >= bound ? "yes" : "no")
  }' medians
if [ "$pack_runs" -gt 0 ]; then
  echo
  RUNS=$pack_runs "$root/bench/packing_speed.sh" "$build"
fi
