#!/usr/bin/env bash
# Runs an example through qmhost twice, in Scilab 6 on the Scilab 6 gateway and in a Scilab 5 on
# the Scilab 5 gateway (loader5.sce, quillmere5.sci), and compares what the host saw: the summary
# and every request's bytes and reply. Without qmLogMessage (19 entries) the log messages go to
# Scilab's console instead of the host; everything else must be the same. Scilab 5 prints no
# "redefining function" warning.
# Usage: compare5.sh QMHOST SCILAB5 LIBRARY5 ENTRIES CASE.json SCRIPT.sce WORKDIR
# SCILAB5 is the launcher of a Scilab 5 (or scilab5.sh, its stand-in); LIBRARY5 holds the loader5.sce
# (and quillmere5.sci) of a build with ENTRIES entries.
set -uo pipefail
qmhost=$1 scilab5=$2 library5=$3 entries=$4 case=$5 script=$6 work=$7
rm -rf "$work"
mkdir -p "$work"

run() {  # NAME [OPTION...]: runs qmhost on the script, output in $work/NAME.*
  local name=$1
  shift
  "$qmhost" run "$case" "$script" --workdir "$work/$name" --record "$work/$name.jsonl" --timeout 300 "$@" \
    >"$work/$name.out" 2>"$work/$name.err"
  local status=$?
  if [[ $status -ne 0 ]]; then
    echo "FAIL: the $name run ended with status $status"
    cat "$work/$name.out" "$work/$name.err"
    exit 1
  fi
}
run scilab6
run scilab5 --scilab "$scilab5" --library "$library5"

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
grep -i "redefining function" "$work/scilab5.out" "$work/scilab5.err" && { echo "FAIL: Scilab 5 warned"; failures=1; }
if [[ $failures -ne 0 ]]; then
  cat "$work/scilab5.out" "$work/scilab5.err"
  exit 1
fi
echo "$(basename "$script") on the Scilab 5 layer ($entries entries): same summary and requests as on Scilab 6"
