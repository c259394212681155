#!/usr/bin/env bash
# Runs help_browser.sce in Scilab with Java under Xvfb, each attempt bounded. Scilab with Java can
# hang as it starts (the lost start signal of its Tcl thread that help/build_jar.sh describes): an
# attempt that reaches its bound is ended, whole, and tried once more, saying so; an attempt that
# ends with a failure is the test's verdict, never retried.
# Usage: help_browser.sh XVFB_RUN SCILAB_ADV_CLI SCRIPT [SECONDS]
set -uo pipefail
xvfb_run=$1 scilab=$2 script=$3 bound=${4:-180}
attempts=2
for attempt in $(seq "$attempts"); do
  # timeout puts xvfb-run, its X server and Scilab in a process group of their own and ends all of it.
  timeout --kill-after=10 "$bound" "$xvfb_run" -a "$scilab" -nouserstartup -nb -f "$script" </dev/null
  status=$?
  case $status in
    124 | 137) echo "help browser: Scilab did not end within $bound s and was ended (attempt $attempt of $attempts)" >&2 ;;
    *) exit $status ;;
  esac
done
echo "help browser: no attempt ended" >&2
exit 1
