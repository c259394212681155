#!/usr/bin/env bash
# Checks the reference's refusals against the gateway's, in real Scilab against qmhost: the functions
# whose request carries values per compound called before qmInit, then every argument of every
# function given, in turn, values that its kind refuses (wrong type, size, complex, ...); each
# message must be the reference's (so the argument kinds of the table of functions are the ones that
# the gateway reads). Nothing may reach the host (--lenient: the script sets no product).
# Usage: refusals.sh PYTHON QMHOST WORKDIR
set -euo pipefail
python=$1 qmhost=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work"
"$python" "$here/../../help/functions.py" refusals "$work/refusals.sce"
"$qmhost" run "$here/examples.json" "$work/refusals.sce" --workdir "$work/scilab" --lenient | tee "$work/out.txt"
grep -qx "Requests: 0" "$work/out.txt" || { echo "refusals: a refused call reached the host" >&2; exit 1; }
