#!/usr/bin/env bash
# Gives every argument of every function, in turn, a value of the wrong type and one of the wrong
# size, in real Scilab against qmhost, and checks each message against the reference: the argument
# kinds of the table of functions must be the ones that the gateway reads. Nothing may reach the host
# (--lenient: the script sets no product).
# Usage: refusals.sh PYTHON QMHOST WORKDIR
set -euo pipefail
python=$1 qmhost=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work"
"$python" "$here/../../help/functions.py" refusals "$work/refusals.sce"
"$qmhost" run "$here/examples.json" "$work/refusals.sce" --workdir "$work/scilab" --lenient | tee "$work/out.txt"
grep -qx "Requests: 0" "$work/out.txt" || { echo "refusals: a refused call reached the host" >&2; exit 1; }
