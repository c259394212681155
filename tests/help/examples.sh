#!/usr/bin/env bash
# Runs every function's example from the reference in real Scilab against qmhost: the examples that
# script authors copy must run as written.
# Usage: examples.sh PYTHON QMHOST WORKDIR
set -euo pipefail
python=$1 qmhost=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work"
"$python" "$here/../../help/functions.py" examples "$work/examples.sce"
exec "$qmhost" run "$here/examples.json" "$work/examples.sce" --workdir "$work/scilab"
