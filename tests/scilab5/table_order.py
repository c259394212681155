#!/usr/bin/env python3
"""Checks that the loader5.sce of every Scilab 5 row hands addinter the names of the table of
functions' Scilab 5 entries (functions.table) in the order of their positions (Scilab calls the entry
at a name's position, so a wrong order silently calls the wrong entries), as many as the row's build
has by the release table (cmake/windows/rows.cmake): 19 (Scilab 5.1, 5.2) or 20 (5.3 and later);
that the interface table written for the gateway (gateway5_entries.inc) lists the same entries in
the same order, each under the condition that the build has its position; and that quillmere5.sci
defines each entry's own name over the name that the loader hands to Scilab instead.

The names are taken from each row's loader as the build wrote it, run in Scilab with addinter
standing in for Scilab 5's.

Usage: table_order.py SCILAB_CLI SOURCE_DIR LOADERS_DIR FUNCTION_TABLE_DIR
"""
import os
import re
import subprocess
import sys
import tempfile


def cmake_rows(source_dir, script):
    """The rows that `cmake -P SCRIPT` prints, each split at '|'."""
    out = subprocess.run(["cmake", "-P", os.path.join(source_dir, "cmake", *script)],
                         capture_output=True, text=True, check=True, timeout=60)
    return [line.split("|") for line in out.stderr.splitlines()]


def scilab5_rows(source_dir):
    """{row: entries} of the release table's Scilab 5 rows."""
    return {row[0]: int(row[3]) for row in cmake_rows(source_dir, ["windows", "rows.cmake"]) if row[2] == "5"}


def entries(source_dir):
    """[(entry name, name handed to the loader)] of the table's Scilab 5 entries, by position."""
    found = {}
    for row in cmake_rows(source_dir, ["functions.cmake"]):
        if row[7]:
            found[int(row[7])] = (row[8], row[11])
    return [found[position] for position in sorted(found)]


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


def interface_table(text):
    """[(position of the condition, entry name)] of gateway5_entries.inc, in its order."""
    return [(int(m.group(1)), m.group(2))
            for m in re.finditer(r"#if QM_SCILAB5_ENTRIES >= (\d+)\nQM_SCILAB5_ENTRY\(\w+, \"(\w+)\"", text)]


def wrappers(script):
    """{function name: body} of the functions that quillmere5.sci defines."""
    found = {}
    for m in re.finditer(r"^function\s+(?:[^\n=]*=\s*)?(\w+)\s*\((.*?)^endfunction", script, re.S | re.M):
        found[m.group(1)] = m.group(2)
    return found


def problems(table, names, defined):
    """Messages for a release's names against the table's first entries."""
    found = []
    if names != [loaded for _, loaded in table]:
        found.append(f"hands {' '.join(names)}; the table's first {len(table)} entries are "
                     f"{' '.join(loaded for _, loaded in table)}")
    for position, (entry, loaded) in enumerate(table, 1):
        body = defined.get(entry)
        if loaded != entry and (body is None or not re.search(r"\b" + loaded + r"\s*\(", body)):
            found.append(f"position {position} is the entry {entry}, loaded as {loaded}, but quillmere5.sci "
                         f"has no {entry} that calls {loaded}")
    return found


def main(argv):
    if len(argv) != 5:
        print(__doc__)
        return 2
    scilab, source_dir, loaders, generated = argv[1:]
    table = entries(source_dir)
    with open(os.path.join(source_dir, "scilab", "quillmere5.sci")) as f:
        defined = wrappers(f.read())
    with open(os.path.join(generated, "gateway5_entries.inc")) as f:
        written = interface_table(f.read())
    failures = []
    if written != [(position, entry) for position, (entry, _) in enumerate(table, 1)]:
        failures.append(f"gateway5_entries.inc lists {written}, not the table's entries {table}")
    rows = scilab5_rows(source_dir)
    names = loader_names(scilab, loaders, rows)
    for release, count in rows.items():
        if release not in names:
            failures.append(f"{release}: the loader called no addinter with qmfuncs")
        elif not 0 < count <= len(table):
            failures.append(f"{release}: {count} entries in the release table, {len(table)} in the table")
        else:
            failures += [f"{release}: {problem}" for problem in problems(table[:count], names[release], defined)]
    for failure in failures:
        print(f"FAIL: {failure}")
    if failures:
        return 1
    print(f"ok: the loaders of {', '.join(rows)} name their entries in table order")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
