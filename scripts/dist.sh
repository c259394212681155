#!/usr/bin/env bash
# Lays out every Windows build of `functions` for shipping and zips it: DIST/<row>/ holds
# functions.dll, its loader as the row's build wrote it (loader.sce for Scilab 6; loader5.sce with
# quillmere5.sci for Scilab 5),
# the reference functions.md and a README; the Scilab 6 rows also carry Scilab's help: jar/
# (registered by loader.sce) and the pages it was built from, help/en_US/. DIST/ itself holds
# modscan.exe, its 32-bit build modscan-32bit.exe (for the installer for 32-bit Windows), qmhost.exe,
# the installer template with its rows (installer/quillmere.nsi and installer/rows.nsh, written from
# the release table), a README mapping each Scilab release to its folder
# (scripts/dist/README.txt.in), the case-file reference and an example case and script for
# qmhost.exe (case-file.md, example/), the gateway as an ATOMS toolbox in atoms/ (one archive per
# Scilab 6 row, packed from the row's folder by gateway6/atoms/pack.cmake, and the Linux one the
# native build made), VERSION, LICENSE and SHA256SUMS. Every text file has Windows line ends, as
# Notepad and Scilab 5 expect, the Windows toolboxes' too. The zip, quillmere-gateway-<version>.zip,
# is written beside DIST. With a certificate in the environment (scripts/sign.sh) every DLL and
# program is signed before the toolboxes are packed and the sums are made.
#   scripts/dist.sh [BUILDS [DIST]]
# BUILDS is the folder holding one build folder per row: build/windows (made by scripts/build.sh,
# the default) or build-windows (made by the presets, `cmake --preset <row>`). modscan.exe,
# modscan-32bit.exe, qmhost.exe, the help jar and the Linux toolbox come from the native build
# beside BUILDS (its win64/, win32/, help/jar/ and atoms/, the jar built where Scilab's Java
# packages are installed), or from $MODSCAN, $MODSCAN32, $QMHOST, $HELP_JAR and $ATOMS_LINUX.
# DIST defaults to dist.
# The rows, what they serve and what their READMEs say come from the release table
# (cmake/windows/rows.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."
builds=${1:-build/windows}
dist=${2:-dist}
native=$(dirname "$builds")
modscan=${MODSCAN:-$native/win64/modscan/modscan.exe}
modscan32=${MODSCAN32:-$native/win32/modscan/modscan.exe}
qmhost=${QMHOST:-$native/win64/host/qmhost.exe}
help_jar=${HELP_JAR:-$native/help/jar/scilab_en_US_help.jar}
version=$(head -n1 VERSION)
# The name of the ATOMS toolbox's archive for OS and word size.
atoms_name() { cmake -DOS="$1" -DBITS="$2" -DVERSION="$version" -P gateway6/atoms/toolbox.cmake; }
atoms_linux=${ATOMS_LINUX:-$native/atoms/$(atoms_name linux 64)}
[[ -f $help_jar ]] || echo "dist: no help jar in $help_jar (scripts/build.sh makes it): the rows carry the help pages only" >&2
[[ -f $atoms_linux ]] || echo "dist: no ATOMS toolbox for Linux at $atoms_linux (the native build makes it): atoms/ holds the Windows ones only" >&2
# row|word size|gateway|entries|loader|releases|releases in words, a row a line
table=$(cmake -P cmake/windows/rows.cmake 2>&1)
rows=()
declare -A bits gateway entries loader releases release
while IFS='|' read -r row b g e l r text; do
  rows+=("$row")
  bits[$row]=$b gateway[$row]=$g entries[$row]=$e loader[$row]=$l releases[$row]=$r release[$row]=$text
done <<<"$table"

missing=0
for row in "${rows[@]}"; do
  [[ -f $builds/$row/functions/functions.dll ]] || { echo "dist: no build of $row in $builds" >&2; missing=1; }
done
[[ -f $modscan ]] || { echo "dist: no modscan.exe at $modscan (set MODSCAN)" >&2; missing=1; }
[[ -f $modscan32 ]] || { echo "dist: no 32-bit modscan.exe at $modscan32 (set MODSCAN32)" >&2; missing=1; }
[[ -f $qmhost ]] || { echo "dist: no qmhost.exe at $qmhost (set QMHOST)" >&2; missing=1; }
((missing)) && exit 1
scripts/sign.sh check "$qmhost"

# Windows line ends for a Windows folder (a line that has one keeps it).
crlf() { sed -i 's/\r*$/\r/' "$@"; }
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

rm -rf "$dist"
for row in "${rows[@]}"; do
  out=$dist/$row
  mkdir -p "$out"
  cp "$builds/$row/functions/functions.dll" "$builds/$row/functions/${loader[$row]}" docs/functions.md "$out/"
  if ((gateway[$row] == 6)); then
    python3 help/functions.py pages "$out/help/en_US"
    if [[ -f $help_jar ]]; then
      mkdir -p "$out/jar"
      cp "$help_jar" "$out/jar/"
    fi
    first=qmInit
    offline=$'\nWritten this way, the same script also runs unchanged offline under qmhost, which loads the\ngateway before the script starts.'
    help_line=$'\nIn Scilab, help getFeedProp (or any function\'s name) opens its page once the gateway is loaded.'
    functions="${entries[$row]} functions, registered through QuillmereFunctions"
  else
    cp "$builds/$row/functions/quillmere5.sci" "$out/"
    first=qmSetNumComps help_line= offline=
    functions="${entries[$row]} interface functions through qmfuncs_"
    ((entries[$row] == 19)) && functions+=" (no qmLogMessage)"
  fi
  cat >"$out/README.txt" <<README
