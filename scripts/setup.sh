#!/usr/bin/env bash
# Installs the Debian packages that the project needs. Idempotent.
#   scripts/setup.sh         everything: building, running and testing, the Windows cross builds
#                            and Wine, the fuzzer, and Scilab with Java and its own help for the
#                            help jar and the help browser test
#   scripts/setup.sh --run   only what building qmhost and the gateway and running a script needs,
#                            and, where Scilab with Java is installed, what building its help jar
#                            needs besides
set -euo pipefail
run=(build-essential cmake ninja-build scilab-cli scilab-include nlohmann-json3-dev)
full=(
  "${run[@]}" pkg-config python3
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  scilab scilab-doc
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine wine64 xvfb xdotool x11-apps imagemagick tmux
  nsis unzip
)
case ${1:-} in
  --run) packages=("${run[@]}")
         # scripts/run-example.sh builds the help jar with Scilab with Java (headless: no display).
         if command -v scilab-adv-cli >/dev/null; then packages+=(python3); fi ;;
  "") packages=("${full[@]}") ;;
  *) echo "usage: scripts/setup.sh [--run]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
