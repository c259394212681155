#!/usr/bin/env python3
"""scripts/dist.sh into a folder of the test's own: every row's files, modscan.exe (64-bit and
32-bit), qmhost.exe, the README that maps each Scilab release to its folder, the case-file
reference and example, the ATOMS toolboxes (tests/wine/toolbox reads them), VERSION, LICENSE,
SHA256SUMS and the zip, every text file with Windows line ends; the version resource of every functions.dll and of qmhost.exe and the programs' manifests
read back through Windows' own calls under Wine (probe.exe); every DLL and program stripped, and
unsigned by default.

Environment: QM_SOURCE_DIR, QM_WINDOWS_DIR (the rows' build folders), MODSCAN_BIN, MODSCAN32_EXE,
QMHOST_EXE, WINEPREFIX."""
import hashlib
import os
import shutil
import subprocess
import tempfile
import unittest
import zipfile

from shipped import SUPPORTED_OS, Resources, objdump, sections
from winelab import Session, to_windows

SOURCE = os.environ["QM_SOURCE_DIR"]
BUILDS = os.environ["QM_WINDOWS_DIR"]
MODSCAN = os.path.join(os.environ["MODSCAN_BIN"], "modscan.exe")
MODSCAN32 = os.environ["MODSCAN32_EXE"]
QMHOST = os.environ["QMHOST_EXE"]
VERSION = open(os.path.join(SOURCE, "VERSION")).read().strip()

SCILAB6 = {"functions.dll", "functions.md", "loader.sce", "README.txt"}
SCILAB5 = {"functions.dll", "functions.md", "loader5.sce", "quillmere5.sci", "README.txt"}
# What a Windows user opens in Notepad, and the scripts Scilab 5 reads: CRLF line ends.
TEXT = {"README.txt", "VERSION", "LICENSE", "SHA256SUMS", "case-file.md", "example/case.json",
        "example/heater.sce", "functions.md", "loader.sce", "loader5.sce", "quillmere5.sci"}
# Scilab's help, in the Scilab 6 rows: the pages, and the jar where the build could make it.
HELP_JAR = os.path.join(os.path.dirname(BUILDS), "help", "jar", "scilab_en_US_help.jar")
ROWS = {  # folder: (files, word size, the Scilab releases its README and version resource name)
    "scilab6-x64": (SCILAB6, 64, "Scilab 6.0, 6.1 and 2023.0 to 2026.1"),
    "scilab6-x86": (SCILAB6, 32, "Scilab 6.0 and 6.1"),
    "scilab54-x64": (SCILAB5, 64, "Scilab 5.4 and 5.5"),
    "scilab54-x86": (SCILAB5, 32, "Scilab 5.4 and 5.5"),
    "scilab53-x64": (SCILAB5, 64, "Scilab 5.3"),
    "scilab53-x86": (SCILAB5, 32, "Scilab 5.3"),
    "scilab52-x86": (SCILAB5, 32, "Scilab 5.2"),
    "scilab51-x86": (SCILAB5, 32, "Scilab 5.1"),
}
# The ATOMS toolboxes: one per Scilab 6 row, with what the README says each is for, and the Linux
# one where the native build beside the rows made it.
ATOMS = {"atoms/quillmere_%s.bin.x64.windows.zip" % VERSION:
         "for 64-bit Scilab 6.0, 6.1 and 2023.0 to 2026.1 on Windows",
         "atoms/quillmere_%s.bin.x86.windows.zip" % VERSION: "for 32-bit Scilab 6.0 and 6.1 on Windows"}
ATOMS_LINUX = os.path.join(os.path.dirname(BUILDS), "atoms", "quillmere_%s.bin.x86_64.linux.tar.gz" % VERSION)
if os.path.isfile(ATOMS_LINUX):
    ATOMS["atoms/" + os.path.basename(ATOMS_LINUX)] = "for 64-bit Scilab on Linux"
