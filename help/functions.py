#!/usr/bin/env python3
"""Writes the script authors' reference from its source, help/functions.txt, the table of
functions, functions.table, and the table of messages, messages.table:

    functions.py markdown OUT.md      docs/functions.md (committed; a test compares it)
    functions.py pages DIR            one Scilab help page (DocBook XML) per function in DIR
    functions.py examples OUT.sce     a Scilab script that runs every function's example
    functions.py refusals OUT.sce     a Scilab script that checks the refusals described here
                                      against the gateway's (the argument readers' messages)

The source is Markdown with function entries between the Markdown parts:

    @function NAME            starts an entry; it ends at the next @function or @markdown
    @purpose TEXT             one line: what the function is for
    @call FORM                a call form (one line each)
    @arg NAME: TEXT           an argument, one per argument in order; its kind comes from the table
    @result NAME: TYPE: TEXT  a result, with its Scilab type and shape
    @message `TEXT`: CAUSE    a message of this function's own
    @message KEY [POS]: CAUSE the message KEY of the table of messages, for the argument at POS where
                              it names one, with this function's own cause
    @fix TEXT                 what the script author does about the message just above
    @text TEXT                a paragraph (may run over lines that start with two spaces)
    @example                  the lines up to the next line starting with @ are the example
    @see NAME ...             related functions
    @compounds request|answer the function sends or gets values per compound, so it needs qmInit
                              first: in its request or every answer, or in some answers only

The table of functions (functions.table, read through cmake/functions.cmake) gives each function's
argument kinds (integer, real, text, composition, fraction, fraction 1, fraction 2, labels or other:
the argument readers' messages follow from the kind and the position), the most results it gives,
and whether it sends a request (the messages shared by the functions that talk to the host); every
function of the table has one entry here, and every entry one @arg per argument of the table.

The table of messages (messages.table, read through cmake/messages.cmake) gives the text, cause and
fix of every message that is not a function's own: the argument readers' by kind, the channel's,
the host calls', in the words and with the placeholders that the gateways format them with.

In the Markdown parts, a line @kinds stands for the table of argument kinds, and a line
@include PATH for the lines of that file of the source tree (an example, shown as it is).
"""
import os
import re
import subprocess
import sys
from xml.sax.saxutils import escape

# What the script gives for an argument of each kind; "other" is described by its function.
KINDS = {
    "integer": "one number: a Scilab integer of any type (`int8` to `uint64`), or a real, rounded half up "
               "(2.5 gives 3, -2.5 gives -2)",
    "real": "one real number (a 1×1 real matrix; not an integer type such as `int32(3)`)",
    "text": "one string (a 1×1 string matrix; `\"\"` is accepted)",
    "composition": "a real row (1×N) or column (N×1) of exactly N values, N as given to `qmInit`; both are sent alike",
    "labels": "a string row or column, or `[]`",
}
# The mole-fraction compositions differ from the others only in their messages.
KIND_OF = {"fraction": "composition", "fraction 1": "composition", "fraction 2": "composition", "other": None}


def message_table(root):
    """The rows of the table of messages (messages.table), as cmake/messages.cmake reads it: a list of
    (key, cases, text, cause, fix), cases a list, each "^" resolved."""
    out = subprocess.run(["cmake", "-P", os.path.join(root, "cmake", "messages.cmake")], capture_output=True,
                         text=True, timeout=60)
    if out.returncode != 0:
        sys.exit(f"cmake/messages.cmake cannot read the table of messages:\n{out.stderr}")
    rows = []
    for line in out.stderr.splitlines():
        key, cases, text, cause, fix = line.split("|")
        cases = [] if cases == "-" else [c.strip() for c in cases.split(",")]
        for case in cases:
            if case not in KINDS and case not in KIND_OF and case not in ("request", "answer"):
                sys.exit(f"messages.table: {key}: unknown case {case!r}")
        rows.append((key, cases, text, cause, fix))
    return rows


MESSAGES = message_table(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))


def expand(text, pos=None, count="N", name=None):
    """A text of the table as the reference shows it: the function as NAME (put in later), the
    compound count as N unless given, and the argument as its position and name."""
    text = text.replace("{function}", "NAME").replace("{count}", str(count)).replace("{s}", "s")
    if pos is not None:
        text = text.replace("{position}", str(pos)).replace("{argument}", f"argument {pos} (`{name}`)")
    return text


