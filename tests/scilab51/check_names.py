#!/usr/bin/env python3
"""Checks that Scilab script files name no variable like a Scilab function.

Scilab 5 warns "Warning : redefining function: NAME" each time a function's argument, result or
local variable, or a script's variable, takes the name of a function (`lines`, `real`, `message`,
`beta`, ...), so a script-side file that does so prints warnings on every call. A name is a
function when Scilab 5.1 defines it (the list of check_calls.py) or the Scilab given defines it
(Scilab 6, which defines nearly every function of Scilab 5.2 to 5.5 as well), asked in one session.

Usage: check_names.py SCILAB_CLI FUNCTION_LIST FILE...
Prints each such variable with its file; exits 1 if there is any.
"""
import os
import subprocess
import sys
import tempfile

from check_calls import read_list, scopes, tokens


def variables(text):
    """Every name that the file's script or one of its functions uses as a variable."""
    names = set()
    for scope in scopes(tokens(text), set()):
        names |= scope.variables
    return names


def scilab_functions(scilab, names):
    """The names among `names` that are functions (builtins, macros, library functions) in Scilab."""
    with tempfile.TemporaryDirectory() as tmp:
        listing, found = os.path.join(tmp, "names.txt"), os.path.join(tmp, "functions.txt")
        with open(listing, "w", encoding="utf-8") as f:
            f.write("\n".join(sorted(names)) + "\n")
        # Asked inside a function whose own names start with qm_check_, so none is a name asked.
        script = f"""
function qm_check_is = qm_check_function(qm_check_name)
  qm_check_is = %f;
  if execstr("qm_check_type = type(" + qm_check_name + ");", "errcatch") == 0 then
    qm_check_is = or(qm_check_type == [11 13 130]);
  end
endfunction
qm_check_names = mgetl("{listing}");
qm_check_found = [];
for qm_check_i = 1:size(qm_check_names, "*")
  if qm_check_function(qm_check_names(qm_check_i)) then
    qm_check_found = [qm_check_found; qm_check_names(qm_check_i)];
  end
end
mputl([qm_check_found; "."], "{found}");
"""
        subprocess.run([scilab, "-nwni", "-nb", "-quit", "-e", script], check=True, timeout=120,
                       stdout=subprocess.DEVNULL)
        with open(found, encoding="utf-8") as f:
            lines = [l.strip() for l in f]
    if lines[-1:] != ["."]:
        raise SystemExit("Scilab did not finish the list of functions")
    return {l for l in lines[:-1] if l}


def main(argv):
    if len(argv) < 4:
        print(__doc__)
        return 2
    known51 = read_list(argv[2])
    per_file = {}
    for path in argv[3:]:
        with open(path, encoding="utf-8") as f:
            per_file[path] = variables(f.read())
    asked = set().union(*per_file.values()) - {n for n in known51 if n.startswith("%")}
    functions = (asked & known51) | scilab_functions(argv[1], asked)
    found = 0
    for path, names in per_file.items():
        for name in sorted(names & functions):
            print(f"{path}: the variable {name} is named like a Scilab function")
            found += 1
    if not found:
        print(f"ok: {len(per_file)} files, {len(asked)} variable names, none named like a Scilab function")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
