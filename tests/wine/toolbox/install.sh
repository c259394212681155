#!/usr/bin/env bash
# The Windows toolboxes installed and removed by real ATOMS (Scilab 6.1.1's, on Linux: the same
# macros read a toolbox on every platform) for a user whose Scilab home is new, offline; afterwards
# nothing of them is left there.
# Usage: install.sh SCILAB_CLI VERSION_FILE WORKDIR ARCHIVE...
set -euo pipefail
scilab=$1 version=$2 work=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
# ATOMS unpacks a .zip with unzip where Scilab is not Windows.
command -v unzip >/dev/null || { echo "SKIP: no unzip, with which ATOMS unpacks a .zip here"; exit 77; }
rm -rf "$work" && mkdir -p "$work/home"
cd "$work"
archives=$(IFS=:; echo "$*")
HOME=$work/home QM_ATOMS_ARCHIVES=$archives QM_ATOMS_VERSION_FILE=$version \
  timeout --kill-after=10 300 "$scilab" -nwni -quit -f "$here/install.sce" </dev/null | tee "$work/out"
(( $(grep -c "installed and removed" "$work/out") == $# )) || { echo "atoms: not every archive went through" >&2; exit 1; }
left=$(find "$work/home" -path '*/atoms/*' -type f)
[[ -z $left ]] || { echo "atoms: left after atomsRemove: $left" >&2; exit 1; }
echo "atoms: $# Windows toolboxes installed and removed"
