#!/usr/bin/env bash
# One run of qmhost.exe under Wine, in the prefix of the Wine channel tests, against the stand-in
# Scilab (tests/wine/host/scilab.cpp) that loads the real 64-bit Scilab 6 functions.dll.
#   qmhost_wine.sh CASE STATE_DIR QMHOST_EXE FUNCTIONS_DLL STANDIN_DIR LOADER_SCE WORK_DIR
# CASE: run, record, installed-scilab, failing-script, timeout, workdir-in-use, host-killed, claim-race, ctrl-c,
# unicode-latin1, unicode-cyrillic, unicode-cjk, console-text. Every Wine process runs under `timeout`, and the
# checks end with no process of the run left.
set -uo pipefail
what=$1 state=$2 qmhost=$3 dll=$4 standins=$5 loader=$6 work=$7
export WINEPREFIX=$state/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
# Wine reads Unix file names and arguments in the locale's encoding: UTF-8, as this file is.
export LC_ALL=C.UTF-8
[[ -s $state/display ]] && export DISPLAY=:$(cat "$state/display")

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
win() { echo "Z:${1//\//\\}"; }
# The value of NAME= in the output of the last run.
value() { grep -a "^$1=" "$work/out" | head -1 | cut -d= -f2- | tr -d '\r'; }
# Runs qmhost.exe with the given script lines and options (in a console of its own when in_console
# is set); status in $status, output in out/err. The stand-in sets no product: the runs are lenient,
# so that the product that the case gives does not fail them.
qmhost() {
  local script=$1
  shift
  printf '%s\n' $script >"$work/script.sce"
  local program=("$qmhost")
  [[ -n ${in_console:-} ]] && program=("$standins/scilab.exe" console "$(win "$qmhost")")
  timeout -k 5 60 wine "${program[@]}" run "$(win "$work/case.json")" "$(win "$work/script.sce")" \
    --scilab "$(win "$standins/scilab.exe")" --library "$(win "$work/lib")" --lenient "$@" >"$work/out" 2>"$work/err"
  status=$?
  echo "--- qmhost $* -> $status"; cat "$work/out" "$work/err"
}
alive() { timeout -k 5 30 wine "$standins/scilab.exe" alive "$1"; }
expect_gone() {
  local name pid
  for name in "$@"; do
    pid=$(value "$name")
    [[ -n $pid ]] || { fail "no $name in the output"; continue; }
    alive "$pid" && fail "$name $pid still runs"
  done
}
expect() { grep -aqF -- "$2" "$work/$1" || fail "$1 lacks: $2"; }

rm -rf "$work"
mkdir -p "$work/lib" "$work/dir"
cp "$dll" "$loader" "$work/lib/"
cat >"$work/case.json" <<'EOF'
{"unit": {"name": "Wine unit", "feeds": 2, "products": 1}, "compounds": ["methanol", "water"]}
EOF

