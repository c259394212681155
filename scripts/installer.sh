#!/usr/bin/env bash
# Makes the installers from a dist folder (scripts/dist.sh) with makensis: for 64-bit Windows,
# quillmere-setup-<version>.exe, carrying every row, and for 32-bit Windows,
# quillmere-setup-<version>-32bit.exe, carrying the 32-bit rows. With a certificate in the
# environment (scripts/sign.sh) each installer and the uninstaller inside it are signed. OUT gets
# the two installers and SHA256SUMS listing them; nothing is written there when a step fails.
#   scripts/installer.sh DIST OUT
set -euo pipefail
cd "$(dirname "$0")/.."
[[ $# -eq 2 ]] || { echo "usage: scripts/installer.sh DIST OUT" >&2; exit 2; }
dist=$1 out=$2
[[ -f $dist/VERSION && -f $dist/installer/rows.nsh ]] ||
  { echo "installer: $dist is no dist folder (scripts/dist.sh makes one)" >&2; exit 1; }
version=$(head -n1 "$dist/VERSION" | tr -d '\r')
scripts/sign.sh check "$dist/qmhost.exe"

made=
[[ -d $out ]] || made=$out
mkdir -p "$out"
# makensis runs in the script's folder: hand it absolute paths.
out=$(cd "$out" && pwd)
stage=$(mktemp -d "$out/.installer.XXXXXX")
# On failure the stage goes, and OUT with it when this run made it.
trap 'rm -rf "$stage"; [[ -z $made || -e $out/SHA256SUMS ]] || rmdir "$out"' EXIT
sign=()
[[ -n ${QM_SIGN_CERT:-} ]] && sign=("-DSIGN=$PWD/scripts/sign.sh")
for target in amd64-unicode:quillmere-setup-$version.exe x86-unicode:quillmere-setup-$version-32bit.exe; do
  name=${target#*:}
  makensis -V2 "-DTARGET=${target%%:*}" "-DDIST=$(cd "$dist" && pwd)" "-DOUTFILE=$stage/$name" \
    "${sign[@]}" installer/quillmere.nsi >"$stage/makensis.log" ||
    { cat "$stage/makensis.log" >&2; exit 1; }
  scripts/sign.sh "$stage/$name"
done
(cd "$stage" && sha256sum "quillmere-setup-$version.exe" "quillmere-setup-$version-32bit.exe" >SHA256SUMS)
mv "$stage/quillmere-setup-$version.exe" "$stage/quillmere-setup-$version-32bit.exe" "$stage/SHA256SUMS" "$out/"
echo "installer: quillmere-setup-$version.exe (64-bit Windows) and quillmere-setup-$version-32bit.exe (32-bit Windows) in $out/"
