#!/bin/sh
# The npm package, installed from its tarball into a prefix of its own without the network:
# sfxtool-wasm list|test|extract|create|scan against the native sfxtool on the same files, the output
# and the exit status equal, and the files each makes or extracts the same.
# usage: node_command_test.sh TARBALL SFXTOOL WORK_DIR
set -u
tarball=$1 sfxtool=$2 work=$3
rm -rf "$work" && mkdir -p "$work/prefix" "$work/files" || exit 1
npm install --offline --no-audit --no-fund --loglevel=error --prefix "$work/prefix" "$tarball" > "$work/npm.log" 2>&1 ||
  { cat "$work/npm.log"; exit 1; }
wasm=$work/prefix/node_modules/.bin/sfxtool-wasm
failures=0

listing() {
  (cd "$work/$1" && find . -type f \( -name SETUP.EXE -printf '%p %m\n' -o -printf '%p %T@ %m\n' \) | sort)
}

# Runs one command line with each tool in a folder of its own holding the same files, and
# compares the status, the output and the folders afterwards (files, contents, modes, and the times
# of all but the output create writes, which are the moment it was written).
compare() {
  for side in native wasm; do
    rm -rf "$work/$side" && cp -a "$work/files" "$work/$side"
  done
  (cd "$work/native" && "$sfxtool" "$@" > ../native.out 2> ../native.err; echo $? > ../native.status)
  (cd "$work/wasm" && "$wasm" "$@" > ../wasm.out 2> ../wasm.err; echo $? > ../wasm.status)
  for part in status out err; do
    if ! cmp -s "$work/native.$part" "$work/wasm.$part"; then
      echo "FAIL: $*: the $part differs"; diff "$work/native.$part" "$work/wasm.$part" | head -10; failures=$((failures + 1))
    fi
  done
  if ! diff -r "$work/native" "$work/wasm" > /dev/null || [ "$(listing native)" != "$(listing wasm)" ]; then
    echo "FAIL: $*: the files differ"; failures=$((failures + 1))
  fi
}

cd "$work/files" || exit 1
awk 'BEGIN { for (i = 0; i < 3000; ++i) print "line", i, "of the text", i % 7 }' > text.txt
head -c 20000 /dev/zero | tr '\0' 'A' > runs.bin
printf 'long name\n' > 'A Long Name.text'
touch -d '2001-06-07 08:09:10' text.txt runs.bin 'A Long Name.text'
for platform in dos windows linux; do
  "$sfxtool" create -q --for "$platform" --comment "for $platform" "$platform.exe" text.txt runs.bin 'A Long Name.text' ||
    exit 1
done
printf 'no archive in here\n' > plain.txt
cp dos.exe damaged.exe && printf '\377\377\377\377' | dd of=damaged.exe bs=1 seek=$(($(wc -c < dos.exe) - 40)) conv=notrunc 2> /dev/null
mkdir -p out && printf 'was here\n' > out/TEXT.TXT
cd - > /dev/null || exit 1

for platform in dos windows linux; do
  compare create --for "$platform" -9 --comment "made for $platform" SETUP.EXE text.txt runs.bin 'A Long Name.text'
  compare list "$platform.exe"
  compare list --json "$platform.exe"
  compare test "$platform.exe"
  compare extract -d x "$platform.exe"
done
compare create --for dos --strict-names SETUP.EXE 'A Long Name.text'
compare create --for dos SETUP.EXE missing.txt
compare list plain.txt
compare list missing.exe
compare test damaged.exe
compare extract -d x damaged.exe
compare extract -n -d out dos.exe
compare extract -o -d out dos.exe
compare extract -d "$(printf 'D%.0s' $(seq 300))" dos.exe
compare scan .
compare scan --test --json .
compare --version

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "sfxtool-wasm: every command as the native tool's"
