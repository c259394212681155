#!/usr/bin/env bash
# Runs the channel probes under Wine in a throwaway prefix shared by these tests (made once by the
# setup fixture, removed by the cleanup fixture), with an Xvfb display for the time-out prompt.
#   wine_run.sh setup STATE_DIR
#   wine_run.sh cleanup STATE_DIR
#   wine_run.sh probe STATE_DIR PROBE_EXE FUNCTIONS_DLL STANDIN_DIR CASE
#   wine_run.sh prompt STATE_DIR PROBE_EXE PRESS_EXE FUNCTIONS_DLL STANDIN_DIR retry|cancel
#   wine_run.sh program STATE_DIR EXE ARGS...
# Every Wine process runs under `timeout`, so none outlives its test.
set -euo pipefail
what=$1 state=$2
shift 2
export WINEPREFIX=$state/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64

# Every Wine process of these tests sees the one display, so that Wine's desktop, made by the
# first of them, is on it.
[[ -s $state/display ]] && export DISPLAY=:$(cat "$state/display")

case $what in
  setup)
    rm -rf "$state"
    mkdir -p "$state"
    # One display for the prompts of every test, started apart from this test's process group.
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$state/display" </dev/null >/dev/null 2>&1 &
    echo $! >"$state/xvfb.pid"
    for _ in $(seq 600); do [[ -s $state/display ]] && break; sleep 0.1; done
    [[ -s $state/display ]] || { echo "Xvfb did not start"; exit 1; }
    export DISPLAY=:$(cat "$state/display")
    timeout -k 5 120 wineboot -i >/dev/null 2>&1
    echo "prefix $WINEPREFIX, display $DISPLAY"
    ;;
  cleanup)
    timeout 30 wineserver -k 2>/dev/null || true
    [[ -f $state/xvfb.pid ]] && kill "$(cat "$state/xvfb.pid")" 2>/dev/null || true
    rm -rf "$state"
    ;;
  probe)
    probe=$1 dll=$2 standins=$3 case=$4
    timeout -k 5 100 wine "$probe" "$dll" "$standins" "$case"
    ;;
  program)
    timeout -k 5 100 wine "$@"
    ;;
  prompt)
    probe=$1 press=$2 dll=$3 standins=$4 answer=$5
    # Retry: the host answers 75 s after the request, during the second wait. Cancel: never.
    if [[ $answer == retry ]]; then case=late-reply; else case=cancel; fi
    timeout -k 5 200 wine "$probe" "$dll" "$standins" "$case" &
    probe_pid=$!
    if ! timeout -k 5 100 wine "$press" "Quillmere:" "Cape-Open interface is not responding." "$answer" 90; then
      kill "$probe_pid" 2>/dev/null || true
      wait "$probe_pid" || true
      exit 1
    fi
    wait "$probe_pid"
    ;;
  *)
    echo "wine_run.sh: unknown step $what" >&2
    exit 2
    ;;
esac
