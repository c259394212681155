#!/usr/bin/env bash
# Checks the export and import tables of one Windows build of functions.dll against the definition
# files it was built from: only the row's Scilab DLLs and system DLLs, every Scilab import named in
# that DLL's .def and bound by its undecorated name (never by ordinal: nothing confirms the ordinals
# of Scilab's DLLs), nothing from Scilab's BLAS library, our exports exactly as our .def gives them,
# the word size, and the row's cancel wording and function names.
# Usage: check_tables.sh OBJDUMP DLL ARCH(x86_64|i686) IMPORTS_DIR EXPORTS_DEF SPELLING ENTRIES
set -euo pipefail
objdump=$1 dll=$2 arch=$3 imports=$4 exports=$5 spelling=$6 entries=$7
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[[ -f $dll ]] || { echo "FAIL: no $dll"; exit 1; }
dump=$("$objdump" -p "$dll")

# The .def files: "DLL name" per symbol, as the import table must show them.
def_entries() {  # FILE -> lines "dll symbol"
  awk '/^LIBRARY/ { dll = $2; next }
       /^EXPORTS/ { on = 1; next }
       on && $1 !~ /^;/ && NF { print dll, $1 }' "$1"
}
expected_imports=$(for def in "$imports"/*.def; do def_entries "$def"; done | sort)
scilab_dlls=$(for def in "$imports"/*.def; do awk '/^LIBRARY/ { print $2 }' "$def"; done | sort)

# The import table as "dll member" lines; a member imported by ordinal shows as "#n".
actual_imports=$(awk '
  /DLL Name:/ { dll = $3; on = 0; next }
  /Hint\/Ord Member-Name/ { on = 1; next }
  on && NF == 0 { on = 0; next }
  on { if ($3 == "<none>") print dll, "#" ($2 + 0); else print dll, $3 }' <<<"$dump" | sort)
actual_dlls=$(awk '/DLL Name:/ { print $3 }' <<<"$dump" | sort -u)

case $arch in
  x86_64) format=pei-x86-64 ;;
  i686) format=pei-i386 ;;
esac
grep -q "file format $format" <<<"$dump" || fail "not a $format image"
entry=$(awk '/AddressOfEntryPoint/ { print $2 }' <<<"$dump")
[[ $entry =~ [1-9a-f] ]] || fail "no entry point (DllMain is what opens the channel)"

echo "imported DLLs:" $actual_dlls
for d in $actual_dlls; do
  case ${d,,} in
    kernel32.dll|user32.dll|msvcrt.dll) ;;
    blasplus.dll) fail "imports $d: its routines' ordinals are not known for every release" ;;
    *) grep -qx "$d" <<<"$scilab_dlls" || fail "imports $d, which is neither a system DLL nor one of: $(echo $scilab_dlls)" ;;
  esac
done
for d in $scilab_dlls; do
  grep -qx "$d" <<<"$actual_dlls" || fail "does not import $d (its .def is in $imports)"
done

# Every Scilab import must be one our .def files declare, under the same name or ordinal.
while read -r d member; do
  [[ -n $d ]] || continue
  grep -qx "$d" <<<"$scilab_dlls" || continue
  echo "  import $d $member"
  [[ $member == \#* ]] && fail "$d $member is imported by ordinal"
  grep -qx "$d $member" <<<"$expected_imports" || fail "$d $member is not declared in $imports"
  [[ $member == _* || $member == *@* ]] && fail "$d $member is a decorated name"
done <<<"$actual_imports"

# Exports: exactly the names and ordinals of our .def.
base=$(awk '/Ordinal Base/ { print $NF }' <<<"$dump")
actual_exports=$(awk -v base="${base:-1}" '
  /\[Ordinal\/Name Pointer\] Table/ { on = 1; next }
  on && NF == 0 { on = 0; next }
  on { idx = $0; sub(/^[ \t]*\[ */, "", idx); sub(/\].*/, "", idx); print $NF, "@" (idx + base) }' <<<"$dump")
echo "exports:" $actual_exports
mapfile -t want < <(awk '/^EXPORTS/ { on = 1; next } on && $1 !~ /^;/ && NF { print $1, $2 }' "$exports")
[[ $(wc -l <<<"$actual_exports") -eq ${#want[@]} ]] || fail "exports $(echo $actual_exports), expected ${#want[@]} entries"
for w in "${want[@]}"; do
  read -r name ord <<<"$w"
  if [[ -n $ord ]]; then
    grep -qx "$name $ord" <<<"$actual_exports" || fail "export $name is not at ordinal ${ord#@}"
  else
    grep -q "^$name @" <<<"$actual_exports" || fail "export $name missing (or decorated)"
  fi
done

# The row's wording and functions, as the DLL carries them.
if [[ $spelling == cancelled ]]; then other=canceled; else other=cancelled; fi
grep -qa "Function call $spelling on time-out" "$dll" || fail "no \"Function call $spelling on time-out\""
grep -qa "Function call $other on time-out" "$dll" && fail "carries the other spelling ($other)"
if grep -q QuillmereFunctions "$exports"; then
  # The Scilab 6 entry compares wide names.
  for name in qmInit getFeedProp setProduct setReport getParameter setParameter logMessage \
      getCompoundConstant getTDependentProperty getPDependentProperty getSinglePhaseProperty \
      getTwoPhaseProperty getPropertyUnitOfMeasure getUnitOperationName getNumberOfFeeds \
      getNumberOfProducts getFeedEquilibrium getEquilibrium getEquilibriumProperty; do
    wide=$(printf '%s' "$name" | sed 's/./&\\x00/g')
    LC_ALL=C grep -qaP "$wide\\x00\\x00" "$dll" || fail "no registry entry for $name"
  done
else
  if [[ $entries -eq 20 ]]; then
    grep -qa qmLogMessage "$dll" || fail "20 entries, but no qmLogMessage"
  else
    grep -qa qmLogMessage "$dll" && fail "19 entries, but qmLogMessage is there"
  fi
fi

if ((failures)); then echo "$failures check(s) failed"; exit 1; fi
echo "ok"
