#!/usr/bin/env python3
"""The installer made by the build, under Wine on an Xvfb display: it installs the row of the chosen
Scilab release; while holder.exe keeps the installed functions.dll loaded, modscan's box comes up,
Cancel stops the installation with the old file untouched, and Retry after the holder has ended lets
it replace the file; the silent uninstall removes what was installed.

Environment: see installerlab.py."""
import os
import shutil
import time
import unittest

from installerlab import IN_USE, INSTALLER, InstallerTest, built
from winelab import STEP_SECONDS, to_windows


class Installer(InstallerTest):
    def installer(self, *options):
        # /D comes last and unquoted, as NSIS wants it.
        return self.session.start(INSTALLER, "/S", *options, "/D=" + to_windows(self.target))

    def install(self, *options):
        self.assertEqual(self.installer(*options).wait(STEP_SECONDS), 0)

    def test_release_chooses_the_row(self):
        cases = [
            (["/SCILAB=2024.1"], "scilab6-x64", "loader.sce"),
            (["/SCILAB=6.1", "/BITS=32"], "scilab6-x86", "loader.sce"),
            (["/SCILAB=5.5"], "scilab54-x64", "loader5.sce"),
            (["/SCILAB=5.3"], "scilab53-x64", "loader5.sce"),
            (["/SCILAB=5.2", "/BITS=32"], "scilab52-x86", "loader5.sce"),
        ]
        for options, row, loader in cases:
            with self.subTest(options=options):
                shutil.rmtree(self.target, ignore_errors=True)
                self.install(*options)
                self.assertEqual(self.dll(), built(row))
                self.assertIn(loader, self.installed())
                self.assertIn("README-%s.txt" % row, self.installed())
        # Releases with no build of that word size install nothing.
        for options in (["/SCILAB=2025.0", "/BITS=32"], ["/SCILAB=5.2"], ["/SCILAB=7.0"],
                        ["/SCILAB=6.1", "/BITS=16"]):
            with self.subTest(options=options):
                shutil.rmtree(self.target, ignore_errors=True)
                self.assertNotEqual(self.installer(*options).wait(STEP_SECONDS), 0)
                self.assertFalse(os.path.exists(self.target))

    def test_in_use_cancel_keeps_the_old_file_retry_replaces_it(self):
        self.install("/SCILAB=5.5")
        old = self.dll()
        self.assertEqual(old, built("scilab54-x64"))
        before = self.installed()
        holder = self.session.start_holder(to_windows(os.path.join(self.target, "functions.dll")))

        # Cancel: the installation stops and nothing changes.
        installer = self.installer("/SCILAB=2024.1")
        box = self.session.box()
        self.assertEqual(box["text"], IN_USE)
        self.session.click(box, "cancel")
        self.assertNotEqual(installer.wait(STEP_SECONDS), 0)
        self.assertEqual(self.dll(), old)
        self.assertEqual(self.installed(), before)

        # Retry once the program holding the file has ended: the new file goes in.
        installer = self.installer("/SCILAB=2024.1")
        box = self.session.box()
        self.assertEqual(box["text"], IN_USE)
        self.session.end_holder(holder)
        self.session.click(box, "retry")
        self.assertEqual(installer.wait(STEP_SECONDS), 0)
        self.assertEqual(self.dll(), built("scilab6-x64"))
        self.assertIn("loader.sce", self.installed())

    def test_silent_uninstall_removes_what_was_installed(self):
        self.install("/SCILAB=2026.1")
        self.assertIn("uninstall.exe", self.installed())
        self.assertEqual(self.session.run(os.path.join(self.target, "uninstall.exe"), "/S").returncode, 0)
        # The uninstaller goes on from a copy of itself in the temporary folder.
        deadline = time.monotonic() + STEP_SECONDS
        while os.path.exists(self.target) and time.monotonic() < deadline:
            time.sleep(0.2)
        self.assertFalse(os.path.exists(self.target), os.listdir(self.target)
                         if os.path.exists(self.target) else "")


if __name__ == "__main__":
    unittest.main(verbosity=2)
