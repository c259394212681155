#!/usr/bin/env bash
# The main job: installs what running a script needs, builds qmhost and the Scilab 6 gateway alone
# (into build-run/, no Windows builds, no tests), and runs the mixer example through real Scilab
# against qmhost, printing the run's summary. Arguments are passed on to qmhost (--record FILE,
# --verbose, ...). scripts/test.sh builds and tests everything.
#
# Where Scilab with Java is installed (Debian's scilab package: scilab-adv-cli), it also builds the
# help jar next to the gateway's loader, so that `help getFeedProp` works in that Scilab; scilab-cli
# alone has no help browser, and the reference is docs/functions.md.
set -euo pipefail
cd "$(dirname "$0")/.."
parts="channel;host;gateway6"
command -v scilab-adv-cli >/dev/null && parts+=";help"
scripts/setup.sh --run
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_NO_WINDOWS=ON "-DQM_PARTS=$parts" >/dev/null
cmake --build build-run --target qmhost functions
if [[ $parts == *help* ]]; then
  # The help is a convenience: the example runs without it, and its build may take no longer than this.
  echo "Building the help jar with Scilab's help builder (log: build-run/help-jar.log)"
  timeout -k 10 600 cmake --build build-run --target scilab_help >build-run/help-jar.log 2>&1 ||
    echo "run-example: the help jar was not built (build-run/help-jar.log); the reference is docs/functions.md" >&2
fi
exec build-run/host/qmhost run examples/mixer/case.json examples/mixer/mixer.sce "$@"
