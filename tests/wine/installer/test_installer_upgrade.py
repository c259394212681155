#!/usr/bin/env python3
"""The installer as Windows knows it, under Wine: its Apps & features entry, gone after the
uninstall; installing over an earlier installation (another build: none of its files left, the
user's kept; a later release: refused unless /DOWNGRADE); installing for one user; and the
uninstaller asking modscan before it removes a functions.dll in use.

Environment: see installerlab.py."""
import glob
import os
import unittest

from installerlab import (EXIT_CANCELLED, EXIT_DOWNGRADE, IN_USE, PER_USER, VERSION, InstallerTest,
                          built, files_under, row_files, sha256, to_windows)
from winelab import STEP_SECONDS


class Upgrade(InstallerTest):
    def test_apps_and_features_entry_until_uninstalled(self):
        self.install("/SCILAB=2024.1.0")
        entry = self.entry("HKLM")
        uninstaller = to_windows(os.path.join(self.target, "uninstall.exe"))
        size = sum(os.path.getsize(os.path.join(d, f)) for d, _, names in os.walk(self.target) for f in names)
        self.assertIn(entry.pop("EstimatedSize"), (size // 1024, size // 1024 + 1))
        self.assertEqual(entry, {
            "DisplayName": "Quillmere Scilab gateway",
            "DisplayVersion": VERSION,
            "Publisher": "Orvex",
            "Comments": "The build scilab6-x64",
            "InstallLocation": to_windows(self.target),
            "UninstallString": '"%s"' % uninstaller,
            "QuietUninstallString": '"%s" /S' % uninstaller,
            "NoModify": 1,
            "NoRepair": 1,
        })
        self.assertIsNone(self.entry("HKCU"))
        # What Apps & features runs for a silent removal.
        self.assertEqual(self.session.run(os.path.join(self.target, "uninstall.exe"), "/S").returncode, 0)
        self.wait_gone(self.target)
        self.assertIsNone(self.entry("HKLM"))

    def test_another_build_replaces_every_file_of_the_old_one(self):
        cases = [("/SCILAB=5.5.2", "scilab54-x64"), ("/SCILAB=2024.1.0", "scilab6-x64"),
                 ("/SCILAB=5.3", "scilab53-x64"), ("/SCILAB=5.2", "scilab52-x86"),
                 ("/SCILAB=6.1", "scilab6-x86")]
        mine = os.path.join(self.target, "my-case.sce")
        for option, row in cases:
            with self.subTest(row=row):
                bits = ["/BITS=32"] if row.endswith("x86") else []
                self.install(option, *bits)
                if not os.path.exists(mine):
                    with open(mine, "w") as f:
                        f.write("// the user's own\n")
                self.assertEqual(self.installed(), sorted(row_files(row) + ["my-case.sce"]))
                self.assertEqual(self.dll(), built(row))
                self.assertEqual(self.entry("HKLM")["Comments"], "The build " + row)
        # The uninstaller, too, leaves what the user added.
        self.assertEqual(self.session.run(os.path.join(self.target, "uninstall.exe"), "/S").returncode, 0)
        self.wait_gone(os.path.join(self.target, "uninstall.exe"))
        self.assertEqual(self.installed(), ["my-case.sce"])
        self.assertIsNone(self.entry("HKLM"))

    def test_a_later_release_is_replaced_only_when_asked(self):
        self.install("/SCILAB=5.5")
        with open(os.path.join(self.target, "VERSION"), "w", newline="") as f:
            f.write("99.0.0\r\n")
        before = {f: sha256(os.path.join(self.target, f)) for f in self.installed()}
        self.install("/SCILAB=2024.1", code=EXIT_DOWNGRADE)
        self.assertIn("Release 99.0.0 of the Quillmere Scilab gateway is installed in %s, later than "
                      "this installer's %s; nothing was changed (/DOWNGRADE installs %s all the same)."
                      % (to_windows(self.target), VERSION, VERSION), self.read_log())
        self.assertEqual({f: sha256(os.path.join(self.target, f)) for f in self.installed()}, before)
        self.install("/SCILAB=2024.1", "/DOWNGRADE")
        self.assertEqual(self.installed(), row_files("scilab6-x64"))
        self.assertIn("Replacing release 99.0.0 with the earlier %s (/DOWNGRADE)." % VERSION, self.read_log())
        # The same release or an earlier one goes over without asking.
        self.install("/SCILAB=5.5")
        self.assertEqual(self.installed(), row_files("scilab54-x64"))

    def test_for_this_user_alone(self):
        # Wine's user is an administrator, so /CURRENTUSER asks for it; without administrator
        # rights it is the default (the installer asks Windows for the highest rights available).
        self.install("/CURRENTUSER", "/SCILAB=6.1", "/BITS=32", folder=False)
        folders = glob.glob(os.path.join(os.environ["WINEPREFIX"], *PER_USER))
        self.assertEqual(len(folders), 1)
        folder = folders[0]
        self.assertEqual(self.installed(folder), row_files("scilab6-x86"))
        self.assertIn("For this user alone.", self.read_log())
        entry = self.entry("HKCU")
        self.assertTrue(entry["InstallLocation"].endswith(
            r"\AppData\Local\Programs\Quillmere Scilab gateway"), entry)
        self.assertIsNone(self.entry("HKLM"))
        # A second run for this user finds the same folder without /D=.
        self.install("/CURRENTUSER", "/SCILAB=5.5", "/BITS=32", folder=False)
        self.assertEqual(self.installed(folder), row_files("scilab54-x86"))
        self.assertEqual(self.session.run(os.path.join(folder, "uninstall.exe"), "/S").returncode, 0)
        self.wait_gone(folder)
        self.assertIsNone(self.entry("HKCU"))

    def test_uninstaller_asks_modscan(self):
        self.install("/SCILAB=5.5")
        installed = self.installed()
        holder = self.session.start_holder(to_windows(os.path.join(self.target, "functions.dll")))
        # _?= keeps the uninstaller in its folder, so that its exit code is the outcome.
        uninstall = [os.path.join(self.target, "uninstall.exe"), "/S", "/LOG=" + to_windows(self.log),
                     "_?=" + to_windows(self.target)]

        # Cancel: nothing is removed.
        uninstaller = self.session.start(*uninstall)
        box = self.session.box()
        self.assertEqual(box["text"], IN_USE)
        self.session.click(box, "cancel")
        self.assertEqual(uninstaller.wait(STEP_SECONDS), EXIT_CANCELLED)
        self.assertEqual(self.installed(), installed)
        self.assertIsNotNone(self.entry("HKLM"))
        self.assertIn("functions.dll is in use; the uninstallation was cancelled and nothing was removed.",
                      self.read_log())

        # Retry once the program holding it has ended: everything goes but the running uninstaller.
        uninstaller = self.session.start(*uninstall)
        box = self.session.box()
        self.session.end_holder(holder)
        self.session.click(box, "retry")
        self.assertEqual(uninstaller.wait(STEP_SECONDS), 0)
        self.assertEqual(self.installed(), ["uninstall.exe"])
        self.assertIsNone(self.entry("HKLM"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