def message(key, case=None):
    """(message, cause, fix) of the table's row for key (and case, where its rows differ by case)."""
    for k, cases, text, cause, fix in MESSAGES:
        if k == key and (case is None or case in cases):
            return expand(text), cause, fix
    sys.exit(f"messages.table has no message {key}" + (f" for {case!r}" if case else ""))


def table_message(said, fail):
    """The text of the message named by KEY [POS] (a list of its words) in the table of messages."""
    texts = {key: text for key, _, text, _, _ in MESSAGES}
    if not 1 <= len(said) <= 2 or said[0] not in texts or len(said) == 2 and not said[1].isdigit():
        fail(f"{' '.join(said)!r} is not a key of the table of messages (messages.table) and a position")
    text = expand(texts[said[0]], *said[1:])
    if "{" in text:
        fail(f"the message {said[0]} needs the position of the argument it names")
    return text


def reader_rows(kind):
    """(key, text, cause, fix) of each message of the argument reader of this kind, in the table's order."""
    return [(key, text, cause, fix) for key, cases, text, cause, fix in MESSAGES if kind in cases]


def reader_messages(kind, pos, name):
    """The messages of the argument reader that takes an argument of this kind at this position, each
    with its cause and its fix."""
    return [tuple(expand(t, pos, "N", name) for t in row[1:]) for row in reader_rows(kind)]


# The channel's messages come before anything else is looked at; the Scilab 6 gateway gives them
# after the function's name.
CHANNEL_MESSAGES = [("NAME: " + text, cause, fix) for text, cause, fix in
                    map(message, ["no_id_file", "no_mailbox", "no_view", "no_events", "init_failed"])]
HOST_MESSAGES = [
    ("(the simulator's own text, without the function's name)",
     "the simulator refused the request (an unknown property, a feed number out of range, ...)",
     "check the name or number that the call gave against the simulator (see "
     "[Names and units](#names-and-units)); under qmhost, the text says what the case file lacks"),
    message("cancel"),
]
TOO_LARGE = message("too_large")
# A function with values per compound before qmInit: what was sent depends on where they are.
COMPOUNDS = {case: message("compounds_unset", case) for key, cases, _, _, _ in MESSAGES if key == "compounds_unset"
             for case in cases}
REPLY_MESSAGE = message("invalid_reply")


def function_table(root):
    """{function: (argument kinds, most results, whether it sends a request)} of the table of
    functions, as cmake/functions.cmake reads it."""
    out = subprocess.run(["cmake", "-P", os.path.join(root, "cmake", "functions.cmake")], capture_output=True,
                         text=True, timeout=60)
    if out.returncode != 0:
        sys.exit(f"cmake/functions.cmake cannot read the table of functions:\n{out.stderr}")
    rows = {}
    for line in out.stderr.splitlines():
        name, _, _, most, _, kinds, request = line.split("|")[:7]
        if name:
            rows[name] = ([] if kinds == "-" else [k.strip() for k in kinds.split(",")], int(most), request != "-")
    return rows


def outputs(call):
    """How many results a call form asks for: `[a, b] = f(...)` two, `f(...)` none."""
    head = call.split("(", 1)[0]
    return len(head.split("=", 1)[0].split(",")) if "=" in head else 0


class Function:
    def __init__(self, name):
        self.name = name
        self.purpose = ""
        self.calls = []
        self.args = []
        self.results = []
        self.messages = []
        self.texts = []
        self.example = []
        self.see = []
        self.most = 0  # results, at most
        self.talks = True  # sends a request
        self.compounds = None

    def all_messages(self):
        """(message, cause, fix) of every message the function can give; NAME is its name."""
        out = list(self.messages)
        for pos, (name, kind, _) in enumerate(self.args, 1):
            out += reader_messages(kind, pos, name)
        if self.talks:
            out += CHANNEL_MESSAGES
            if self.compounds:
                out.append(COMPOUNDS[self.compounds])
            out += HOST_MESSAGES
            if self.args:  # no arguments: nothing to outgrow
                out.append(TOO_LARGE)
            if self.results:
                out.append(REPLY_MESSAGE)
        out.append((f"NAME: Wrong number of input argument(s): {len(self.args)} expected.",
                    "a wrong number of arguments (Scilab's own message)",
                    f"give {len(self.args)} argument{'' if len(self.args) == 1 else 's'}, as the call form shows"))
        if not any("output argument" in m for m, _, _ in self.messages):
            out.append(("NAME: Wrong number of output argument(s): ... expected.",
                        "more results asked for than the function has (Scilab's own message)",
                        f"ask for at most {self.most} result{'' if self.most == 1 else 's'}, as the call form shows"))
        return [(m.replace("NAME", self.name), c, f) for m, c, f in out]


