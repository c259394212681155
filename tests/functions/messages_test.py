#!/usr/bin/env python3
"""cmake/messages.cmake over small tables of messages: the constants it writes from a sound table
(texts as they stand, printf formats of texts with placeholders), the rows it prints for the
reference, that it leaves an unchanged messages.h alone, and the tables it refuses, each with its
reason.

Each case runs in a scratch tree holding a copy of cmake/messages.cmake and the case's
messages.table.

Usage: messages_test.py SOURCE_DIR
"""
import os
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing left in the source tree
from scratch_tree import cmake, main, refused, write  # noqa: E402

HEAD = "# key | cases | text | cause | fix\n"

# Texts that CMake's lists would break (';', square brackets, a backslash), a '%' and quotes.
SOUND = HEAD + """\
plain        | -           | Internal error: 100% [x; y] "quoted" \\ back | the cause; with [brackets] | the fix
scalar       | integer     | {function}: a scalar for argument {position} | not 1x1 | {argument} is one number
scalar       | real, text  | ^ | ^ | pick one element of {argument}
length       | fraction    | {function}: expected {count} element{s} of 100% | too short | give N
bare_format  | -           | expected an integer value for input argument {position} | - | -
"""

WRITTEN = [
    'inline constexpr char kPlain[] = "Internal error: 100% [x; y] \\"quoted\\" \\\\ back";',
    "// printf format; arguments: function, position",
    'inline constexpr char kScalar[] = "%s: a scalar for argument %d\\n";',
    "// printf format; arguments: function, count, s",
    'inline constexpr char kLength[] = "%s: expected %d element%c of 100%%\\n";',
    "// printf format; arguments: position",
    'inline constexpr char kBareFormat[] = "expected an integer value for input argument %d";',
]

PRINTED = [
    'plain|-|Internal error: 100% [x; y] "quoted" \\ back|the cause; with [brackets]|the fix',
    "scalar|integer|{function}: a scalar for argument {position}|not 1x1|{argument} is one number",
    "scalar|real, text|{function}: a scalar for argument {position}|not 1x1|pick one element of {argument}",
    "length|fraction|{function}: expected {count} element{s} of 100%|too short|give N",
    "bare_format|-|expected an integer value for input argument {position}|-|-",
]

# Tables that must be refused, with the start of the reason.
ROW = "a | - | text | - | -\n"
REFUSED = [
    ("a column missing", HEAD + "a | - | text | -\n", "messages.table: 5 columns expected"),
    ("a key that is no name", HEAD + "A-1 | - | text | - | -\n", "messages.table: 'A-1' is not a key"),
    ("a key listed twice", HEAD + ROW + "b | - | other | - | -\n" + ROW, "messages.table: a is listed twice"),
    ("an unknown placeholder", HEAD + "a | - | {function}: {name} | - | -\n",
     "messages.table: a: unknown placeholder {name}"),
    ("placeholders out of order", HEAD + "a | - | {position} of {function} | - | -\n",
     "messages.table: a: {function} repeated or out of order (the order is {function}, {position}, {count}, {s})"),
    ("a placeholder repeated", HEAD + "a | - | {count} and {count} | - | -\n",
     "messages.table: a: {count} repeated or out of order"),
    ("a \"^\" text of another key", HEAD + ROW + "b | real | ^ | c | f\n",
     "messages.table: b: a row whose text is \"^\" follows a row of its key"),
    ("a \"^\" cause with no row above", HEAD + "a | - | text | ^ | f\n",
     "messages.table: a: the first row has no row above for its cause"),
    ("a cause without a fix", HEAD + "a | - | text | cause | -\n", "messages.table: a: a cause without a fix"),
]

WRITE = """include(${CMAKE_CURRENT_LIST_DIR}/cmake/messages.cmake)
qm_write_message_files()
"""


COPIES = ["cmake/messages.cmake"]


def sound_table(source):
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        run = write(source, tmp, COPIES, "messages.table", SOUND, WRITE)
        if run.returncode != 0:
            return [f"the sound table was refused: {run.stderr}"]
        header = os.path.join(tmp, "function-table", "messages.h")
        with open(header) as f:
            got = [line for line in f.read().splitlines() if line.startswith(("inline", "// printf"))]
        if got != WRITTEN:
            failures.append("messages.h:\n  " + "\n  ".join(got) + "\nexpected:\n  " + "\n  ".join(WRITTEN))
        # Written again from the same table, the header is left as it is (nothing is rebuilt).
        os.utime(header, ns=(0, 0))
        cmake(tmp, "write.cmake")
        if os.stat(header).st_mtime_ns != 0:
            failures.append("messages.h was written again from an unchanged table")
        rows = cmake(tmp, "cmake/messages.cmake").stderr.splitlines()
        if rows != PRINTED:
            failures.append("printed rows:\n  " + "\n  ".join(rows) + "\nexpected:\n  " + "\n  ".join(PRINTED))
    return failures


if __name__ == "__main__":
    sys.exit(main(sys.argv, __doc__, lambda source: sound_table(source) + refused(
        source, COPIES, "messages.table", "cmake/messages.cmake", REFUSED),
        f"ok: a sound table written and printed, {len(REFUSED)} faulty tables refused"))
