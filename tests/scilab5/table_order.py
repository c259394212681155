#!/usr/bin/env python3
"""Checks that the loader5.sce of every Scilab 5 row hands addinter one name per entry of the
Scilab 5 interface table, in the table's order (Scilab calls the entry at a name's position, so a
wrong order silently calls the wrong entries), as many as the row's build has: 19 (Scilab 5.1, 5.2)
or 20 (5.3 and later), by the release table (cmake/windows/rows.cmake).

The interface table is read from gateway5/qmfuncs.cpp (kTable, each entry's own name); the names
from each row's loader as the build wrote it, run in Scilab with addinter standing in for Scilab 5's.
A name that differs from its entry's must be called by quillmere5.sci's function of the entry's name.

Usage: table_order.py SCILAB_CLI SOURCE_DIR LOADERS_DIR
"""
import os
import re
import subprocess
import sys
import tempfile

def scilab5_rows(source_dir):
    """{row: entries} of the release table's Scilab 5 rows."""
    out = subprocess.run(["cmake", "-P", os.path.join(source_dir, "cmake", "windows", "rows.cmake")],
                         capture_output=True, text=True, check=True)
    rows = {}
    for line in out.stderr.splitlines():
        row, _, gateway, entries = line.split("|")[:4]
        if gateway == "5":
            rows[row] = int(entries)
    return rows


def table(source):
    """[(entry name, only in the 20-entry builds)] in kTable's order."""
    block = re.search(r"kTable\[\]\s*\)\(\)\s*=\s*\{(.*?)\n\};", source, re.S).group(1)
    rows, optional = [], False
    for line in block.splitlines():
        line = line.strip()
        if line.startswith("#ifdef QM_SCILAB5_LOG_MESSAGE"):
            optional = True
        elif line.startswith("#endif"):
            optional = False
        elif re.match(r"\w+,", line):
            function = line.split(",")[0]
            body = re.search(r"int\s+" + function + r"\(\)\s*\{", source)
            if not body:
                raise SystemExit(f"no definition of {function} in qmfuncs.cpp")
            name = re.compile(r'"(\w+)"').search(source, body.end()).group(1)
            rows.append((name, optional))
    return rows


def loader_names(scilab, loaders, rows):
    """{row: [names handed to addinter]} from running each row's loader5.sce."""
    lines = ["function addinter(library, routine, names)",
             "  mprintf(\"%s %s\\n\", routine, strcat(names, \" \"));",
             "endfunction"]
    for row in rows:
        lines += [f'mprintf("release {row}\\n");',
                  f'exec("{loaders}/{row}/loader5.sce", -1);']
    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "names.sce")
        with open(script, "w") as f:
            f.write("\n".join(lines) + "\n")
        out = subprocess.run([scilab, "-nwni", "-quit", "-f", script], capture_output=True, text=True,
                             timeout=120, cwd=tmp)
    if out.returncode != 0:
        raise SystemExit(f"loader5.sce failed in Scilab:\n{out.stdout}{out.stderr}")
    names, release = {}, None
    for line in out.stdout.splitlines():
        if line.startswith("release "):
            release = line.split()[1]
        elif line.startswith("qmfuncs ") and release:
            names[release] = line.split()[1:]
    return names


def wrappers(script):
    """{function name: body} of the functions that quillmere5.sci defines."""
    found = {}
    for m in re.finditer(r"^function\s+(?:[^\n=]*=\s*)?(\w+)\s*\((.*?)^endfunction", script, re.S | re.M):
        found[m.group(1)] = m.group(2)
    return found


def check(rows, names, defined):
    """Messages for a release's names against the table's rows."""
    problems = []
    if len(names) != len(rows):
        problems.append(f"{len(names)} names for {len(rows)} entries: {' '.join(names)}")
    if len(set(names)) != len(names):
        problems.append("a name is handed twice")
    for position, ((entry, _), name) in enumerate(zip(rows, names), 1):
        if name == entry:
            continue
        body = defined.get(entry)
        if body is None or not re.search(r"\b" + name + r"\s*\(", body):
            problems.append(f"position {position} is the entry {entry}, but the loader names it {name} "
                            f"and quillmere5.sci has no {entry} that calls {name}")
    return problems


def main(argv):
    if len(argv) != 4:
        print(__doc__)
        return 2
    scilab, source_dir, loaders = argv[1:]
    with open(os.path.join(source_dir, "gateway5", "qmfuncs.cpp")) as f:
        rows20 = table(f.read())
    with open(os.path.join(source_dir, "scilab", "quillmere5.sci")) as f:
        defined = wrappers(f.read())
    rows19 = [row for row in rows20 if not row[1]]
    if (len(rows19), len(rows20)) != (19, 20):
        print(f"FAIL: read {len(rows19)} and {len(rows20)} entries from qmfuncs.cpp, not 19 and 20")
        return 1
    rows = scilab5_rows(source_dir)
    names = loader_names(scilab, loaders, rows)
    failures = 0
    for release, count in rows.items():
        if release not in names:
            print(f"FAIL: {release}: the loader called no addinter with qmfuncs")
            failures += 1
            continue
        if count not in (19, 20):
            print(f"FAIL: {release}: {count} entries in the release table")
            failures += 1
            continue
        for problem in check(rows19 if count == 19 else rows20, names[release], defined):
            print(f"FAIL: {release}: {problem}")
            failures += 1
    if failures:
        return 1
    print(f"ok: the loaders of {', '.join(rows)} name their entries in table order")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
