#!/bin/sh
# scripts/check-layers against small trees: it passes a tree whose folders include downward only and
# fails one where two folders include each other, directly or through a third, or where code above
# platform/ includes a platform implementation's header.
#   check_layers_test.sh CHECK_LAYERS
set -u
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failed=0

# make_tree FILE:INCLUDE... — one file per pair, each including the header named after the colon.
make_tree() {
  rm -rf "$tree/src" && mkdir -p "$tree/src"
  for pair in "$@"; do
    file=$tree/src/${pair%%:*}
    mkdir -p "$(dirname "$file")"
    echo "#include \"${pair#*:}\"" >> "$file"
  done
}

expect() {
  want=$1 what=$2
  shift 2
  make_tree "$@"
  if sh "$check" "$tree/src" 2>/dev/null; then got=pass; else got=fail; fi
  [ "$got" = "$want" ] || { echo "$what: $got, expected $want" >&2; failed=1; }
}

ground="run/run_context.h:platform/dos.h archive/walk.cpp:run/run_context.h startup/main.cpp:archive/walk.h"
expect pass "includes downward only" $ground platform/linux/main.cpp:startup/main.h \
  pack/cp437.cpp:platform/cp437_table.h decoders/fast/loop.cpp:decoders/loop.h
expect fail "two folders include each other" $ground run/run_context.h:archive/walk.h
expect fail "a loop through a third folder" $ground platform/image.h:startup/main.h
expect fail "a platform implementation included from above" $ground archive/walk.cpp:platform/linux/host.h
expect fail "a platform header that is no interface" $ground console/print.cpp:platform/host_dos.h
exit $failed
