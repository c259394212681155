#!/usr/bin/env python3
"""Checks that Scilab script files call only functions that Scilab 5.1 defines.

Every name a file calls, as `name(...)`, as a command (`clear a b`) or bare (`return`), must be in
the list of Scilab 5.1's functions, defined by one of the files themselves (`function ... = name(`),
or one of the names that a loader hands to addinter (the gateway's functions: a build's loader
hands only the names of the entries it has, so all of the loaders given count). Names that a
function or the script assigns, takes as an argument or declares global are its variables, not
calls; names starting with '%' and used without parentheses are Scilab's predefined constants.

Usage: check_calls.py FUNCTION_LIST LOADER.sce... [SCRIPT.sci ...]
Prints each unknown call with its file and line; exits 1 if there is any.
"""
import re
import sys

KEYWORDS = {
    "if", "then", "else", "elseif", "end", "for", "while", "do", "select", "case", "function",
    "endfunction", "try", "catch", "break", "continue",
}

IDENT = re.compile(r"[A-Za-z_%][A-Za-z0-9_#!$?]*")
NUMBER = re.compile(r"(\d+\.?\d*|\.\d+)([eEdD][+-]?\d+)?")


def transposes(out, text, i):
    """Whether the quote at i transposes what stands right before it, rather than opening a text."""
    return bool(out) and out[-1][0] in ("ident", "number", "close") and text[i - 1] not in " \t"


def tokens(text):
    """(kind, value, line) for identifiers, strings and punctuation; comments and continuations
    dropped; statement ends (newline, ';', ',' outside brackets) as kind 'end'."""
    out = []
    i, line, n = 0, 1, len(text)
    depth = 0  # of (), [] and {}: separators inside them do not end a statement
    while i < n:
        c = text[i]
        if c == "\n":
            out.append(("end" if depth == 0 else "punct", "\n", line))
            line += 1
            i += 1
        elif c in " \t\r":
            i += 1
        elif text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
        elif text.startswith("..", i) and re.match(r"\.\.+[ \t]*(//[^\n]*)?\r?\n", text[i:]):
            i = text.index("\n", i) + 1  # continuation: the statement goes on
            line += 1
        elif c == '"' or (c == "'" and not transposes(out, text, i)):
            j = i + 1
            while j < n and text[j] != "\n":
                if text[j] in "\"'":
                    if j + 1 < n and text[j + 1] in "\"'":
                        j += 2
                        continue
                    break
                j += 1
            out.append(("string", text[i + 1:j], line))
            i = j + 1
        elif c in ";,":
            out.append(("end" if depth == 0 else "punct", c, line))
            i += 1
        elif c.isdigit() or (c == "." and i + 1 < n and text[i + 1].isdigit()):
            m = NUMBER.match(text, i)
            out.append(("number", m.group(0), line))
            i = m.end()
        elif IDENT.match(text, i):
            m = IDENT.match(text, i)
            out.append(("ident", m.group(0), line))
            i = m.end()
        elif c in ")]}'":
            if c != "'":
                depth = max(depth - 1, 0)
            out.append(("close", c, line))
            i += 1
        else:
            if c in "([{":
                depth += 1
            out.append(("punct", c, line))
            i += 1
    return out


class Scope:
    def __init__(self):
        self.variables = set()
        self.uses = []  # (name, line, followed by '(', at statement start)


