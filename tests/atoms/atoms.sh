#!/usr/bin/env bash
# The toolbox's life for one user, each step in a Scilab of its own, as a user would go: install
# and load it, run the mixer example under qmhost with the gateway from the installed toolbox, then
# a new Scilab that autoloads it, and its removal, after which nothing of it is left; then again,
# removed from a Scilab that has loaded it.
# HOME is a new folder, so Scilab's home (SCIHOME, where ATOMS installs for "user") is new too.
# Usage: atoms.sh SCILAB_CLI ARCHIVE QMHOST MIXER_DIR WORKDIR
set -euo pipefail
scilab=$1 archive=$2 qmhost=$3 mixer=$4 work=$5
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work/home"
cd "$work"
export HOME=$work/home QM_ATOMS_ARCHIVE=$archive QM_ATOMS_WORK=$work QM_ATOMS_TESTS=$here
# Every Scilab is bounded; ATOMS is offline, so none should come near the bound.
run() { timeout --kill-after=10 300 "$scilab" -nwni -quit "$@" </dev/null; }

run -f "$here/install.sce"
installed=$(<"$work/installed.txt")
scihome=$(<"$work/scihome.txt")
[[ $scihome == "$HOME"/* ]] || { echo "atoms: SCIHOME $scihome is not below the test's HOME" >&2; exit 1; }
[[ $installed == "$scihome/atoms/"* ]] || { echo "atoms: installed in $installed, not for the user" >&2; exit 1; }

# The mixer example, the gateway taken from the installed toolbox, in a Scilab that autoloads it
# too: the loader and the script's own loading line then load nothing more.
timeout --kill-after=10 300 "$qmhost" run "$mixer/case.json" --library "$installed" --workdir "$work/mixer" \
  | tee "$work/mixer.txt"
grep -q "already loaded" "$work/mixer.txt" || { echo "atoms: qmhost's Scilab did not autoload the toolbox" >&2; exit 1; }

run -f "$here/autoload.sce"
run -noatomsautoload -f "$here/remove.sce"
# ATOMS keeps its own (empty) archives folder; no file may be left.
left=$(find "$scihome/atoms" -type f)
[[ ! -e $installed && -z $left ]] || { echo "atoms: left after atomsRemove: $installed $left" >&2; exit 1; }

# Removed from a Scilab that has loaded it: it goes when Scilab starts next, and ATOMS keeps the
# copy of its archive then, as the docs say.
run -f "$here/install.sce"
run -f "$here/remove_loaded.sce"
[[ -e $installed ]] || { echo "atoms: removed at once although loaded" >&2; exit 1; }
run -f "$here/next_start.sce"
left=$(find "$scihome/atoms" -type f)
[[ ! -e $installed && $left == "$scihome/atoms/archives/$(basename "$archive")" ]] ||
  { echo "atoms: after the next start: $installed, files left: $left" >&2; exit 1; }
echo "atoms: installed, loaded, autoloaded and removed; removed while loaded at the next start"