case $what in
  run)
    # A normal run in a fresh temporary directory: the calls answered, the summary and the record;
    # what the script left running ends with the run.
    qmhost "show spawn getUnitOperationName getNumberOfFeeds getNumberOfProducts" --record "$(win "$work/record.jsonl")"
    [[ $status == 0 ]] || fail "status $status, expected 0"
    expect out "channel=qm_"
    expect out "getUnitOperationName = Wine unit"
    expect out "getNumberOfFeeds = 2"
    expect out "getNumberOfProducts = 1"
    expect out "== qmhost summary: Wine unit"
    [[ $(wc -l <"$work/record.jsonl") == 3 ]] || fail "the record holds $(wc -l <"$work/record.jsonl") lines, expected 3"
    expect record.jsonl '{"seq":1,"code":12,"request":"unit-operation name","fields":{},"bytes":"0c000000","status":0'
    expect record.jsonl '"reply":{"name":"Wine unit"}'
    expect record.jsonl '"reply":{"count":2}'
    expect record.jsonl '"reply":{"count":1}'
    workdir=$(value workdir)
    [[ $workdir == *qmhost-* ]] || fail "working directory $workdir is not a fresh one"
    [[ $(value temp) == "$workdir\\" ]] || fail "Scilab's temporary directory $(value temp) is not the run's folder"
    unix=$(timeout -k 5 30 winepath -u "$workdir" 2>/dev/null)
    [[ -n $unix && ! -e $unix ]] || fail "the working directory $workdir ($unix) is left"
    expect_gone pid child
    ;;
  installed-scilab)
    # Without --scilab: the console Scilab of the newest release installed where Scilab's installer
    # puts it, by release number, skipping a folder without it. The prefix's Program Files folders
    # get copies of the stand-in for the time of the test.
    installs=()
    for install in "Program Files/scilab-6.1.1" "Program Files/scilab-2024.0.0" "Program Files/scilab-2024.1.0" \
                   "Program Files (x86)/scilab-2023.1.0" "Program Files/scilab-2026.0.0"; do
      installs+=("$WINEPREFIX/drive_c/$install")
      mkdir -p "$WINEPREFIX/drive_c/$install/bin"
      [[ $install == *2026* ]] && continue
      cp "$standins/scilab.exe" "$WINEPREFIX/drive_c/$install/bin/WScilex-cli.exe"
      cp -r "$standins/standins" "$WINEPREFIX/drive_c/$install/bin/"
    done
    printf '%s\n' show getUnitOperationName >"$work/script.sce"
    timeout -k 5 60 wine "$qmhost" run "$(win "$work/case.json")" "$(win "$work/script.sce")" \
      --library "$(win "$work/lib")" --lenient >"$work/out" 2>"$work/err"
    status=$?
    cat "$work/out" "$work/err"
    rm -rf "${installs[@]}"
    [[ $status == 0 ]] || fail "status $status, expected 0"
    expect out 'program=C:\Program Files\scilab-2024.1.0\bin\WScilex-cli.exe'
    expect out "getUnitOperationName = Wine unit"
    expect_gone pid
    ;;
  failing-script)
    # A case without the unit's name: the script's call fails with the host's text, and the run
    # with it, as an uncaught Scilab error does; the objects and ID go all the same.
    echo '{"compounds": 2}' >"$work/case.json"
    qmhost "show getUnitOperationName getNumberOfFeeds" --workdir "$(win "$work/dir")"
    [[ $status == 1 ]] || fail "status $status, expected 1"
    expect out 'no unit operation name ("unit": {"name": ...})'
    expect err "qmhost: Scilab ended with exit status 1"
    expect out "Requests: 1"
    [[ -e $work/dir/ID ]] && fail "ID is left"
    expect_gone pid
    ;;
  timeout)
    # A script that hangs, with a child of its own: --timeout ends the job, so both go. The time-out
    # leaves the stand-in time to start both, however slowly Wine starts.
    qmhost "show spawn hang" --timeout 20 --workdir "$(win "$work/dir")"
    [[ $status == 2 ]] || fail "status $status, expected 2"
    expect err "qmhost: Scilab did not end within 20 s (--timeout); stopped it"
    [[ -e $work/dir/ID ]] && fail "ID is left"
    expect_gone pid child
    ;;
  workdir-in-use)
    # A working directory that cannot be made is refused with the system's reason.
    qmhost "show" --workdir "$(win "$work/case.json")\\work"
    [[ $status == 2 ]] || fail "status $status with a working directory inside a file, expected 2"
    expect err "qmhost: cannot use the working directory $(win "$work/case.json")\\work: not a directory"
    # An ID of an ended run is replaced; one of a running run refuses the second run and stays.
    echo -ne 'qm_999999_1_0\r\n' >"$work/dir/ID"
    qmhost "show" --workdir "$(win "$work/dir")"
    [[ $status == 0 ]] || fail "status $status, expected 0 with a stale ID"
    expect err "left by an ended run (channel qm_999999_1_0)"
    printf '%s\n' show hang >"$work/script.sce"
    # The first run lasts until its time-out, long enough for the second, however slowly Wine starts.
    timeout -k 5 90 wine "$qmhost" run "$(win "$work/case.json")" "$(win "$work/script.sce")" --timeout 40 \
      --scilab "$(win "$standins/scilab.exe")" --library "$(win "$work/lib")" --workdir "$(win "$work/dir")" \
      >"$work/first.out" 2>"$work/first.err" &
    first=$!
    # Waits up to a minute: Wine starts slowly on a busy machine.
    for _ in $(seq 600); do grep -aq '^pid=' "$work/first.out" 2>/dev/null && break; sleep 0.1; done
    channel=$(grep -a '^channel=' "$work/first.out" | cut -d= -f2 | tr -d '\r')
    [[ -n $channel ]] || fail "the first run did not start"
    qmhost "show" --workdir "$(win "$work/dir")"
    [[ $status == 2 ]] || fail "status $status of the second run, expected 2"
    expect err "its ID file names the channel \"$channel\" of another run"
    [[ $(head -1 "$work/dir/ID" | tr -d '\r') == "$channel" ]] || fail "the first run's ID was touched"
    wait "$first"
    [[ $? == 2 ]] || fail "the first run did not end by its time-out"
    cp "$work/first.out" "$work/out"
    [[ -e $work/dir/ID ]] && fail "ID is left"
    expect_gone pid
    ;;
  host-killed)
    # qmhost ended from outside: the job goes with its last handle, so Scilab and its child end;
    # the ID left behind is replaced by the next run.
    printf '%s\n' show spawn hang >"$work/script.sce"
    timeout -k 5 60 wine "$qmhost" run "$(win "$work/case.json")" "$(win "$work/script.sce")" \
      --scilab "$(win "$standins/scilab.exe")" --library "$(win "$work/lib")" --workdir "$(win "$work/dir")" \
      >"$work/out" 2>"$work/err" &
    first=$!
    for _ in $(seq 600); do grep -aq '^child=' "$work/out" 2>/dev/null && break; sleep 0.1; done
    channel=$(value channel)
    host=$(echo "$channel" | cut -d_ -f2)
    [[ -n $host ]] || fail "the run did not start"
    timeout -k 5 30 wine "$standins/scilab.exe" kill "$host" || fail "cannot end qmhost ($host)"
    wait "$first"
    cat "$work/out" "$work/err"
    expect_gone pid child
    [[ $(head -1 "$work/dir/ID" | tr -d '\r') == "$channel" ]] || fail "the killed run left no ID"
    folder=$(timeout -k 5 30 winepath -u "$(value temp)" 2>/dev/null)
    [[ -n $folder && -d $folder ]] || fail "the killed run left no folder ($(value temp))"
    qmhost "show" --workdir "$(win "$work/dir")"
    [[ $status == 0 ]] || fail "status $status of the next run, expected 0"
    expect err "left by an ended run (channel $channel)"
    [[ -e $work/dir/ID ]] && fail "ID is left"
    [[ -n $folder && -e $folder ]] && fail "the killed run's folder $folder is left"
    ;;
  claim-race)
    # Runs that start at once in a folder holding the ID of an ended run: one takes the folder and
    # the others are refused. The winner, killed, leaves its ID and its folder, which the next run
    # replaces and removes.
    echo -ne 'qm_999999_1_0\r\n' >"$work/dir/ID"
    printf '%s\n' show hang >"$work/script.sce"
    runs=()
    for i in 1 2 3 4; do
      timeout -k 5 60 wine "$qmhost" run "$(win "$work/case.json")" "$(win "$work/script.sce")" --timeout 50 --verbose \
        --scilab "$(win "$standins/scilab.exe")" --library "$(win "$work/lib")" --workdir "$(win "$work/dir")" \
        >"$work/race$i.out" 2>"$work/race$i.err" &
      runs+=($!)
    done
    # Every run either refused or with its script started.
    for _ in $(seq 450); do
      (( $(cat "$work"/race?.err | grep -ac " is in use: ") + $(cat "$work"/race?.out | grep -ac '^pid=') == 4 )) && break
      sleep 0.1
    done
    winners=$(cat "$work"/race?.out | grep -ac '^pid=')
    channel=$(cat "$work"/race?.out | grep -a '^channel=' | head -1 | cut -d= -f2 | tr -d '\r')
    # Wine hands out freed process ids again at once: a loser may find the stale ID's id taken by
    # a new process and refuse the folder for it, which is safe too.
    refused=$(cat "$work"/race?.err | grep -ac " is in use: its ID file names the channel \"qm_")
    echo "--- $winners took the folder, $refused refused"
    [[ $winners == 1 && $refused == 3 ]] || { fail "$winners runs took the folder, $refused refused"; head "$work"/race?.*; }
    folder=$(grep -ah '^temp=' "$work"/race?.out | head -1 | cut -d= -f2- | tr -d '\r')
    for host in $(cat "$work"/race?.out | grep -a '^channel=' | cut -d_ -f2); do
      timeout -k 5 30 wine "$standins/scilab.exe" kill "$host" || fail "cannot end qmhost ($host)"
    done
    wait "${runs[@]}"
    [[ $(head -1 "$work/dir/ID" | tr -d '\r') == "$channel" ]] || fail "the winner's ID is not left"
    qmhost "show" --workdir "$(win "$work/dir")"
    [[ $status == 0 ]] || fail "status $status of the next run, expected 0"
    expect err "left by an ended run (channel $channel)"
    [[ -e $work/dir/ID ]] && fail "ID is left"
    unix=$(timeout -k 5 30 winepath -u "$folder" 2>/dev/null)
    [[ -n $unix && ! -e $unix ]] || fail "the killed run's folder $folder ($unix) is left"
    ;;
  ctrl-c)
    # Ctrl+C from a program of the console (one of its own, made by the launcher): qmhost stops the
    # job and cleans up.
    in_console=1 qmhost "show ctrlc" --workdir "$(win "$work/dir")"
    if grep -aq "no console for Ctrl+C" "$work/out"; then
      echo "SKIP: Wine gave these programs no console to send Ctrl+C in"
      exit 77
    fi
    [[ $status == 130 ]] || fail "status $status, expected 130"
    expect err "qmhost: interrupted by Ctrl+C; stopped Scilab"
    [[ -e $work/dir/ID ]] && fail "ID is left"
    expect_gone pid
    ;;
  record)
    # The gateway's own record (QUILLMERE_RECORD, read from the process's environment) beside
    # qmhost.exe's --record of the same run: equal byte for byte, lines ending with LF. A record
    # file that cannot be opened is said once on the console, and the calls go on.
    export QUILLMERE_RECORD
    QUILLMERE_RECORD=$(win "$work/gateway.jsonl")
    qmhost "getUnitOperationName getNumberOfFeeds getNumberOfProducts" --record "$(win "$work/record.jsonl")"
    [[ $status == 0 ]] || fail "status $status, expected 0"
    [[ $(wc -l <"$work/record.jsonl") == 3 ]] || fail "qmhost's record holds $(wc -l <"$work/record.jsonl") lines, expected 3"
    cmp "$work/gateway.jsonl" "$work/record.jsonl" || fail "the gateway's record differs from qmhost's"
    grep -q $'\r' "$work/gateway.jsonl" && fail "the record has CR line ends"
    QUILLMERE_RECORD=$(win "$work/dir")
    qmhost "getUnitOperationName getNumberOfFeeds"
    unset QUILLMERE_RECORD
    [[ $status == 0 ]] || fail "status $status, expected 0"
    expect out "getNumberOfFeeds = 2"
    said="Quillmere gateway: QUILLMERE_RECORD names \"$(win "$work/dir")\", which cannot be opened ("
    [[ $(grep -acF -- "$said" "$work/out") == 1 ]] || fail "not said once: $said"
    ;;
  console-text)
    # A message naming a Cyrillic and CJK path, written to a console: Wine shows a console on a
    # terminal (here one of `script`) and writes what it is given in UTF-8 there, escape sequences
    # between words; the path must come out whole.
    missing='Z:\Юрий\田中.sce'
    # A gateway and a Scilab are found first, so that the script is what qmhost.exe reports.
    timeout -k 5 60 script -qec "wine '$qmhost' run '$(win "$work/case.json")' '$missing' --scilab '$(win "$standins/scilab.exe")' --library '$(win "$work/lib")'" /dev/null >"$work/out" 2>&1
    status=$?
    cat -v "$work/out"
    [[ $status == 2 ]] || fail "status $status, expected 2"
    expect out "$missing"
    ;;
  unicode-*)
    # Every path qmhost.exe is given or makes lies under a folder named in another script than
    # ASCII, TEMP too (as under C:\users\<name>\Temp): the run in its own folder under TEMP, then
    # in a --workdir. Each run succeeds, its folder goes, and the record is where it was asked for.
    case $what in
      unicode-latin1) name=Jürgen ;;
      unicode-cyrillic) name=Юрий ;;
      unicode-cjk) name=田中 ;;
    esac
    home="$work/$name"
    mkdir -p "$home/Temp" "$home/lib $name"
    cp "$dll" "$loader" "$home/lib $name/"
    cp "$work/case.json" "$home/case $name.json"
    printf '%s\n' show spawn getUnitOperationName getNumberOfFeeds >"$home/$name.sce"
    for dir in "" "$home/workdir $name"; do
      options=(--scilab "$(win "$standins/scilab.exe")" --library "$(win "$home/lib $name")"
               --record "$(win "$home/record $name.jsonl")" --lenient)
      [[ -n $dir ]] && options+=(--workdir "$(win "$dir")")
      rm -f "$home/record $name.jsonl"
      timeout -k 5 60 wine "$standins/scilab.exe" with-temp "$(win "$home/Temp")" "$(win "$qmhost")" \
        run "$(win "$home/case $name.json")" "$(win "$home/$name.sce")" "${options[@]}" >"$work/out" 2>"$work/err"
      status=$?
      echo "--- qmhost ${dir:+--workdir $dir} -> $status"; cat "$work/out" "$work/err"
      [[ $status == 0 ]] || fail "status $status, expected 0"
      expect out "getUnitOperationName = Wine unit"
      expect out "getNumberOfFeeds = 2"
      [[ $(wc -l <"$home/record $name.jsonl") == 2 ]] || fail "no record of two lines at $home/record $name.jsonl"
      temp=$(value temp)
      [[ $temp == "$(win "$home/Temp")\\qmhost-"* ]] || fail "Scilab's temporary directory $temp is not under TEMP"
      if [[ -n $dir ]]; then
        [[ $(value workdir) == "$(win "$dir")" ]] || fail "working directory $(value workdir), expected $(win "$dir")"
        [[ -e $dir/ID ]] && fail "ID is left in $dir"
      else
        [[ $(value workdir)\\ == "$temp" ]] || fail "working directory $(value workdir) is not the run's folder"
      fi
      [[ -z $(ls -A "$home/Temp") ]] || fail "the run left $(ls -A "$home/Temp") in TEMP"
      expect_gone pid child
    done
    ;;
  *)
    echo "qmhost_wine.sh: unknown case $what" >&2
    exit 2
    ;;
esac

[[ $failures == 0 ]] || exit 1
echo PASS
