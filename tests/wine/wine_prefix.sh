#!/bin/sh
# The wine prefix that every run of the Windows programs in one test run shares: made once (wineboot
# of a fresh prefix takes a while), removed at the end. Usage: wine_prefix.sh make|remove DIR
set -eu
export WINEPREFIX="$2" WINEDEBUG=-all
case "$1" in
  make)
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # One server, and wine's own background programs, for every run until the prefix is removed, all
    # started apart from any test's output: a background program that a run started would hold that
    # run's output open, and a server of its own would keep it waiting seconds after it ended.
    wineserver --persistent </dev/null >/dev/null 2>&1
    # Console programs need no display.
    DISPLAY= wineboot --init </dev/null >/dev/null 2>&1
    ;;
  remove)
    wineserver --kill 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    ;;
esac
