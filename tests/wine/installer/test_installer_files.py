#!/usr/bin/env python3
"""The two installers the build makes, read without running them (no 32-bit program runs here): for
64-bit and for 32-bit Windows, the PE type, sections and imports (objdump), the rows and the modscan
each carries (the files stored in it), the version resource and manifest (read under Wine by
probe.exe, which reads a 32-bit file's resources as well), no signature by default, and the
SHA256SUMS beside them.

Environment: QM_INSTALLER, QM_INSTALLER_32, QM_WINDOWS_DIR, MODSCAN_BIN, MODSCAN32_EXE, QM_SOURCE_DIR,
WINEPREFIX."""
import os
import unittest

from shipped import SUPPORTED_OS, Resources, imported_dlls, nsis_payload, objdump, sections, sha256, sums
from winelab import Session

SOURCE = os.environ["QM_SOURCE_DIR"]
BUILDS = os.environ["QM_WINDOWS_DIR"]
VERSION = open(os.path.join(SOURCE, "VERSION")).read().strip()
INSTALLERS = {  # word size of Windows: (file, PE format, PE magic, the modscan it runs)
    64: (os.environ["QM_INSTALLER"], "pei-x86-64", "020b\t(PE32+)",
         os.path.join(os.environ["MODSCAN_BIN"], "modscan.exe")),
    32: (os.environ["QM_INSTALLER_32"], "pei-i386", "010b\t(PE32)", os.environ["MODSCAN32_EXE"]),
}
ROWS_64 = {"scilab6-x64", "scilab54-x64", "scilab53-x64"}
ROWS_32 = {"scilab6-x86", "scilab54-x86", "scilab53-x86", "scilab52-x86", "scilab51-x86"}
# What an NSIS installer may import: Windows' own DLLs.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "advapi32.dll",
               "comctl32.dll", "ole32.dll", "version.dll", "shlwapi.dll"}


def dll(row):
    return sha256(os.path.join(BUILDS, row, "functions", "functions.dll"))


class InstallerFiles(unittest.TestCase):
    def test_names(self):
        self.assertEqual(os.path.basename(INSTALLERS[64][0]), "quillmere-setup-%s.exe" % VERSION)
        self.assertEqual(os.path.basename(INSTALLERS[32][0]), "quillmere-setup-%s-32bit.exe" % VERSION)

    def test_pe_type_sections_and_imports(self):
        for bits, (path, fmt, magic, _) in INSTALLERS.items():
            with self.subTest(bits=bits):
                header = objdump(path, "-p")
                self.assertIn("file format " + fmt, header)
                self.assertIn("Magic\t\t\t" + magic, header)
                self.assertLessEqual({".text", ".rdata", ".data", ".ndata", ".rsrc"}, set(sections(path)))
                imports = imported_dlls(path)
                self.assertIn("kernel32.dll", imports)
                self.assertLessEqual(imports, SYSTEM_DLLS)
                self.assertRegex(header, r"Entry 4 0+ 0+ Security Directory")  # unsigned

    def test_rows_and_modscan_carried(self):
        payloads = {bits: nsis_payload(path) for bits, (path, *_) in INSTALLERS.items()}
        modscans = {bits: sha256(modscan) for bits, (*_, modscan) in INSTALLERS.items()}
        for row in ROWS_64 | ROWS_32:
            with self.subTest(row=row):
                self.assertIn(dll(row), payloads[64])
                if row in ROWS_32:
                    self.assertIn(dll(row), payloads[32])
                else:
                    self.assertNotIn(dll(row), payloads[32])
        for bits in (64, 32):
            with self.subTest(modscan=bits):
                self.assertIn(modscans[bits], payloads[bits])
                self.assertNotIn(modscans[96 - bits], payloads[bits])

    def test_version_resource_and_manifest(self):
        with Session(display=False) as session:
            found = {bits: Resources(session, path) for bits, (path, *_) in INSTALLERS.items()}
        for bits, resources in found.items():
            with self.subTest(bits=bits):
                self.assertEqual(resources.file_version, [VERSION + ".0"])
                self.assertEqual({k: resources.strings.get(k) for k in (
                    "CompanyName", "ProductName", "ProductVersion", "FileVersion", "FileDescription")}, {
                    "CompanyName": "Orvex",
                    "ProductName": "Quillmere Scilab gateway",
                    "ProductVersion": VERSION,
                    "FileVersion": VERSION,
                    "FileDescription": "Installer of the Quillmere Scilab gateway for %d-bit Windows" % bits,
                })
                self.assertEqual(len(resources.manifests), 1)
                # Administrators are asked to elevate (to install for all users); other users
                # install for themselves without being asked.
                self.assertEqual(resources.execution_levels(), [("highestAvailable", "false")])
                self.assertEqual(resources.supported_os(), SUPPORTED_OS)

    def test_sums_beside_them(self):
        folder = os.path.dirname(INSTALLERS[64][0])
        self.assertEqual(os.path.dirname(INSTALLERS[32][0]), folder)
        self.assertEqual(sums(folder), {os.path.basename(p) for p, *_ in INSTALLERS.values()})


if __name__ == "__main__":
    unittest.main(verbosity=2)