def scopes(toks, defined):
    """Splits a file's tokens into the script's scope and one per function, collecting each
    scope's variables and the names it uses; function names go into `defined`."""
    top = Scope()
    stack = [top]
    all_scopes = [top]
    i, n = 0, len(toks)
    start = True  # at the start of a statement
    while i < n:
        kind, value, line = toks[i]
        scope = stack[-1]
        if kind == "end":
            start = True
            i += 1
            continue
        if kind == "ident" and value == "function" and start:
            # function [o1, o2] = name(a, b)  |  function o = name(a)  |  function name(a)
            j = i + 1
            header = []
            while j < n and toks[j][0] != "end":
                header.append(toks[j])
                j += 1
            names = [t[1] for t in header if t[0] == "ident"]
            values = [t[1] for t in header]
            if "=" in values:
                eq = values.index("=")
                outputs = [t[1] for t in header[:eq] if t[0] == "ident"]
                rest = [t[1] for t in header[eq + 1:] if t[0] == "ident"]
            else:
                outputs, rest = [], names
            fn = Scope()
            fn.variables.update(outputs)
            fn.variables.update(rest[1:])
            defined.add(rest[0])
            stack.append(fn)
            all_scopes.append(fn)
            i = j
            continue
        if kind == "ident" and value == "endfunction" and start:
            stack.pop()
            start = False
            i += 1
            continue
        if kind == "ident" and value in KEYWORDS:
            # Statements may follow these on the same line (if c then f(x), for v = ...).
            if value == "for" and i + 1 < n and toks[i + 1][0] == "ident":
                scope.variables.add(toks[i + 1][1])
                i += 2
                start = False
                continue
            start = value in ("then", "else", "do", "try", "catch")
            i += 1
            continue
        if kind == "ident" and start:
            nxt = toks[i + 1] if i + 1 < n else ("end", "\n", line)
            if value == "global":
                j = i + 1
                while j < n and toks[j][0] == "ident":
                    scope.variables.add(toks[j][1])
                    j += 1
                i = j
                start = False
                continue
            # Assignment: x = ..., x(i) = ...; [a, b] = ... is handled at '['.
            assigned = assignment_target(toks, i)
            if assigned:
                scope.variables.add(value)
            elif nxt[0] in ("ident", "number", "string"):
                # A command: the rest of the statement is text given to it.
                scope.uses.append((value, line, False))
                while i < n and toks[i][0] != "end":
                    i += 1
                continue
            else:
                scope.uses.append((value, line, nxt[1] == "("))
            start = False
            i += 1
            continue
        if kind == "punct" and value == "[" and start:
            j = i + 1
            depth = 1
            while j < n and depth:
                if toks[j][1] == "[":
                    depth += 1
                elif toks[j][1] == "]":
                    depth -= 1
                j += 1
            if j < n and toks[j][1] == "=" and not (j + 1 < n and toks[j + 1][1] == "="):
                for t in toks[i + 1:j - 1]:
                    if t[0] == "ident":
                        scope.variables.add(t[1])
                i = j + 1
                start = False
                continue
        if kind == "ident":
            prev = toks[i - 1] if i else ("end", "\n", line)
            if prev[1] == "." and prev[0] == "punct":
                i += 1  # a field
                continue
            nxt = toks[i + 1] if i + 1 < n else ("end", "\n", line)
            scope.uses.append((value, line, nxt[1] == "("))
        start = False
        i += 1
    return all_scopes


def assignment_target(toks, i):
    """Whether the identifier at i starts `name = ...` or `name(...) = ...` (not `==`)."""
    n = len(toks)
    j = i + 1
    if j < n and toks[j][1] == "(":
        depth = 0
        while j < n and toks[j][0] != "end":
            if toks[j][1] == "(":
                depth += 1
            elif toks[j][1] == ")":
                depth -= 1
                if depth == 0:
                    j += 1
                    break
            j += 1
    return j < n and toks[j][1] == "=" and not (j + 1 < n and toks[j + 1][1] == "=")


def loader_names(text):
    """The names that the loader hands to addinter: the texts assigned to its qm_names list."""
    names = set()
    toks = tokens(text)
    for i, (kind, value, _) in enumerate(toks):
        if kind == "ident" and value == "qm_names" and i + 1 < len(toks) and toks[i + 1][1] == "=":
            for t in toks[i + 2:]:
                if t[0] == "end" and t[1] != ",":
                    break
                if t[0] == "string":
                    names.add(t[1])
    return names


def unknown_calls(known, files):
    """[(file, line, name)] of the calls in `files` ({path: text}) that nothing defines."""
    defined = set()
    per_file = {path: scopes(tokens(text), defined) for path, text in files.items()}
    found = []
    for path, file_scopes in per_file.items():
        for scope in file_scopes:
            for name, line, called in scope.uses:
                if name in scope.variables or name in known or name in defined:
                    continue
                if name.startswith("%") and not called:
                    continue
                found.append((path, line, name))
    return found


def read_list(path):
    with open(path, encoding="utf-8") as f:
        return {l.strip() for l in f if l.strip() and not l.startswith("#")}


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    known = read_list(argv[1])
    files = {}
    for path in argv[2:]:
        with open(path, encoding="utf-8") as f:
            files[path] = f.read()
    for text in files.values():
        known |= loader_names(text)
    found = unknown_calls(known, files)
    for path, line, name in found:
        print(f"{path}:{line}: {name} is not a function of Scilab 5.1")
    if not found:
        print(f"ok: {len(files)} files call only functions of Scilab 5.1, of their own or of the gateway")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
