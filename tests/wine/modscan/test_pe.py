#!/usr/bin/env python3
"""modscan.exe as the installer gets it: a 64-bit GUI program that needs nothing but Windows' own
DLLs, and uses the UTF-16 forms of the calls it makes. Read with objdump; needs no Wine."""
import os
import re
import subprocess
import sys
import unittest

from winelab import programs

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "msvcrt.dll", "ucrtbase.dll"}
WIDE_CALLS = {
    "kernel32.dll": {"CreateToolhelp32Snapshot", "Process32FirstW", "Process32NextW",
                     "Module32FirstW", "Module32NextW", "lstrcmpiW", "GetCommandLineW"},
    "user32.dll": {"MessageBoxW", "GetProcessWindowStation", "GetUserObjectInformationW"},
}
NARROW_CALLS = {"Process32First", "Process32Next", "Module32First", "Module32Next", "lstrcmpiA",
                "MessageBoxA", "GetCommandLineA", "GetUserObjectInformationA"}


def imports(dump):
    """{dll: {function}} from the import tables in objdump -p output."""
    table, dll = {}, None
    for line in dump.splitlines():
        m = re.match(r"\s*DLL Name: (\S+)", line)
        if m:
            dll = m.group(1).lower()
            table[dll] = set()
            continue
        m = re.match(r"\s+[0-9a-f]+\s+[0-9a-f]+\s+(\w+)$", line)
        if dll and m:
            table[dll].add(m.group(1))
    return table


class Executable(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        exe = os.path.join(programs(), "modscan.exe")
        run = lambda *a: subprocess.run([OBJDUMP, *a, exe], capture_output=True, text=True,
                                        check=True).stdout
        cls.header = run("-f")
        cls.dump = run("-p")
        cls.imports = imports(cls.dump)

    def test_gui_program_for_x64(self):
        self.assertIn("file format pei-x86-64", self.header)
        self.assertRegex(self.dump, r"Subsystem\s+00000002\s+\(Windows GUI\)")
        self.assertNotIn("There is an export table", self.dump)

    def test_imports_only_system_dlls(self):
        self.assertTrue(self.imports, "no import table found")
        own = {d for d in self.imports if d not in SYSTEM_DLLS and not d.startswith("api-ms-win-")}
        self.assertEqual(own, set())

    def test_wide_calls(self):
        for dll, calls in WIDE_CALLS.items():
            with self.subTest(dll=dll):
                self.assertLessEqual(calls, self.imports.get(dll, set()))
        used = set().union(*self.imports.values())
        self.assertEqual(used & NARROW_CALLS, set())


OBJDUMP = "x86_64-w64-mingw32-objdump"

if __name__ == "__main__":
    unittest.main(verbosity=2, argv=sys.argv[:1])
