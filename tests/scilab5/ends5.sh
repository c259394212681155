#!/usr/bin/env bash
# qmhost ends a Scilab 5 after the script, with the script's status, and never leaves it at its
# prompt: a script that runs ends with 0; one that raises an error with 1, its message shown; one
# that calls exit itself ends as it asked. Scilab's input is a pipe that stays open, so a Scilab left
# at its prompt would wait there until --timeout (then qmhost's status is 2). A Scilab 5 knows no
# -quit: given it, the launcher prints its usage and runs nothing. The scripts set no product: the
# runs are lenient, so that only the script's end decides the status.
# Usage: ends5.sh QMHOST SCILAB5 LIBRARY5 CASE.json WORKDIR
set -uo pipefail
qmhost=$1 scilab5=$2 library5=$3 case=$4 work=$5
rm -rf "$work"
mkdir -p "$work"
exec 3< <(sleep 600)
keeper=$!
trap 'kill $keeper 2>/dev/null' EXIT

failures=0
# NAME EXPECTED-STATUS SCRIPT-TEXT TEXT-EXPECTED-IN-THE-OUTPUT
run() {
  printf '%s\n' "$3" >"$work/$1.sce"
  "$qmhost" run "$case" "$work/$1.sce" --scilab "$scilab5" --library "$library5" --workdir "$work/$1" \
    --timeout 120 --lenient <&3 >"$work/$1.out" 2>&1
  local status=$?
  if [[ $status -ne $2 ]] || ! grep -qF -- "$4" "$work/$1.out"; then
    echo "FAIL: $1: status $status (expected $2), output:"
    cat "$work/$1.out"
    failures=1
  fi
}
run ran 0 'mprintf("feeds: %d\n", double(getNumberOfFeeds()));' "feeds: 1"
run raised 1 'getNumberOfFeeds(); error("the script broke here");' "the script broke here"
run raised_by_gateway 1 'getFeedProp(1, "no such property");' "Requests: 1"
run left 0 'getNumberOfFeeds(); exit; error("not reached");' "Requests: 1"
grep -q "not reached" "$work/left.out" && { echo "FAIL: the script ran on after its exit"; failures=1; }

"$scilab5" -nwni -quit -e 'mputl("ran", "'"$work"'/quit.txt"); exit' <&3 >"$work/quit.out" 2>&1
status=$?
if [[ $status -ne 0 ]] || ! grep -q "^Usage:" "$work/quit.out" || [[ -e $work/quit.txt ]]; then
  echo "FAIL: given -quit, $scilab5 did not print its usage and run nothing (status $status):"
  cat "$work/quit.out"
  failures=1
fi
[[ $failures -eq 0 ]] && echo "a Scilab 5 under qmhost ends after the script, with the script's status"
exit $failures
