#!/bin/sh
# Runs a winelib program in a fresh Wine prefix on its own X server. Wine's output goes to a
# file (the wine server outlives the program and would hold a pipe open), then is printed.
# Usage: run_wine_smoke.sh <program.exe> <work dir>
set -u
program="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  wineboot -i >"$1/wineboot.log" 2>&1
  "$2" >"$1/output.log" 2>&1
  rc=$?
  wineserver -k >/dev/null 2>&1
  exit $rc' smoke "$work" "$program"
rc=$?
cat "$work/output.log" 2>/dev/null
exit $rc
