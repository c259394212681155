#!/usr/bin/env bash
# The whole test run on a fresh Debian 12 machine: install, build, run every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
cd build
# Every test of the native build, then the unit and host tests again as built with AddressSanitizer
# and UndefinedBehaviorSanitizer (build/asan, label "sanitize"); the arguments select in both. Two
# at a time: the tests that wait (time-outs, Wine, Scilab starting) overlap; those that share a Wine
# prefix or the time-out box hold a resource lock, and the figures' tests run alone.
status=0
ctest --output-on-failure --timeout 600 -j2 "$@" || status=$?
ctest --test-dir asan --output-on-failure --timeout 600 -j2 "$@" || status=$?
exit $status