def parse(path, table):
    """The source as a list of parts: ("markdown", text) and ("function", Function), with what the
    table of functions says of each function."""
    parts, current, example = [], None, None
    lines = open(path, encoding="utf-8").read().split("\n")
    markdown = []
    for number, line in enumerate(lines, 1):
        def fail(why):
            sys.exit(f"{path}:{number}: {why}")
        if example is not None and not line.startswith("@"):
            example.append(line)
            continue
        example = None
        if line.startswith("@markdown"):
            current = None
            continue
        if line.startswith("@function "):
            if markdown:
                parts.append(("markdown", "\n".join(markdown)))
                markdown = []
            current = Function(line.split(None, 1)[1].strip())
            parts.append(("function", current))
            continue
        if current is None:
            if line == "@kinds":
                markdown += kinds_markdown()
            elif line.startswith("@include "):
                included = os.path.join(os.path.dirname(os.path.abspath(path)), "..", line.split(None, 1)[1])
                if not os.path.isfile(included):
                    fail(f"no file {included}")
                markdown += open(included, encoding="utf-8").read().rstrip("\n").split("\n")
            else:
                markdown.append(line)
            continue
        if not line.strip():
            continue
        if line.startswith("  ") and current.texts:
            current.texts[-1] += " " + line.strip()
            continue
        key, _, rest = line.partition(" ")
        if key == "@purpose":
            current.purpose = rest.strip()
        elif key == "@call":
            current.calls.append(rest.strip())
        elif key == "@arg":
            fields = [f.strip() for f in rest.split(":", 1)]
            if len(fields) != 2:
                fail("@arg needs NAME: TEXT")
            current.args.append((fields[0], None, fields[1]))
        elif key == "@result":
            fields = [f.strip() for f in rest.split(":", 2)]
            if len(fields) != 3:
                fail("@result needs NAME: TYPE: TEXT")
            current.results.append(tuple(fields))
        elif key == "@message":
            if rest.startswith("`"):
                text, sep, cause = rest[1:].partition("`: ")
            else:
                said, sep, cause = rest.partition(": ")
                text = table_message(said.split(), fail)
            if not sep:
                fail("@message needs `TEXT`: CAUSE or KEY [POS]: CAUSE")
            current.messages.append((text, cause.strip(), ""))
        elif key == "@fix":
            if not current.messages or current.messages[-1][2]:
                fail("@fix belongs right after its @message")
            text, cause, _ = current.messages[-1]
            current.messages[-1] = (text, cause, rest.strip())
        elif key == "@text":
            current.texts.append(rest.strip())
        elif key == "@example":
            current.example = []
            example = current.example
        elif key == "@see":
            current.see = rest.split()
        elif key == "@compounds":
            if rest.strip() not in COMPOUNDS:
                fail(f"@compounds is one of {', '.join(COMPOUNDS)}")
            current.compounds = rest.strip()
        else:
            fail(f"unknown line {line!r}")
    if markdown:
        parts.append(("markdown", "\n".join(markdown)))
    functions = [part for kind, part in parts if kind == "function"]
    for part in functions:
        while part.example and not part.example[-1].strip():
            part.example.pop()
        for text, _, fix in part.messages:
            if not fix:
                sys.exit(f"{path}: {part.name}: the message {text!r} has no @fix")
        take_from_table(path, part, table)
    missing = set(table) - {part.name for part in functions}
    if missing:
        sys.exit(f"{path}: no entry for {', '.join(sorted(missing))} of the table of functions")
    return parts


