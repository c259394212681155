#!/usr/bin/env python3
"""One Windows ATOMS toolbox of the dist, read as ATOMS reads it: its name, one folder quillmere/
holding exactly the toolbox's files, a DESCRIPTION with every field ATOMS requires and the values
this row's toolbox must carry, Windows line ends on every text file, the row's own DLL, loader,
reference and help jar, and the DLL's tables as the row's build must have them.
  check_archive.py ROW ARCHIVE ROW_DIR SOURCE_DIR LOADER -- TABLES_COMMAND... (@DLL@ stands for the DLL)
ROW_DIR is the row's folder in the dist, whose files the toolbox must carry unchanged; LOADER the
Scilab 6 loader that the row's build wrote."""
import os
import re
import subprocess
import sys
import tempfile
import unittest
import zipfile

ROW, ARCHIVE, ROW_DIR, SOURCE, LOADER = sys.argv[1:6]
TABLES = sys.argv[sys.argv.index("--") + 1:]


def read(*path):
    with open(os.path.join(*path), "rb") as f:
        return f.read()


VERSION = read(SOURCE, "VERSION").decode().strip()

# Per Scilab 6 row: the archive's platform and word size, and the Scilab releases it asks for
# (6.0 and later: the 32-bit row's last release, 6.1, is the last 32-bit Scilab there is).
ROWS = {
    "scilab6-x64": ("x64.windows.zip", ">= 6.0"),
    "scilab6-x86": ("x86.windows.zip", ">= 6.0"),
}
# The fields whose absence makes ATOMS refuse a toolbox (atomsDESCRIPTIONread's atomsCheckFields).
MANDATORY = ["Toolbox", "Title", "Summary", "Version", "Author", "Maintainer", "Category", "Entity",
             "License", "ScilabVersion", "Depends", "Date"]
TEXT = ["DESCRIPTION", "loader.sce", "unloader.sce", "functions.md", "etc/quillmere.start",
        "etc/quillmere.quit"]


def read_description(data):
    """Fields as atomsDESCRIPTIONread takes them: "Name: value" starts a field (the blank after the
    colon is required), a line starting with a blank continues it."""
    fields, current = {}, None
    for line in data.decode("utf-8").split("\r\n")[:-1]:
        if re.match(r"^[a-zA-Z0-9]*:\s", line):
            current, _, value = line.partition(": ")
            fields[current] = [value]
        elif re.match(r"^\s", line) and current:
            fields[current].append(line[1:])
        elif line and not line.startswith("//"):
            raise ValueError("DESCRIPTION line not well formatted: %r" % line)
    return fields


class Archive(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with zipfile.ZipFile(ARCHIVE) as z:
            cls.files = {n: z.read(n) for n in z.namelist() if not n.endswith("/")}

    def test_name_and_layout(self):
        platform, _ = ROWS[ROW]
        self.assertEqual(os.path.basename(ARCHIVE), "quillmere_%s.bin.%s" % (VERSION, platform))
        expected = {"quillmere/" + n for n in TEXT + ["functions.dll"]}
        if os.path.isfile(os.path.join(ROW_DIR, "jar", "scilab_en_US_help.jar")):
            expected.add("quillmere/jar/scilab_en_US_help.jar")
        self.assertEqual(set(self.files), expected)

    def test_description(self):
        _, scilab = ROWS[ROW]
        fields = read_description(self.files["quillmere/DESCRIPTION"])
        for name in MANDATORY:
            with self.subTest(field=name):
                self.assertIn(name, fields)
        self.assertEqual(fields["Toolbox"], ["quillmere"])
        self.assertEqual(fields["Version"], [VERSION])
        self.assertEqual(fields["ScilabVersion"], [scilab])
        self.assertEqual(fields["Depends"], [""])
        self.assertEqual(fields["License"], ["MIT"])
        self.assertRegex(fields["Date"][0], r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$")
        self.assertGreater(len(fields["Description"]), 1)

    def test_text_files_have_windows_line_ends(self):
        for name in TEXT:
            with self.subTest(name=name):
                data = self.files["quillmere/" + name]
                self.assertTrue(data.endswith(b"\r\n"), "the last line has no CRLF")
                self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), "a line ends in a bare LF")
                self.assertNotIn(b"\r\r", data)

    def test_the_rows_files(self):
        # The row's DLL, loader, reference and help jar as the dist ships them in the row's folder.
        self.assertEqual(self.files["quillmere/functions.dll"], read(ROW_DIR, "functions.dll"))
        for name in ("loader.sce", "functions.md"):
            with self.subTest(name=name):
                self.assertEqual(self.files["quillmere/" + name], read(ROW_DIR, name))
        jar = "quillmere/jar/scilab_en_US_help.jar"
        if jar in self.files:
            self.assertEqual(self.files[jar], read(ROW_DIR, "jar", "scilab_en_US_help.jar"))
        # The row build's Scilab 6 loader, and the toolbox's own files, with Windows line ends.
        crlf = lambda *path: read(*path).replace(b"\n", b"\r\n")
        for name, source in (("loader.sce", (LOADER,)),
                             ("unloader.sce", (SOURCE, "gateway6", "atoms", "unloader.sce")),
                             ("etc/quillmere.start", (SOURCE, "gateway6", "atoms", "quillmere.start")),
                             ("etc/quillmere.quit", (SOURCE, "gateway6", "atoms", "quillmere.quit"))):
            with self.subTest(name=name):
                self.assertEqual(self.files["quillmere/" + name], crlf(*source))

    def test_dll_tables(self):
        with tempfile.TemporaryDirectory() as tmp:
            dll = os.path.join(tmp, "functions.dll")
            with open(dll, "wb") as f:
                f.write(self.files["quillmere/functions.dll"])
            done = subprocess.run([dll if word == "@DLL@" else word for word in TABLES],
                                  capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
