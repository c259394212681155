#!/usr/bin/env python3
"""The version resource, manifest and icon of the built modscan.exe, read back through Windows' own
calls (GetFileVersionInfoW, FindResourceW, CreateIconFromResourceEx) under Wine."""
import unittest
import xml.etree.ElementTree as ET

from winelab import Session, to_windows

ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
WINDOWS_SETTINGS = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"


class Resources(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with Session(display=False) as session:
            probe = session.run(session.exe("probe.exe"), "resources",
                                to_windows(session.exe("modscan.exe")))
        if probe.returncode != 0:
            raise RuntimeError(probe.stderr)
        cls.lines = [line.partition(" ") for line in probe.stdout.splitlines()]

    def values(self, key):
        return [value for k, _, value in self.lines if k == key]

    def test_version(self):
        self.assertEqual(self.values("fileversion"), ["1.0.0.1"])
        self.assertEqual(self.values("productversion"), ["1.0.0.1"])
        self.assertEqual(self.values("translation"), ["040904b0"])
        strings = dict(v.split(" ", 1)[1].split("=", 1) for v in self.values("string"))
        self.assertEqual(strings, {
            "FileDescription": "Utility routine for checking modules that are currently loaded",
            "FileVersion": "1.0.0.1",
            "InternalName": "modscan.exe",
            "OriginalFilename": "modscan.exe",
            "ProductName": "Orvex Installer",
            "ProductVersion": "1.0.0.1",
        })

    def test_manifest(self):
        manifests = self.values("manifest")
        # Exactly one, under the name the loader reads for a program.
        self.assertEqual([m.split(" ", 1)[0] for m in manifests], ["1"])
        root = ET.fromstring(manifests[0].split(" ", 1)[1].replace("\\n", "\n").encode())
        levels = root.findall(f".//{ASM_V3}requestedExecutionLevel")
        self.assertEqual([(e.get("level"), e.get("uiAccess")) for e in levels], [("asInvoker", "false")])
        dpi = root.findall(f".//{WINDOWS_SETTINGS}dpiAware")
        self.assertEqual([e.text for e in dpi], ["true"])
        # Made for Windows 7, 8, 8.1, and 10 and 11.
        supported = root.findall(f".//{COMPATIBILITY}application/{COMPATIBILITY}supportedOS")
        self.assertEqual({e.get("Id") for e in supported}, {
            "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
            "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})

    def test_icon(self):
        icons = [v.split() for v in self.values("icon")]
        self.assertTrue(icons, "no icon")
        self.assertEqual({state for *_, state in icons}, {"ok"})
        self.assertLessEqual({"16x16", "32x32"}, {size for _, size, *_ in icons})


if __name__ == "__main__":
    unittest.main(verbosity=2)
