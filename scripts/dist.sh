#!/usr/bin/env bash
# Lays out every Windows build of `functions` for shipping: dist/<row>/ holds functions.dll, its
# loader (loader.sce for Scilab 6; loader5.sce with quillmere5.sci for Scilab 5) and a README.
#   scripts/dist.sh [BUILDS]
# BUILDS is the folder holding one build folder per row: build/windows (made by scripts/build.sh,
# the default) or build-windows (made by the presets, `cmake --preset <row>`).
set -euo pipefail
cd "$(dirname "$0")/.."
builds=${1:-build/windows}
rows=(scilab6-x64 scilab6-x86 scilab54-x64 scilab54-x86 scilab53-x86 scilab52-x86 scilab51-x86)

release() {
  case $1 in
    scilab6-*) echo "Scilab 6.0" ;;
    scilab54-*) echo "Scilab 5.4 and 5.5" ;;
    scilab53-*) echo "Scilab 5.3" ;;
    scilab52-*) echo "Scilab 5.2" ;;
    scilab51-*) echo "Scilab 5.1" ;;
  esac
}

missing=0
for row in "${rows[@]}"; do
  [[ -f $builds/$row/functions/functions.dll ]] || { echo "dist: no build of $row in $builds" >&2; missing=1; }
done
((missing)) && exit 1

rm -rf dist
for row in "${rows[@]}"; do
  out=dist/$row
  mkdir -p "$out"
  cp "$builds/$row/functions/functions.dll" "$out/"
  bits=64; [[ $row == *-x86 ]] && bits=32
  if [[ $row == scilab6-* ]]; then
    cp scilab/loader.sce "$out/"
    load="exec(\"<folder>\\loader.sce\", -1)"
    functions="19 functions, registered through QuillmereFunctions"
  else
    cp scilab/loader5.sce scilab/quillmere5.sci "$out/"
    load="exec(\"<folder>\\loader5.sce\", -1)"
    case $row in
      scilab51-*|scilab52-*) functions="19 interface functions through qmfuncs_ (no qmLogMessage)" ;;
      *) functions="20 interface functions through qmfuncs_" ;;
    esac
  fi
  cat >"$out/README.txt" <<README
Quillmere gateway for $(release "$row"), ${bits}-bit Windows

functions.dll: $functions.
It loads only into the Scilab release and word size above; it needs no other DLL of its own.

The unit operation starts Scilab in a working directory holding its ID file. The script loads the
gateway with
    $load
and can then call the functions, starting with the compound count.
README
  # Windows line ends for a Windows folder.
  sed -i 's/$/\r/' "$out/README.txt"
done
echo "dist: ${#rows[@]} builds in dist/"
ls dist
