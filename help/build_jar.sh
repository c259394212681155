#!/usr/bin/env bash
# Builds the help jar from the pages with Scilab's help builder (xmltojar in Scilab with Java).
# Usage: build_jar.sh SCILAB_ADV_CLI PAGES JAR [SECONDS]
#
# The builder runs without any display: Scilab's own switches keep Tk out and start Java headless,
# and JOGL is told not to look for OpenGL, so no X server, AWT thread or OpenGL stack is there to
# hang it (one run under Xvfb once slept in a futex wait for 23 minutes). Scilab itself can still
# hang as it starts, rarely (seen about once in a hundred starts on a loaded machine): every Scilab
# with Java starts Tcl (SCI_DISABLE_TK leaves Tcl on), and the signal by which Tcl's thread says it
# is ready can come before the main thread waits for it, which then waits for ever (gdb: the main
# thread in OpenTCLsci waiting for InterpReady, Tcl's thread idle in startTclLoop). So each attempt is bounded
# (SECONDS, 300 by default): at the bound its whole process group is ended (TERM, then KILL 10 s
# later), and a failed attempt is tried once more. Exits 1, saying which attempt failed how, when
# neither gave the jar.
set -uo pipefail
scilab=$1 pages=$2 jar=$3 bound=${4:-300}
here=$(cd "$(dirname "$0")" && pwd)
attempts=2

for attempt in $(seq "$attempts"); do
  # What an earlier attempt left half-written is not taken for the jar.
  rm -rf "$jar" "$pages/scilab_en_US_help"
  start=${EPOCHREALTIME/./}
  # timeout puts the builder in a process group of its own and signals all of it.
  env -u DISPLAY SCI_DISABLE_TK=1 SCI_JAVA_ENABLE_HEADLESS=1 \
    JAVA_TOOL_OPTIONS="${JAVA_TOOL_OPTIONS:+$JAVA_TOOL_OPTIONS }-Djogl.disable.opengles -Djogl.disable.opengldesktop" \
    timeout --kill-after=10 "$bound" \
    "$scilab" -nouserstartup -nb -quit -f "$here/build_jar.sce" -args "$pages" "$jar" </dev/null
  status=$?
  tenths=$(((${EPOCHREALTIME/./} - start) / 100000))
  took=$((tenths / 10)).$((tenths % 10))
  if [[ $status -eq 0 && -f $jar ]]; then
    echo "help: the help jar was built in $took s (attempt $attempt of $attempts)"
    exit 0
  fi
  case $status in
    124 | 137) what="did not finish within its bound of $bound s and was ended" ;;
    0) what="ended without writing $jar" ;;
    *) what="failed with exit status $status" ;;
  esac
  echo "help: Scilab's help builder (xmltojar) $what (attempt $attempt of $attempts, after $took s)" >&2
done
echo "help: the help jar was not built: both attempts of Scilab's help builder failed" >&2
exit 1
