#!/usr/bin/env bash
# The main job: installs what running a script needs, builds qmhost and the Scilab 6 gateway alone
# (into build-run/, no Windows builds, no tests), and runs the mixer example through real Scilab
# against qmhost, printing the run's summary. Arguments are passed on to qmhost (--record FILE,
# --verbose, ...). scripts/test.sh builds and tests everything.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --run
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_NO_WINDOWS=ON \
      "-DQM_PARTS=channel;host;gateway6" >/dev/null
cmake --build build-run
exec build-run/host/qmhost run examples/mixer/case.json examples/mixer/mixer.sce "$@"
