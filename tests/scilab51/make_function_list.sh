#!/usr/bin/env bash
# Writes functions.txt: the functions that a Scilab 5.1 session defines at start, from Scilab's
# public sources (github.com/scilab/scilab), at both tags of the 5.1 line, 5.1 and 5.1.1; a name
# is listed only when both tags define it.
#   builtins: the primitiveName attributes of scilab/modules/*/sci_gateway/*_gateway.xml
#   macros:   the *.sci files of the macro libraries that the modules' scilab/modules/*/etc/*.start
#             files load at start (load('SCI/modules/<module>/macros[/<folder>]/lib'))
# Usage: make_function_list.sh SCILAB_GIT_DIR > functions.txt
set -euo pipefail
git=(git -C "$1")
names_at() {
  local tag=$1
  "${git[@]}" ls-tree -r --name-only "$tag" -- scilab/modules |
    grep -E '^scilab/modules/[^/]+/sci_gateway/[^/]+_gateway\.xml$' |
    while read -r f; do "${git[@]}" show "$tag:$f"; done |
    grep -o 'primitiveName="[^"]*"' | sed 's/^primitiveName="//; s/"$//'
  "${git[@]}" ls-tree -r --name-only "$tag" -- scilab/modules | grep -E '^scilab/modules/[^/]+/etc/[^/]+\.start$' |
    while read -r f; do "${git[@]}" show "$tag:$f"; done |
    grep -o "load([\"']SCI/modules/[^\"']*/lib[\"'])" | sed -E "s/^load\([\"']SCI\///; s/\/lib[\"']\)$//" | sort -u |
    while read -r dir; do
      # A library folder may be missing at a tag, or hold no .sci of its own.
      "${git[@]}" ls-tree --name-only "$tag:scilab/$dir" 2>/dev/null | sed -n 's/\.sci$//p' || true
    done
}
echo "# Functions defined at start by Scilab 5.1 and 5.1.1 (github.com/scilab/scilab, tags 5.1 at"
echo "# $("${git[@]}" rev-parse --short=10 '5.1^{commit}') and 5.1.1 at $("${git[@]}" rev-parse --short=10 '5.1.1^{commit}')):"
echo "# builtins from scilab/modules/*/sci_gateway/*_gateway.xml (primitiveName), macros from the *.sci"
echo "# files of the libraries that scilab/modules/*/etc/*.start load. Made by make_function_list.sh."
comm -12 <(names_at 5.1 | LC_ALL=C sort -u) <(names_at 5.1.1 | LC_ALL=C sort -u)