def take_from_table(path, f, table):
    """Gives f its argument kinds, its most results and whether it talks to the host from the table
    of functions, and checks that its entry agrees with them."""
    if f.name not in table:
        sys.exit(f"{path}: {f.name} is not in the table of functions (functions.table)")
    kinds, f.most, f.talks = table[f.name]
    if len(kinds) != len(f.args):
        sys.exit(f"{path}: {f.name} has {len(f.args)} @arg, the table of functions {len(kinds)} arguments")
    for kind in kinds:
        if kind not in KINDS and kind not in KIND_OF:
            sys.exit(f"functions.table: {f.name}: unknown argument kind {kind!r}")
    f.args = [(name, kind, text) for (name, _, text), kind in zip(f.args, kinds)]
    asked = max(outputs(call) for call in f.calls)
    if f.results and asked != f.most or asked > f.most:
        sys.exit(f"{path}: {f.name}: its call forms ask for {asked} results, the table of functions gives "
                 f"{f.most}")


def kinds_markdown():
    return ["| kind | what the script gives |", "|---|---|"] + [f"| {k} | {cell(t)} |" for k, t in KINDS.items()]


def kinds_used(f):
    used = []
    for _, kind, _ in f.args:
        kind = KIND_OF.get(kind, kind)
        if kind and kind not in used:
            used.append(kind)
    return used


def cell(text):
    return text.replace("|", "\\|")


# A message is shown as code, except a description of one in parentheses.
def message_markdown(m):
    return m if m.startswith("(") else f"`{cell(m)}`"


def function_markdown(f):
    out = [f"### {f.name}", "", f.purpose, "", "```scilab"] + f.calls + ["```", ""]
    if f.args:
        out += ["| argument | kind | meaning |", "|---|---|---|"]
        out += [f"| `{n}` | {k} | {cell(t)} |" for n, k, t in f.args]
        out.append("")
    if f.results:
        out += ["| result | Scilab type and shape | meaning |", "|---|---|---|"]
        out += [f"| `{n}` | {cell(k)} | {cell(t)} |" for n, k, t in f.results]
        out.append("")
    for text in f.texts:
        out += [text, ""]
    out += ["| message | cause | fix |", "|---|---|---|"]
    out += [f"| {message_markdown(m)} | {cell(c)} | {cell(x)} |" for m, c, x in f.all_messages()]
    out += ["", "```scilab"] + f.example + ["```", ""]
    if f.see:
        out += ["See also: " + ", ".join(f"[{s}](#{s.lower()})" for s in f.see) + ".", ""]
    return "\n".join(out)


def markdown(parts):
    out = []
    for kind, part in parts:
        out.append(part if kind == "markdown" else function_markdown(part))
    text = "\n".join(out)
    return re.sub(r"\n{3,}", "\n\n", text).strip() + "\n"


def inline_xml(text, names):
    """Markdown inline text as DocBook: `code` (linked when it names a function), [t](u) links."""
    out, pos = [], 0
    for m in re.finditer(r"`([^`]+)`|\[([^\]]+)\]\(([^)]+)\)|\*\*([^*]+)\*\*", text):
        out.append(escape(text[pos:m.start()]))
        if m.group(1) is not None:
            code = m.group(1)
            bare = code.split("(")[0]
            if bare in names:
                out.append(f'<link linkend="{bare}"><literal>{escape(code)}</literal></link>')
            else:
                out.append(f"<literal>{escape(code)}</literal>")
        elif m.group(2) is not None:
            out.append(escape(m.group(2)))
        else:
            out.append(f'<emphasis role="bold">{escape(m.group(4))}</emphasis>')
        pos = m.end()
    out.append(escape(text[pos:]))
    return "".join(out)


def table_xml(head, rows, names, code_first):
    out = ['    <informaltable border="1">', "      <tr>" + "".join(f"<th>{h}</th>" for h in head) + "</tr>"]
    for row in rows:
        cells = []
        for i, c in enumerate(row):
            code = i == 0 and code_first and not c.startswith("(")
            cells.append(f"<td><literal>{escape(c)}</literal></td>" if code else f"<td>{inline_xml(c, names)}</td>")
        out.append("      <tr>" + "".join(cells) + "</tr>")
    out.append("    </informaltable>")
    return out


