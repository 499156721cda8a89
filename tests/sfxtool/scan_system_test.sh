#!/bin/sh
# No false archives: every regular file of the folders where a Debian system keeps its libraries,
# shared data and programs (terminfo entries, fonts, databases, gzip and zip files, executables)
# holds none. Read errors (a file the user may not read) are no archives either.
# Usage: scan_system_test.sh SFXTOOL
set -u
folders=""
for folder in /usr/lib /usr/share /usr/bin; do
  [ -d "$folder" ] && folders="$folders $folder"
done
[ -n "$folders" ] || { echo "none of /usr/lib, /usr/share, /usr/bin is here"; exit 77; }
out=$(mktemp)
# shellcheck disable=SC2086
"$1" scan -r -q $folders >"$out"
status=$?
found=$(cat "$out")
rm -f "$out"
if [ -n "$found" ]; then
  echo "archives reported where there are none:"
  echo "$found"
  exit 1
fi
[ "$status" -eq 0 ] || [ "$status" -eq 2 ] || { echo "exit status $status"; exit 1; }
