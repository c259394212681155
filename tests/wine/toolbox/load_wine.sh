#!/usr/bin/env bash
# The 64-bit Windows toolbox under Wine, in the prefix of the Wine channel tests: unpacked where
# ATOMS installs it for a 64-bit Scilab (SCIHOME\atoms\x64\quillmere\<version>), its functions.dll
# loaded over the stand-ins of Scilab's DLLs; a call without a host fails with the message of a
# channel that could not be opened, a call answered by a host in the probe returns its answer, and
# qmhost.exe runs a script with --library the toolbox's folder, the stand-in Scilab loading the
# toolbox's DLL, and answers its calls.
#   load_wine.sh STATE_DIR ARCHIVE CHANNEL_DIR QMHOST_EXE WORK_DIR
# CHANNEL_DIR is the 64-bit Scilab 6 row's wine-channel folder: probe.exe, the stand-in scilab.exe
# and standins\. Every Wine process runs under `timeout`.
set -uo pipefail
state=$1 archive=$(realpath "$2") channel=$3 qmhost=$4 work=$5
export WINEPREFIX=$state/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
[[ -s $state/display ]] && export DISPLAY=:$(cat "$state/display")

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
win() { echo "Z:${1//\//\\}"; }

rm -rf "$work"
mkdir -p "$work/unpacked"
cmake -E chdir "$work/unpacked" cmake -E tar xf "$archive" || { echo "FAIL: cannot unpack $archive"; exit 1; }
version=$(sed -n 's/^Version: \(.*\)\r$/\1/p' "$work/unpacked/quillmere/DESCRIPTION")
[[ -n $version ]] || { echo "FAIL: no Version in the DESCRIPTION"; exit 1; }
toolbox=$work/scihome/atoms/x64/quillmere/$version
mkdir -p "$(dirname "$toolbox")"
mv "$work/unpacked/quillmere" "$toolbox"

for case in no-id reply; do
  echo "--- probe $case"
  timeout -k 5 100 wine "$channel/probe.exe" "$toolbox/functions.dll" "$channel/standins" "$case" ||
    fail "the probe's case $case"
done

cat >"$work/case.json" <<'JSON'
{"unit": {"name": "Wine unit", "feeds": 2, "products": 1}, "compounds": ["methanol", "water"]}
JSON
printf '%s\n' getUnitOperationName getNumberOfFeeds >"$work/script.sce"
# The stand-in sets no product: the run is lenient.
timeout -k 5 60 wine "$qmhost" run "$(win "$work/case.json")" "$(win "$work/script.sce")" \
  --scilab "$(win "$channel/scilab.exe")" --library "$(win "$toolbox")" --lenient >"$work/out" 2>"$work/err"
status=$?
echo "--- qmhost.exe --library $(win "$toolbox") -> $status"
cat "$work/out" "$work/err"
[[ $status == 0 ]] || fail "status $status, expected 0"
grep -aq "getUnitOperationName = Wine unit" "$work/out" || fail "no answer to getUnitOperationName"
grep -aq "getNumberOfFeeds = 2" "$work/out" || fail "no answer to getNumberOfFeeds"

[[ $failures == 0 ]] || exit 1
echo PASS
