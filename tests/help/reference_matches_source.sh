#!/usr/bin/env bash
# docs/functions.md must be what help/functions.py writes from help/functions.txt and the table of
# functions (functions.table), the sources of the help pages too: an edit of one without the other
# fails here.
# Usage: reference_matches_source.sh PYTHON SOURCE_DIR SCRATCH.md
set -euo pipefail
python=$1 source=$2 scratch=$3
"$python" "$source/help/functions.py" markdown "$scratch"
if ! diff -u "$source/docs/functions.md" "$scratch"; then
  echo "docs/functions.md differs from help/functions.txt and functions.table: edit the source and run" >&2
  echo "  python3 help/functions.py markdown docs/functions.md" >&2
  exit 1
fi
