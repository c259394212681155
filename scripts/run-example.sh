#!/usr/bin/env bash
# The main job: installs what is needed, builds, and runs the mixer example through real Scilab
# against qmhost, printing the run's summary. Arguments are passed on to qmhost (--record FILE,
# --verbose, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/host/qmhost run examples/mixer/case.json examples/mixer/mixer.sce "$@"