Quillmere gateway for ${release[$row]}, ${bits[$row]}-bit Scilab

functions.dll: $functions.
It loads only into a ${bits[$row]}-bit Scilab of the releases above, whatever the word size of
Windows; it needs no other DLL of its own.

The unit operation starts Scilab in a working directory holding its ID file. The script loads the
gateway with this line at its top, <folder> being the folder of this README:
    if ~isdef("getFeedProp") then exec("<folder>\\${loader[$row]}", -1); end
and then calls $first with the number of compounds before any other function.$offline

functions.md describes every function: its arguments, results and messages.$help_line
README
  crlf "$out/README.txt" "$out/functions.md" "$out/${loader[$row]}"
  ((gateway[$row] == 6)) || crlf "$out/quillmere5.sci"
done

cp "$modscan" "$qmhost" "$dist/"
cp "$modscan32" "$dist/modscan-32bit.exe"
mkdir -p "$dist/installer"
cp installer/quillmere.nsi installer/*.nsh "$dist/installer/"
cmake -DOUT="$dist/installer/rows.nsh" -P installer/rows_nsh.cmake
# The top README's table: each Scilab release the rows serve, in the table's order, with its folder
# for each word size.
order=()
declare -A folder
for row in "${rows[@]}"; do
  for r in ${releases[$row]}; do
    [[ -n ${folder[$r,64]+x}${folder[$r,32]+x} ]] || order+=("$r")
    folder[$r,${bits[$row]}]=$row
  done
done
releases_table=$(for r in "${order[@]}"; do
  printf '  %-10s %-17s %s\n' "$r" "${folder[$r,64]:--}" "${folder[$r,32]:-- (no 32-bit Scilab)}"
done)
# Its lines naming the ATOMS toolboxes, with the Scilab each serves.
atoms_lines=$(for row in "${rows[@]}"; do
  ((gateway[$row] == 6)) || continue
  printf '      %s\n          for %s\n' "$(atoms_name windows "${bits[$row]}")" "${bits[$row]}-bit ${release[$row]} on Windows"
done
if [[ -f $atoms_linux ]]; then
  printf '      %s\n          for 64-bit Scilab on Linux\n' "$(basename "$atoms_linux")"
fi)
readme=$(<scripts/dist/README.txt.in)
readme=${readme//@VERSION@/$version}
readme=${readme/@ATOMS@/"$atoms_lines"}
printf '%s\n' "${readme/@RELEASES@/"$releases_table"}" >"$dist/README.txt"
cp VERSION LICENSE docs/case-file.md "$dist/"
mkdir -p "$dist/example"
cp examples/heater/case.json examples/heater/heater.sce "$dist/example/"
crlf "$dist/README.txt" "$dist/LICENSE" "$dist/VERSION" "$dist/case-file.md" "$dist/example/case.json" \
  "$dist/example/heater.sce"
find "$dist" -type f \( -name '*.dll' -o -name '*.exe' \) -print0 | xargs -0 -r scripts/sign.sh

# The ATOMS toolboxes, each Scilab 6 row's packed from its folder as laid out and signed above.
for row in "${rows[@]}"; do
  ((gateway[$row] == 6)) || continue
  jar=$dist/$row/jar/scilab_en_US_help.jar
  [[ -f $jar ]] || jar=
  cmake -DOS=windows -DROW="$row" -DVERSION="$version" -DSOURCE=gateway6/atoms -DLIBRARY="$dist/$row/functions.dll" \
    -DLOADER="$dist/$row/loader.sce" -DREFERENCE="$dist/$row/functions.md" -DJAR="$jar" -DSTAGE="$stage/atoms" \
    -DOUT="$dist/atoms" -P gateway6/atoms/pack.cmake
done
if [[ -f $atoms_linux ]]; then cp "$atoms_linux" "$dist/atoms/"; fi
(cd "$dist" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort | xargs -d '\n' sha256sum >SHA256SUMS)
crlf "$dist/SHA256SUMS"

# The zip holds one folder named after the release, so that unpacking it makes no mess.
zip=$(cd "$(dirname "$dist")" && pwd)/quillmere-gateway-$version.zip
cp -r "$dist" "$stage/quillmere-gateway-$version"
rm -f "$zip"
(cd "$stage" && cmake -E tar cf "$zip" --format=zip "quillmere-gateway-$version")
signed=unsigned
[[ -n ${QM_SIGN_CERT:-} ]] && signed=signed
echo "dist: ${#rows[@]} builds, modscan.exe, qmhost.exe and the installer template in $dist/ ($signed), zipped into $zip"