def page(f, names):
    x = ['<?xml version="1.0" encoding="UTF-8"?>',
         "<!-- Written by help/functions.py from help/functions.txt, functions.table and messages.table: edit "
         "those. -->",
         '<refentry xmlns="http://docbook.org/ns/docbook" xmlns:xlink="http://www.w3.org/1999/xlink" '
         'xmlns:svg="http://www.w3.org/2000/svg" xmlns:mml="http://www.w3.org/1998/Math/MathML" '
         'xmlns:db="http://docbook.org/ns/docbook" xmlns:scilab="http://www.scilab.org" '
         f'xml:lang="en" xml:id="{f.name}">',
         f"  <refnamediv><refname>{f.name}</refname><refpurpose>{inline_xml(f.purpose, names)}</refpurpose></refnamediv>",
         "  <refsynopsisdiv><title>Syntax</title><synopsis>" + escape("\n".join(f.calls)) + "</synopsis></refsynopsisdiv>"]
    if f.args:
        x += ["  <refsection><title>Arguments</title>"]
        x += table_xml(["argument", "kind", "meaning"], f.args, names, True)
        x += ["  </refsection>"]
    if f.results:
        x += ["  <refsection><title>Results</title>"]
        x += table_xml(["result", "Scilab type and shape", "meaning"], f.results, names, True)
        x += ["  </refsection>"]
    if f.texts:
        x += ["  <refsection><title>Description</title>"]
        x += [f"    <para>{inline_xml(t, names)}</para>" for t in f.texts]
        x += ["  </refsection>"]
    if kinds_used(f):
        x += ["  <refsection><title>Argument kinds</title>"]
        x += table_xml(["kind", "what the script gives"], [(k, KINDS[k]) for k in kinds_used(f)], names, False)
        x += ["    <para>Names of properties, phases, specifications and parameters, and the units of every "
              "value, belong to the simulator: the library carries them unchanged. "
              '<link linkend="getPropertyUnitOfMeasure"><literal>getPropertyUnitOfMeasure</literal></link> '
              "gives the unit of a property.</para>",
              "  </refsection>"]
    x += ["  <refsection><title>Messages</title>"]
    x += table_xml(["message", "cause", "fix"], f.all_messages(), names, True)
    x += ["  </refsection>",
          '  <refsection><title>Examples</title><programlisting role="example"><![CDATA[',
          "\n".join(f.example), "]]></programlisting></refsection>"]
    if f.see:
        x += ['  <refsection role="see also"><title>See also</title><simplelist type="inline">']
        x += [f'    <member><link linkend="{s}">{s}</link></member>' for s in f.see]
        x += ["  </simplelist></refsection>"]
    x.append("</refentry>")
    return "\n".join(x) + "\n"


def scilab_string(text):
    return '"' + text.replace("'", "''").replace('"', '""') + '"'


def examples(functions):
    """Runs each example after setting the names the examples share (x, y, T, P) for two compounds;
    the script ends in an error naming every example that failed."""
    out = ["// Written by help/functions.py: every function's example from help/functions.txt.",
           'qmInit(2, ["Vapour"; "Liquid"]);', "failed = [];"]
    for f in functions:
        lines = "; ".join(scilab_string(line) for line in f.example)
        out += ["x = [0.4 0.6]; y = [0.7 0.3]; T = 350; P = 101325;",
                f"if execstr([{lines}], \"errcatch\") <> 0 then",
                f"    mprintf(\"example of %s: %s\\n\", {scilab_string(f.name)}, lasterror());",
                f"    failed = [failed, {scilab_string(f.name)}];",
                "end"]
    out += ['mprintf("%d examples run\\n", ' + str(len(functions)) + ");",
            'if failed <> [] then error("examples that failed: " + strcat(failed, " ")); end']
    return "\n".join(out) + "\n"


