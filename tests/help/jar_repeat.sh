#!/usr/bin/env bash
# Builds the help jar with the real Scilab help builder ROUNDS times in a row, each attempt bounded
# by SECONDS, from a copy of the pages: every round must give a jar that opens, within its two
# attempts. A Scilab with Java can hang as it starts (its Tcl thread's start signal can be lost, see
# help/build_jar.sh), rarely: a round that needed its retry is shown with the first attempt's
# message, and counted. Prints each round's time.
# Usage: jar_repeat.sh BUILD_JAR_SH SCILAB_ADV_CLI PYTHON PAGES WORKDIR ROUNDS SECONDS
set -euo pipefail
build_jar=$1 scilab=$2 python=$3 pages=$4 work=$5 rounds=$6 bound=$7
rm -rf "$work" && mkdir -p "$work/help"
# The builder writes the jar to PAGES/../../jar and its working files beside the pages.
cp -r "$pages" "$work/help/en_US"
jar=$work/jar/scilab_en_US_help.jar
retried=0
for round in $(seq "$rounds"); do
  if ! "$build_jar" "$scilab" "$work/help/en_US" "$jar" "$bound" >"$work/out" 2>&1; then
    cat "$work/out" >&2
    echo "round $round: the help jar was not built" >&2
    exit 1
  fi
  built=$(grep '^help: the help jar was built' "$work/out")
  echo "round $round: ${built#help: }"
  if [[ $built != *"(attempt 1 of"* ]]; then
    grep '^help: ' "$work/out" | grep -v '^help: the help jar was built' || true
    retried=$((retried + 1))
  fi
  "$python" -m zipfile -t "$jar" >/dev/null
done
echo "$rounds rounds, $retried retried"
