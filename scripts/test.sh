#!/usr/bin/env bash
# The whole test run on a fresh Debian 12 machine: install, build, run every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
cd build
# Every test of the native build, then the unit and host tests again as built with AddressSanitizer
# and UndefinedBehaviorSanitizer (build/asan, label "sanitize"); the arguments select in both.
status=0
ctest --output-on-failure --timeout 600 "$@" || status=$?
ctest --test-dir asan --output-on-failure --timeout 600 "$@" || status=$?
exit $status