# Every release a Windows user can have, with the folder the top-level README must name for it.
RELEASES = [("6.0", "scilab6-x64", "scilab6-x86"), ("6.1", "scilab6-x64", "scilab6-x86")] + [
    (r, "scilab6-x64", None) for r in
    ("2023.0", "2023.1", "2024.0", "2024.1", "2025.0", "2025.1", "2026.0", "2026.1")] + [
    ("5.4", "scilab54-x64", "scilab54-x86"), ("5.5", "scilab54-x64", "scilab54-x86"),
    ("5.3", "scilab53-x64", "scilab53-x86"), ("5.2", None, "scilab52-x86"), ("5.1", None, "scilab51-x86")]


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def files_under(folder):
    return {os.path.relpath(os.path.join(root, name), folder)
            for root, _, names in os.walk(folder) for name in names}


def dist_sh(builds, dist, **env):
    return subprocess.run([os.path.join(SOURCE, "scripts", "dist.sh"), builds, dist],
                          env=dict(os.environ, MODSCAN=MODSCAN, MODSCAN32=MODSCAN32, QMHOST=QMHOST, **env),
                          capture_output=True,
                          text=True, timeout=120)


class Dist(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="qm-dist-")
        cls.dist = os.path.join(cls.tmp, "dist")
        done = dist_sh(BUILDS, cls.dist)
        if done.returncode != 0:
            raise RuntimeError(done.stderr)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def test_layout(self):
        expected = {"README.txt", "VERSION", "LICENSE", "SHA256SUMS", "modscan.exe",
                    "modscan-32bit.exe", "qmhost.exe", "installer/quillmere.nsi", "installer/rows.nsh",
                    "installer/log.nsh", "installer/options.nsh", "installer/scilab.nsh",
                    "case-file.md", "example/case.json", "example/heater.sce"} | set(ATOMS)
        for row, (files, _, _) in ROWS.items():
            expected |= {row + "/" + name for name in files}
            if files is SCILAB6:
                pages = {row + "/help/en_US/" + p
                         for p in os.listdir(os.path.join(self.dist, row, "help", "en_US"))}
                self.assertTrue(pages, row + " has no help pages")
                expected |= pages
                if os.path.isfile(HELP_JAR):
                    expected.add(row + "/jar/scilab_en_US_help.jar")
        self.assertEqual(files_under(self.dist), expected)
        for row in ROWS:
            with self.subTest(row=row):
                self.assertEqual(sha256(os.path.join(self.dist, row, "functions.dll")),
                                 sha256(os.path.join(BUILDS, row, "functions", "functions.dll")))
        self.assertEqual(sha256(os.path.join(self.dist, "modscan.exe")), sha256(MODSCAN))
        self.assertEqual(sha256(os.path.join(self.dist, "modscan-32bit.exe")), sha256(MODSCAN32))
        self.assertEqual(sha256(os.path.join(self.dist, "qmhost.exe")), sha256(QMHOST))
        if os.path.isfile(ATOMS_LINUX):
            self.assertEqual(sha256(os.path.join(self.dist, "atoms", os.path.basename(ATOMS_LINUX))),
                             sha256(ATOMS_LINUX))
        self.assertEqual(open(os.path.join(self.dist, "VERSION")).read().strip(), VERSION)
        for name, source in (("case-file.md", "docs/case-file.md"),
                             ("example/heater.sce", "examples/heater/heater.sce"),
                             ("example/case.json", "examples/heater/case.json")):
            with self.subTest(name=name):
                self.assertEqual(open(os.path.join(self.dist, name), newline="").read(),
                                 open(os.path.join(SOURCE, source)).read().replace("\n", "\r\n"))

    def test_text_files_have_windows_line_ends(self):
        texts = sorted(name for name in files_under(self.dist)
                       if name in TEXT or name.split("/", 1)[-1] in TEXT)
        self.assertGreater(len(texts), 3 * len(ROWS))
        for name in texts:
            with self.subTest(name=name):
                data = open(os.path.join(self.dist, name), "rb").read()
                self.assertTrue(data.endswith(b"\r\n"), "the last line has no CRLF")
                self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), "a line ends in a bare LF")
                self.assertNotIn(b"\r\r", data)

    def test_sums_cover_every_file_and_match(self):
        listed = {}
        with open(os.path.join(self.dist, "SHA256SUMS")) as f:
            for line in f:
                digest, name = line.rstrip("\r\n").split("  ", 1)
                listed[name] = digest
        self.assertEqual(set(listed), files_under(self.dist) - {"SHA256SUMS"})
        for name, digest in listed.items():
            with self.subTest(name=name):
                self.assertEqual(digest, sha256(os.path.join(self.dist, name)))

    def test_readme_names_a_folder_for_every_release(self):
        text = open(os.path.join(self.dist, "README.txt"), newline="").read()
        self.assertNotIn("\n", text.replace("\r\n", ""), "Windows line ends")
        self.assertIn("Quillmere Scilab gateway " + VERSION, text)
        self.assertEqual(len(RELEASES), 15)
        table = {}
        for line in text.splitlines():
            words = line.split()
            if words and words[0][0].isdigit():
                table[words[0]] = words[1:]
        for release, x64, x86 in RELEASES:
            with self.subTest(release=release):
                self.assertEqual(table[release][:2], [x64 or "-", x86 or "-"])
        self.assertIn("    modscan.exe functions.dll\r\n", text)
        self.assertIn("  Scilab     64-bit Scilab     32-bit Scilab\r\n", text)
        self.assertIn("certutil -hashfile qmhost.exe SHA256\r\n", text)
        self.assertIn("Get-FileHash qmhost.exe\r\n", text)
        self.assertIn("qmhost.exe run example\\case.json example\\heater.sce --library scilab6-x64\r\n", text)
        # Each ATOMS toolbox by name, with the Scilab it is for on the next line.
        lines = text.split("\r\n")
        for name, use in ATOMS.items():
            with self.subTest(toolbox=name):
                at = lines.index("      " + os.path.basename(name))
                self.assertEqual(lines[at + 1], "          " + use)
        self.assertIn('      atomsInstall("<folder>\\atoms\\quillmere_%s.bin.x64.windows.zip", "user");\r\n'
                      % VERSION, text)
        for row, (_, bits, release) in ROWS.items():
            readme = open(os.path.join(self.dist, row, "README.txt")).read()
            self.assertIn("for %s, %d-bit Scilab" % (release, bits), readme)
            self.assertIn("loads only into a %d-bit Scilab of the releases above" % bits, readme)

    def test_zip_holds_the_folder(self):
        top = "quillmere-gateway-%s/" % VERSION
        with zipfile.ZipFile(os.path.join(self.tmp, "quillmere-gateway-%s.zip" % VERSION)) as z:
            names = {n for n in z.namelist() if not n.endswith("/")}
            self.assertEqual(names, {top + n for n in files_under(self.dist)})
            for name in names:
                self.assertEqual(hashlib.sha256(z.read(name)).hexdigest(),
                                 sha256(os.path.join(self.dist, name[len(top):])), name)

    def test_version_resource_of_every_dll(self):
        major, minor, patch = VERSION.split(".")
        with Session(display=False) as session:
            for row, (_, bits, release) in ROWS.items():
                with self.subTest(row=row):
                    probe = session.run(session.exe("probe.exe"), "resources",
                                        to_windows(os.path.join(self.dist, row, "functions.dll")))
                    self.assertEqual(probe.returncode, 0, probe.stderr)
                    lines = [l.partition(" ") for l in probe.stdout.splitlines()]
                    values = lambda key: [v for k, _, v in lines if k == key]
                    self.assertEqual(values("fileversion"), ["%s.%s.%s.0" % (major, minor, patch)])
                    strings = dict(v.split(" ", 1)[1].split("=", 1) for v in values("string"))
                    self.assertEqual(strings["FileVersion"], VERSION)
                    self.assertEqual(strings["ProductVersion"], VERSION)
                    self.assertEqual(strings["OriginalFilename"], "functions.dll")
                    self.assertEqual(strings["CompanyName"], "Orvex")
                    self.assertEqual(strings["ProductName"], "Quillmere Scilab gateway")
                    self.assertEqual(strings["FileDescription"],
                                     "Quillmere gateway for %s, %d-bit" % (release, bits))

    def test_programs_say_what_they_are(self):
        major, minor, patch = VERSION.split(".")
        with Session(display=False) as session:
            qmhost = Resources(session, os.path.join(self.dist, "qmhost.exe"))
            modscans = [Resources(session, os.path.join(self.dist, name))
                        for name in ("modscan.exe", "modscan-32bit.exe")]
        self.assertEqual(qmhost.file_version, ["%s.%s.%s.0" % (major, minor, patch)])
        self.assertEqual(qmhost.strings, {
            "CompanyName": "Orvex",
            "FileDescription": "Quillmere unit-operation host for running a Scilab script offline",
            "FileVersion": VERSION,
            "InternalName": "qmhost",
            "OriginalFilename": "qmhost.exe",
            "ProductName": "Quillmere Scilab gateway",
            "ProductVersion": VERSION,
        })
        # modscan keeps the version resource the installer knows it by, in both word sizes.
        for modscan in modscans:
            self.assertEqual(modscan.file_version, ["1.0.0.1"])
            self.assertEqual(modscan.strings["ProductName"], "Orvex Installer")
        for program in [qmhost] + modscans:
            self.assertEqual(len(program.manifests), 1)
            self.assertEqual(program.execution_levels(), [("asInvoker", "false")])
            self.assertEqual(program.supported_os(), SUPPORTED_OS)

    def test_shipped_files_are_stripped_and_unsigned(self):
        pe = sorted(n for n in files_under(self.dist) if n.endswith((".dll", ".exe")))
        self.assertEqual(len(pe), len(ROWS) + 3)
        for name in pe:
            with self.subTest(name=name):
                path = os.path.join(self.dist, name)
                self.assertEqual([s for s in sections(path) if s.startswith(".debug")], [])
                header = objdump(path, "-p")
                self.assertIn("symbols stripped", header)
                # No certificate table: unsigned unless a certificate is given.
                self.assertRegex(header, r"Entry 4 0+ 0+ Security Directory")
        self.assertIn("file format pei-i386", objdump(os.path.join(self.dist, "modscan-32bit.exe"), "-p"))


