#!/usr/bin/env python3
"""Which build the installer takes, under Wine: the Scilab that Scilab's own installer registered
(per machine in either registry view, or per user), the releases /SCILAB= accepts, a command line
in any order with a quoted /D=, and the refusals, each with its exit code and its reason in the log,
leaving nothing installed.

Environment: see installerlab.py."""
import os
import shutil
import unittest

from installerlab import EXIT_NO_BUILD, EXIT_USAGE, INSTALLER, InstallerTest, built, row_files, to_windows
from winelab import STEP_SECONDS


class Choice(InstallerTest):
    def test_scilab_found_in_the_registry(self):
        x64 = " (64-bit)"
        cases = [  # what is registered (root, view, name, values), the row, what the log says
            ([("HKLM", 64, "scilab-2024.1.0" + x64, {"DisplayVersion": "2024.1.0",
                                                    "InstallLocation": r"C:\Program Files\scilab-2024.1.0" + "\\",
                                                    "OS_ARCH": "X64"})],
             "scilab6-x64", r"Scilab 2024.1.0, 64-bit, found in C:\Program Files\scilab-2024.1.0" + "\\"),
            # Up to Scilab 6.1.1 there is no DisplayVersion: the release comes from the key's name.
            ([("HKLM", 32, "scilab-5.5.2", {"InstallLocation": r"C:\Program Files (x86)\scilab-5.5.2",
                                            "OS_ARCH": "X86"})],
             "scilab54-x86", "Scilab 5.5.2, 32-bit"),
            ([("HKLM", 64, "scilab-5.3.3" + x64, {"InstallLocation": r"C:\Program Files\scilab-5.3.3"})],
             "scilab53-x64", "Scilab 5.3.3, 64-bit"),
            # Installed for one user.
            ([("HKCU", 64, "scilab-6.1.1", {"InstallLocation": r"C:\users\me\scilab-6.1.1"})],
             "scilab6-x86", "Scilab 6.1.1, 32-bit"),
            # Several: the newest release, and at the same release the 64-bit one.
            ([("HKLM", 64, "scilab-5.5.2" + x64, {}), ("HKCU", 64, "scilab-6.1.1", {}),
              ("HKLM", 32, "scilab-5.4.1", {})],
             "scilab6-x86", "Scilab 6.1.1, 32-bit"),
            ([("HKLM", 32, "scilab-2023.1.0", {"DisplayVersion": "2023.1.0"}),
              ("HKLM", 64, "scilab-2023.1.0" + x64, {"DisplayVersion": "2023.1.0"})],
             "scilab6-x64", "Scilab 2023.1.0, 64-bit"),
            # Not Scilab's: passed over.
            ([("HKLM", 64, "scilabish-9.9.9", {}), ("HKLM", 32, "scilab-6.1.1", {})],
             "scilab6-x86", "Scilab 6.1.1, 32-bit"),
            ([], "scilab6-x64", "No Scilab found in the registry: the build for the newest release, Scilab 2026.1, 64-bit"),
        ]
        for registered, row, said in cases:
            with self.subTest(registered=[name for _, _, name, _ in registered]):
                self.clean()
                self.added = []
                for entry in registered:
                    self.register_scilab(*entry)
                self.install(folder=os.path.join(self.tmp, row + str(len(registered))))
                self.assertEqual(self.dll(os.path.join(self.tmp, row + str(len(registered)))), built(row))
                self.assertIn(said, self.read_log())
                self.assertIn("(%s)" % row, self.read_log())

    def test_scilab_and_bits_given(self):
        cases = [  # options, row, a warning in the log
            (["/SCILAB=6.1.1"], "scilab6-x64", None),
            (["/SCILAB=2024.1.0"], "scilab6-x64", None),
            (["/SCILAB=5.5.2"], "scilab54-x64", None),
            (["/SCILAB=5.2.2", "/BITS=32"], "scilab52-x86", None),
            (["/BITS=32"], "scilab6-x86", None),  # the newest 32-bit release
            (["/SCILAB=2027.0"], "scilab6-x64",
             "Warning: Scilab 2027.0 is later than the releases this installer knows; it takes the "
             "build for Scilab 2026.1, made for Scilab 6 and later."),
            (["/SCILAB=2031.1.2"], "scilab6-x64", "Warning: Scilab 2031.1 is later"),
        ]
        # A Scilab registered as well: /SCILAB= and /BITS= come first.
        self.register_scilab("HKLM", 64, "scilab-5.3.3 (64-bit)", {})
        for options, row, warning in cases:
            with self.subTest(options=options):
                folder = os.path.join(self.tmp, "".join(options).replace("/", "_"))
                self.install(*options, folder=folder)
                self.assertEqual(self.installed(folder), row_files(row))
                log = self.read_log()
                self.assertEqual(warning is not None, "Warning" in log, log)
                if warning:
                    self.assertIn(warning, log)

    def test_refusals_install_nothing(self):
        cases = [  # options, exit code, the reason logged
            (["/SCILAB=2027"], EXIT_USAGE, "/SCILAB= wants a Scilab release as Scilab shows it "
             "(2024.1.0, 6.1.1, 5.5.2) or its first two numbers (2024.1), not '2027'."),
            (["/SCILAB=6.1.1.1"], EXIT_USAGE, "not '6.1.1.1'"),
            (["/SCILAB=6..1"], EXIT_USAGE, "not '6..1'"),
            (["/SCILAB=scilab-6.1.1"], EXIT_USAGE, "not 'scilab-6.1.1'"),
            (["/SCILAB="], EXIT_USAGE, "not ''"),
            (["/BITS=16"], EXIT_USAGE, "/BITS must be 32 or 64, not 16."),
            (["/SCILB=6.1"], EXIT_USAGE, "Unknown option '/SCILB=6.1'; the installer takes /S, "
             "/SCILAB=, /BITS=, /CURRENTUSER, /ALLUSERS, /DOWNGRADE, /LOG= and /D=."),
            # Quoted (Wine quotes a word with a space), so that it ends before the options after it.
            (["/D=relative folder", "/SCILAB=6.1"], EXIT_USAGE,
             "/D= wants a full folder name such as C:\\Program Files\\Quillmere, not 'relative folder'."),
            (["/SCILAB=5.2"], EXIT_NO_BUILD, "There is no build for Scilab 5.2, 64-bit: Scilab ships "
             "2023.0 and later for 64-bit Windows only, and 5.1 to 5.2 for 32-bit Windows only."),
            (["/SCILAB=2025.0.0", "/BITS=32"], EXIT_NO_BUILD, "There is no build for Scilab 2025.0, 32-bit"),
            (["/SCILAB=7.0"], EXIT_NO_BUILD, "There is no build for Scilab 7.0, 64-bit"),
        ]
        for options, code, reason in cases:
            with self.subTest(options=options):
                self.install(*options, code=code)
                self.assertIn(reason, self.read_log())
                self.assertFalse(os.path.exists(self.target))
                self.assertIsNone(self.entry("HKLM"))

    def test_the_default_log_in_the_temporary_folder(self):
        child = self.session.start(INSTALLER, "/S", "/BITS=8",
                                   "/D=" + to_windows(self.target))
        self.assertEqual(child.wait(STEP_SECONDS), EXIT_USAGE)
        temp = self.session.run("cmd", "/c", "echo %TEMP%").stdout.strip()
        unix = self.session.run("winepath", "-u", temp).stdout.strip()
        self.assertIn("/BITS must be 32 or 64, not 8.", self.read_log(os.path.join(unix, "quillmere-setup.log")))
        # A log that cannot be written is refused before anything else.
        self.install("/LOG=Q:\\no\\such\\folder\\setup.log", "/SCILAB=6.1", log=False, code=EXIT_USAGE)
        self.assertFalse(os.path.exists(self.target))

    def test_command_line_in_any_order_with_a_quoted_folder(self):
        # Wine quotes a word with a space in it, as a deployer would: "/D=Z:\...\Prog Files\Q".
        folder = os.path.join(self.tmp, "Prog Files", "Q")
        d = "/D=" + to_windows(folder)
        log = "/LOG=" + to_windows(self.log)
        cases = [
            [d, "/S", "/SCILAB=5.5.2", log],
            ["/S", d, "/SCILAB=5.5.2", log],
            ["/SCILAB=5.5.2", log, "/S", d],
        ]
        # Unquoted, with its spaces, last: the rest of the line (cmd hands the line on as written).
        line = " ".join([to_windows(INSTALLER), "/S", "/SCILAB=5.5.2", log, d])
        for args in cases + [["cmd", "/c", line]]:
            with self.subTest(args=args):
                shutil.rmtree(folder, ignore_errors=True)
                self.clean()
                # /S after the folder still makes it silent: otherwise its window would wait here.
                program = [] if args[0] == "cmd" else [INSTALLER]
                self.assertEqual(self.session.start(*program, *args).wait(STEP_SECONDS), 0, self.read_log())
                self.assertEqual(self.installed(folder), row_files("scilab54-x64"))
                self.assertEqual(self.entry("HKLM")["InstallLocation"], to_windows(folder))


if __name__ == "__main__":
    unittest.main(verbosity=2)
