#!/usr/bin/env python3
"""cmake/functions.cmake over small tables of functions: what it writes from a sound table (the
Scilab 6 registry rows, the Scilab 5 interface table, qmhost's functions of the requests, the list
of names, both loaders' name lists), and the tables it refuses, each with its reason.

Each case runs in a scratch tree holding a copy of cmake/functions.cmake, the loader templates and
the case's functions.table.

Usage: table_test.py SOURCE_DIR
"""
import os
import re
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing left in the source tree
from scratch_tree import cmake, main, refused, write  # noqa: E402

HEAD = "# function | in | out | kinds | request | scilab5\n"

SOUND = HEAD + """\
qmInit        | 2 | 1            | integer, labels | -             | 1 qmSetNumComps 1 1
getFeedProp   | 2 | 1-5          | integer, text   | kFeedProperty | 2 getFeedProp 2 1-4 as qmGetFeedProp
-             | - | -            | -               | -             | 4 qmGetNextString 0 1
logMessage    | 1 | 1-2 by reply | text            | kLogMessage   | 3 qmLogMessage 1 1
"""

# What the generator writes from SOUND, file by file (after the line that names its source).
WRITTEN = {
    "gateway6_registry.inc": [
        '{L"qmInit", registered<qm_init, 2, 1, 1, kNoRequest>},',
        '{L"getFeedProp", registered<get_feed_prop, 2, 1, 5, kFeedProperty>},',
        '{L"logMessage", registered<log_message, 1, kByReply, kByReply, kLogMessage>},',
    ],
    "gateway5_entries.inc": [
        "#if QM_SCILAB5_ENTRIES >= 1", 'QM_SCILAB5_ENTRY(qm_set_num_comps, "qmSetNumComps", 1, 1)', "#endif",
        "#if QM_SCILAB5_ENTRIES >= 2", 'QM_SCILAB5_ENTRY(get_feed_prop, "getFeedProp", 2, 4)', "#endif",
        "#if QM_SCILAB5_ENTRIES >= 3", 'QM_SCILAB5_ENTRY(qm_log_message, "qmLogMessage", 1, 1)', "#endif",
        "#if QM_SCILAB5_ENTRIES >= 4", 'QM_SCILAB5_ENTRY(qm_get_next_string, "qmGetNextString", 0, 1)', "#endif",
    ],
    "request_functions.inc": [
        'case kFeedProperty: return "getFeedProp";',
        'case kLogMessage: return "logMessage";',
    ],
}
NAMES = ["qmInit", "getFeedProp", "logMessage"]
# The names each loader hands to addinter: every Scilab 6 function; the Scilab 5 build's first entries.
LOADERS = {
    ("6", 3): NAMES,
    ("5", 2): ["qmSetNumComps", "qmGetFeedProp"],
    ("5", 4): ["qmSetNumComps", "qmGetFeedProp", "qmLogMessage", "qmGetNextString"],
}

# Tables that must be refused, with a part of the reason.
REFUSED = [
    ("fewer kinds than arguments", HEAD + "f | 2 | 1 | text | - | -\n", "f: 2 arguments but 1 kinds"),
    ("a function listed twice", HEAD + "f | 0 | 1 | - | - | -\nf | 0 | 1 | - | - | -\n", "f is listed twice"),
    ("a Scilab 5 position taken twice", HEAD + "f | 0 | 1 | - | - | 1 f 0 1\ng | 0 | 1 | - | - | 1 g 0 1\n",
     "entry g or its position is listed twice"),
    ("a column missing", HEAD + "f | 0 | 1 | - | -\n", "6 columns expected"),
    ("results not a number", HEAD + "f | 0 | one | - | - | -\n", "'one' is not a number of results"),
    ("a gap in the interface table", HEAD + "f | 0 | 1 | - | - | 1 f 0 1\ng | 0 | 1 | - | - | 3 g 0 1\n",
     "no Scilab 5 entry at position 2 of 2"),
    ("a Scilab 5 entry without counts", HEAD + "f | 0 | 1 | - | - | 1 f\n", "'1 f' is not a Scilab 5 entry"),
]

WRITE = """include(${CMAKE_CURRENT_LIST_DIR}/cmake/functions.cmake)
qm_write_function_files()
qm_write_loader(6 3 ${CMAKE_CURRENT_LIST_DIR}/loader6)
qm_write_loader(5 2 ${CMAKE_CURRENT_LIST_DIR}/loader5-2)
qm_write_loader(5 4 ${CMAKE_CURRENT_LIST_DIR}/loader5-4)
"""


COPIES = ["cmake/functions.cmake", "scilab/loader.sce.in", "scilab/loader5.sce.in", "scilab/quillmere5.sci"]


def loader_names(path):
    """The strings of the name list in a written loader."""
    with open(path) as f:
        text = f.read()
    block = re.search(r"_names = \[(.*?)\];", text, re.S)
    return re.findall(r'"(\w+)"', block.group(1)) if block else None


def sound_table(source):
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        run = write(source, tmp, COPIES, "functions.table", SOUND, WRITE)
        if run.returncode != 0:
            return [f"the sound table was refused: {run.stderr}"]
        written = os.path.join(tmp, "function-table")
        for name, lines in WRITTEN.items():
            with open(os.path.join(written, name)) as f:
                got = f.read().splitlines()[1:]
            if got != lines:
                failures.append(f"{name}: {got}, expected {lines}")
        with open(os.path.join(written, "names.txt")) as f:
            if f.read().split() != NAMES:
                failures.append("names.txt does not list the Scilab 6 functions in order")
        for (gateway, entries), names in LOADERS.items():
            folder = os.path.join(tmp, "loader6" if gateway == "6" else f"loader5-{entries}")
            got = loader_names(os.path.join(folder, "loader.sce" if gateway == "6" else "loader5.sce"))
            if got != names:
                failures.append(f"the loader for Scilab {gateway} with {entries} entries hands {got}, expected {names}")
        rows = cmake(tmp, "cmake/functions.cmake").stderr.splitlines()
        if rows[1] != "getFeedProp|2|1|5|0|integer, text|kFeedProperty|2|getFeedProp|2|4|qmGetFeedProp":
            failures.append(f"printed row of getFeedProp: {rows[1]}")
        if rows[2] != "|||||||4|qmGetNextString|0|1|qmGetNextString":
            failures.append(f"printed row of a Scilab 5 entry alone: {rows[2]}")
    return failures


if __name__ == "__main__":
    sys.exit(main(sys.argv, __doc__, lambda source: sound_table(source) + refused(
        source, COPIES, "functions.table", "cmake/functions.cmake", REFUSED),
        f"ok: a sound table written in full, {len(REFUSED)} faulty tables refused"))
