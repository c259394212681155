#!/usr/bin/env bash
# Configures and builds the native tree (and, through it, the Windows builds) into build/, and the
# sanitizer build of the unit and host tests into build/asan.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
cmake --preset asan >/dev/null
cmake --build --preset asan
