#!/usr/bin/env bash
# Runs a test in the real Scilab 5 whose launcher QM_SCILAB5 names (bin/scilab-cli of Scilab 5.2 to
# 5.5, or bin/scilab of any Scilab 5, which qmhost starts with -nwni), with the Linux build of the
# Scilab 5 gateway for that Scilab's release; without QM_SCILAB5 the test is skipped (status 77).
# Usage: real5.sh BUILDS COMMAND [ARG...]
# BUILDS has a line "RELEASE FOLDER ENTRIES" for each Scilab 5 release (5.1, ..., 5.5): the folder
# of its build (functions.so, loader5.sce) and the build's number of entries. In the arguments,
# @SCILAB5@, @LIBRARY5@ and @ENTRIES@ stand for the launcher, that folder and that number.
set -uo pipefail
builds=$1
shift
if [[ -z ${QM_SCILAB5-} ]]; then
  echo "skipped: set QM_SCILAB5 to the launcher of a Scilab 5 (.../bin/scilab-cli, or .../bin/scilab) to run this test"
  exit 77
fi
[[ -x $QM_SCILAB5 ]] || { echo "FAIL: QM_SCILAB5=$QM_SCILAB5 is no program"; exit 1; }

# Its release, from getversion() ("scilab-5.5.2"), which Scilab 5.1 has too.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
timeout 120 "$QM_SCILAB5" -nwni -nb -e "mputl(getversion(), \"$tmp/version\"); exit" </dev/null >"$tmp/out" 2>&1
version=$(sed -n 's/^scilab-\([0-9]*\.[0-9]*\).*/\1/p' "$tmp/version" 2>/dev/null)
if [[ -z $version ]]; then
  echo "FAIL: $QM_SCILAB5 did not tell its version"
  cat "$tmp/out"
  exit 1
fi
read -r _ library entries < <(awk -v r="$version" '$1 == r' "$builds")
if [[ -z ${library-} ]]; then
  echo "FAIL: no Scilab 5 build serves Scilab $version ($QM_SCILAB5)"
  exit 1
fi
echo "Scilab $version ($QM_SCILAB5), the build in $library ($entries entries)"
args=()
for arg in "$@"; do
  arg=${arg//@SCILAB5@/$QM_SCILAB5}
  arg=${arg//@LIBRARY5@/$library}
  args+=("${arg//@ENTRIES@/$entries}")
done
"${args[@]}"
