#!/usr/bin/env bash
# Runs an example through qmhost twice, on the Scilab 6 gateway and on the Scilab 5 script layer
# (run_example5.sce), and compares what the host saw: the summary and every request's bytes and
# reply. Without qmLogMessage (19 entries) the log messages go to Scilab's console instead of the
# host; everything else must be the same.
# Usage: compare5.sh QMHOST LOADER_DIR CASE.json SCRIPT.sce ENTRIES WORKDIR
# LOADER_DIR holds the loader5.sce (and quillmere5.sci) of a row with ENTRIES entries.
set -uo pipefail
qmhost=$1 scilab_dir=$2 case=$3 script=$4 entries=$5 work=$6
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"

run() {  # NAME SCRIPT: runs qmhost, output in $work/NAME.*
  "$qmhost" run "$case" "$2" --workdir "$work/$1" --record "$work/$1.jsonl" >"$work/$1.out" 2>"$work/$1.err"
  local status=$?
  if [[ $status -ne 0 ]]; then
    echo "FAIL: the $1 run ended with status $status"
    cat "$work/$1.out" "$work/$1.err"
    exit 1
  fi
}
run scilab6 "$script"
QM5_TESTS=$here QM5_SCILAB_DIR=$scilab_dir QM5_EXAMPLE=$script QM5_ENTRIES=$entries run scilab5 "$here/run_example5.sce"

summary() { sed -n '/^== qmhost summary/,$p' "$1"; }
# The log messages of a summary, one a line.
log_messages() { summary "$1" | awk '/^Log messages:/ { on = 1; next } on && /^  / { print substr($0, 3); next } { on = 0 }'; }
# A summary without its log messages and request counts; a record without its log requests and
# sequence numbers.
without_log() {
  summary "$1" | awk '/^(Log messages|Requests):/ { skip = 1; next } skip && /^  / { next } { skip = 0; print }'
}
record_without_log() { grep -v '"request":"log message"' "$1" | sed 's/"seq":[0-9]*,//'; }

failures=0
if [[ $entries == 20 ]]; then
  diff <(summary "$work/scilab6.out") <(summary "$work/scilab5.out") || { echo "FAIL: the summaries differ"; failures=1; }
  diff "$work/scilab6.jsonl" "$work/scilab5.jsonl" || { echo "FAIL: the requests differ"; failures=1; }
else
  diff <(without_log "$work/scilab6.out") <(without_log "$work/scilab5.out") || { echo "FAIL: the summaries differ"; failures=1; }
  diff <(record_without_log "$work/scilab6.jsonl") <(record_without_log "$work/scilab5.jsonl") ||
    { echo "FAIL: the requests differ"; failures=1; }
  [[ -z $(log_messages "$work/scilab5.out") ]] || { echo "FAIL: a log message reached the host"; failures=1; }
  grep -q '"request":"log message"' "$work/scilab5.jsonl" && { echo "FAIL: a log request was sent"; failures=1; }
  while IFS= read -r message; do
    grep -qxF "$message" "$work/scilab5.out" || { echo "FAIL: not on the console: $message"; failures=1; }
  done < <(log_messages "$work/scilab6.out")
fi
[[ -n $(log_messages "$work/scilab6.out") ]] || { echo "FAIL: the example logs nothing, which leaves logMessage untried"; failures=1; }
if [[ $failures -ne 0 ]]; then
  cat "$work/scilab5.out" "$work/scilab5.err"
  exit 1
fi
echo "$(basename "$script") on the Scilab 5 layer ($entries entries): same summary and requests as on Scilab 6"