class WithoutLinuxToolbox(unittest.TestCase):
    def test_the_windows_toolboxes_ship_alone(self):
        with tempfile.TemporaryDirectory(prefix="qm-dist-") as tmp:
            missing = os.path.join(tmp, "quillmere_%s.bin.x86_64.linux.tar.gz" % VERSION)
            done = dist_sh(BUILDS, os.path.join(tmp, "dist"), ATOMS_LINUX=missing)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertIn("dist: no ATOMS toolbox for Linux at %s" % missing, done.stderr)
            windows = {os.path.basename(n) for n in ATOMS if n.endswith(".windows.zip")}
            self.assertEqual(set(os.listdir(os.path.join(tmp, "dist", "atoms"))), windows)
            with open(os.path.join(tmp, "dist", "README.txt")) as f:
                self.assertNotIn("linux", f.read().lower())


class MissingBuild(unittest.TestCase):
    def test_a_missing_row_stops_before_anything_is_written(self):
        with tempfile.TemporaryDirectory(prefix="qm-dist-") as tmp:
            builds = os.path.join(tmp, "windows")
            for row in ROWS:
                if row != "scilab53-x86":
                    os.makedirs(os.path.join(builds, row, "functions"))
                    shutil.copy(os.path.join(BUILDS, row, "functions", "functions.dll"),
                                os.path.join(builds, row, "functions"))
            done = dist_sh(builds, os.path.join(tmp, "dist"))
            self.assertNotEqual(done.returncode, 0)
            self.assertIn("no build of scilab53-x86", done.stderr)
            self.assertEqual(sorted(os.listdir(tmp)), ["windows"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
