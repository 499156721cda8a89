#!/bin/sh
# The wine prefix that every run of the Windows programs in one test run shares: made once (wineboot
# of a fresh prefix takes a while), removed at the end. Usage: wine_prefix.sh make|remove DIR
set -eu
export WINEPREFIX="$2" WINEDEBUG=-all
case "$1" in
  make)
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # Console programs need no display.
    DISPLAY= wineboot --init >/dev/null 2>&1
    wineserver --wait
    ;;
  remove)
    wineserver --kill 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    ;;
esac
