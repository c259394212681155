#!/usr/bin/env bash
# Runs one end-to-end script against qmhost in a fresh working directory, with the traffic record
# where the script can read it (QM_RECORD). The scripts try the functions one by one rather than
# play a unit operation: they leave products unset and send numbers that are not finite on purpose,
# so the run is lenient.
# Usage: run_case.sh QMHOST CASE.json SCRIPT.sce WORKDIR [QMHOST-OPTION...]
set -euo pipefail
qmhost=$1 case=$2 script=$3 workdir=$4
shift 4
rm -rf "$workdir"
mkdir -p "$workdir"
export QM_RECORD="$workdir/record.jsonl"
export QM_SCILAB_TESTS="$(cd "$(dirname "$0")" && pwd)"
exec "$qmhost" run "$case" "$script" --workdir "$workdir" --record "$QM_RECORD" --quiet --lenient "$@"
