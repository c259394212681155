#!/usr/bin/env python3
"""The Scilab 5.1 call check on small scripts: what it must report and what it must let pass."""
import os
import sys
import unittest

sys.dont_write_bytecode = True  # nothing left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_calls  # noqa: E402

LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "functions.txt")

# (what, loader text, script text, unknown calls as (file, line, name))
CASES = [
    ("isfile came in 5.2", 'if isfile("a.sci") then exec("a.sci", -1); end\n', "",
     [("loader", 1, "isfile")]),
    ("fileinfo and the other 5.1 builtins pass", 'if fileinfo("a.sci") <> [] then exec("a.sci", -1); end\n', "", []),
    ("a function of 5.2 in the script", "", "function r = f(x)\n  r = movefile(x, 'b')\nendfunction\n",
     [("script", 2, "movefile")]),
    ("indexing variables, arguments and outputs is no call", "",
     "function [a, b] = f(x, y)\n  a = x(1); b = y(2, 3);\n  c = emptystr(1, 2);\n  c(1) = a(1);\n"
     "  [d, e] = size(c); d(1)\nendfunction\n", []),
    ("a variable of another function is a call here", "",
     "function f()\n  v = 1;\nendfunction\nfunction g()\n  v(1)\nendfunction\n", [("script", 5, "v")]),
    ("for, global and top-level variables", "", "global g;\ng(1);\nfor i = 1:3\n  w(i) = i;\nend\nw(i)\n", []),
    ("functions of our own files and of the gateway", 'qm_names = ["qmOne", ..\n  "qmTwo"];\n',
     "function f()\n  qmOne(1); qmTwo(2); g();\nendfunction\nfunction g()\n  qmThree(3);\nendfunction\n",
     [("script", 5, "qmThree")]),
    ("commands and bare calls", "", "clear a b\nnosuchcommand a b\nreturn\nnosuchfunction\n",
     [("script", 2, "nosuchcommand"), ("script", 4, "nosuchfunction")]),
    ("texts and comments are not code", "",
     "disp(\"isfile(x)\"); disp('isfile(y)'); // isfile(z)\nx = 1; y = x'; disp(\"it\"\"s isfile()\")\n", []),
    ("a continued line", "", "x = [1, ..\n  isfile(2)];\n", [("script", 2, "isfile")]),
    ("row separators inside brackets do not start commands", "", "x = [1, nosuch 2];\n",
     [("script", 1, "nosuch")]),
    ("fields are not calls; constants are not", "", "s = struct(); s.isfile = %t; t = %pi; %nosuch(1)\n",
     [("script", 1, "%nosuch")]),
    ("statements after then and else", "", "x = 1;\nif x then nosuch1(x), else nosuch2, end\n",
     [("script", 2, "nosuch1"), ("script", 2, "nosuch2")]),
]


class CheckCalls(unittest.TestCase):
    def test_cases(self):
        known = check_calls.read_list(LIST)
        for what, loader, script, expected in CASES:
            with self.subTest(what):
                names = known | check_calls.loader_names(loader)
                found = check_calls.unknown_calls(names, {"loader": loader, "script": script})
                self.assertEqual(found, expected)

    def test_the_list_names_its_source(self):
        with open(LIST, encoding="utf-8") as f:
            header = f.readline()
        self.assertIn("Scilab 5.1", header)
        self.assertGreater(len(check_calls.read_list(LIST)), 1000)


if __name__ == "__main__":
    unittest.main()
