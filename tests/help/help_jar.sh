#!/usr/bin/env bash
# Loads the gateway with its loader in real Scilab and checks that the help chapter is registered
# on the jar folder next to the loader, and that the jar maps every function's name (what
# `help NAME` looks up) to that function's own page.
# NAMES is the file of the functions' names, a line each.
# Usage: help_jar.sh SCILAB_CLI PYTHON GATEWAY_DIR NAMES WORKDIR
set -euo pipefail
scilab=$1 python=$2 gateway=$3 names=$4 work=$5
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work" && cd "$work"
QM_GATEWAY=$gateway QM_FUNCTION_NAMES=$names "$scilab" -nwni -quit -f "$here/help_chapter.sce"
"$python" - "$gateway/jar/scilab_en_US_help.jar" "$names" <<'PY'
import re, sys, zipfile
jar, names = sys.argv[1], open(sys.argv[2]).read().split()
assert len(names) == 19, names
with zipfile.ZipFile(jar) as z:
    mapped = dict(re.findall(r'<mapID target="([^"]+)" url="([^"]+)"', z.read("scilab_en_US_help/jhelpmap.jhm").decode()))
    failed = []
    for name in names:
        url = mapped.get(name)
        if url is None:
            failed.append(f"{name}: not in the jar's map")
            continue
        page = z.read("scilab_en_US_help/" + url).decode()
        if f'<h1 class="refname">{name}</h1>' not in page or "Messages" not in page or "Examples" not in page:
            failed.append(f"{name}: {url} is not its page")
if failed:
    sys.exit("\n".join(failed))
print(f"{len(names)} pages in {jar}")
PY