# What the refusals script gives an argument of each kind that comes before the refused one: a value
# it accepts (two compounds). An argument after it is never read.
ACCEPTED = {"integer": "1", "real": "1", "text": '"a"', "composition": "[0.5 0.5]", "labels": '"a"', None: "1"}
# The values refused, each with the key (messages.table) of the message that the reference gives for
# it, by kind: a boolean (the wrong type), the empty matrix (the wrong size; the phase labels accept
# it), a complex number, a NaN (no integer) and two strings for one; between them every argument
# reader's message.
REFUSED = [
    ("%t", {"integer": "wrong_type_integer", "real": "data_type", "text": "wrong_type_string",
            "composition": "data_type", "labels": "wrong_type_string_vector"}),
    ("[]", {"integer": "scalar", "real": "scalar", "text": "wrong_type_string", "composition": "length_values",
            "fraction": "length_fraction", "fraction 1": "length_fraction_1", "fraction 2": "length_fraction_2"}),
    ("%i", {"integer": "complex_integer", "real": "complex_real", "composition": "complex_real"}),
    ("%nan", {"integer": "integer_value"}),
    ('["a" "b"]', {"text": "expected_string"}),
]


def refusal(call, message):
    """Scilab lines that add call to `failed` unless it fails with exactly message."""
    return [f"if execstr({scilab_string(call)}, \"errcatch\") == 0 then",
            f"    failed = [failed; {scilab_string(call + ': not refused')}];",
            "else",
            "    said = lasterror();",
            f"    if said <> {scilab_string(message)} then",
            f"        failed = [failed; {scilab_string(call + ': ')} + said];",
            "    end",
            "end"]


def accepted(f, count):
    """Values that the first count arguments of f accept (two compounds)."""
    return [ACCEPTED[KIND_OF.get(kind, kind)] for _, kind, _ in f.args[:count]]


def refusals(functions):
    """Checks the reference's messages against the gateway's: each function whose request carries
    values per compound, called before qmInit, is refused with the reference's message for it; then
    each argument of each function is given, in turn, each value of REFUSED that its kind refuses
    (the arguments before it values that they accept; two compounds) and must be refused with the
    reference's message for that argument's kind and position: so the kinds of the table of
    functions are the ones the gateway reads. qmInit comes last, as its failure leaves the other
    functions unusable. The script ends in an error naming every call that was not refused so."""
    out = ["// Written by help/functions.py: the refusals that help/functions.txt describes.", "failed = [];"]
    calls = 0
    for f in functions:
        if f.compounds == "request":
            calls += 1
            out += refusal(f"{f.name}({', '.join(accepted(f, len(f.args)))})",
                           COMPOUNDS[f.compounds][0].replace("NAME", f.name))
    out.append('qmInit(2, ["Vapour"; "Liquid"]);')
    for f in sorted(functions, key=lambda f: not f.talks):
        for pos, (name, kind, _) in enumerate(f.args, 1):
            for value, keys in REFUSED:
                key = keys.get(kind, keys.get(KIND_OF.get(kind, kind)))
                if key is None:
                    continue
                said = next((expand(text, pos, 2) for k, text, _, _ in reader_rows(kind) if k == key), None)
                if said is None:
                    sys.exit(f"messages.table: {key} is not a message of the reader of kind {kind!r}")
                calls += 1
                out += refusal(f"{f.name}({', '.join(accepted(f, pos - 1) + [value] + ['1'] * (len(f.args) - pos))})",
                               said.replace("NAME", f.name))
    out += [f'mprintf("%d calls refused, %d not as the reference says\\n", {calls}, size(failed, "*"));',
            'if failed <> [] then error(strcat(failed, ascii(10))); end']
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("markdown", "pages", "examples", "refusals"):
        sys.exit(__doc__)
    here = os.path.dirname(os.path.abspath(__file__))
    parts = parse(os.path.join(here, "functions.txt"), function_table(os.path.join(here, "..")))
    functions = [p for k, p in parts if k == "function"]
    names = {f.name for f in functions}
    if sys.argv[1] != "pages":
        write = {"markdown": lambda: markdown(parts), "examples": lambda: examples(functions),
                 "refusals": lambda: refusals(functions)}[sys.argv[1]]
        with open(sys.argv[2], "w", encoding="utf-8") as out:
            out.write(write())
        return
    os.makedirs(sys.argv[2], exist_ok=True)
    for f in functions:
        with open(os.path.join(sys.argv[2], f.name + ".xml"), "w", encoding="utf-8") as out:
            out.write(page(f, names))


if __name__ == "__main__":
    main()
