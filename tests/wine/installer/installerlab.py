"""Runs the installer made by the build under Wine, in a clean state: each test starts with no
installation of ours registered (all users, this user), no Scilab registered and an empty folder of
its own to install into; what a test registered is removed again when it ends.

Environment: QM_INSTALLER, QM_WINDOWS_DIR, QM_DIST_DIR, MODSCAN_BIN, WINEPREFIX."""
import glob
import hashlib
import os
import re
import shutil
import tempfile
import time
import unittest

from winelab import STEP_SECONDS, Session, to_windows

INSTALLER = os.environ["QM_INSTALLER"]
BUILDS = os.environ["QM_WINDOWS_DIR"]
DIST = os.environ["QM_DIST_DIR"]
VERSION = open(os.path.join(DIST, "VERSION")).read().strip()
UNINSTALL = r"Software\Microsoft\Windows\CurrentVersion\Uninstall"
OURS = UNINSTALL + r"\Quillmere Scilab gateway"
# Where the installer puts an installation for one user, and its Apps & features entry.
PER_USER = ("drive_c", "users", "*", "AppData", "Local", "Programs", "Quillmere Scilab gateway")
EXIT_CANCELLED, EXIT_USAGE, EXIT_NO_BUILD, EXIT_DOWNGRADE = 1, 2, 3, 4
IN_USE = ("functions.dll is currently loaded by holder.exe. "
          "Please close this application before proceeding")


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def built(row):
    return sha256(os.path.join(BUILDS, row, "functions", "functions.dll"))


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(d, f), folder).replace(os.sep, "/")
                  for d, _, names in os.walk(folder) for f in names)


def row_files(row):
    """What installing a row leaves in its folder: the row's dist folder with its README renamed,
    the release's own files and the uninstaller."""
    files = [f for f in files_under(os.path.join(DIST, row)) if f != "README.txt"]
    return sorted(files + ["README-%s.txt" % row, "README.txt", "LICENSE", "VERSION", "uninstall.exe"])


class InstallerTest(unittest.TestCase):
    """A Wine session, a folder to install into (self.target) and a log file (self.log)."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="qm-install-")
        self.target = os.path.join(self.tmp, "Quillmere")
        self.log = os.path.join(self.tmp, "setup.log")
        self.session = Session()
        self.added = []
        self.clean()

    def tearDown(self):
        try:
            self.clean()
        finally:
            self.session.close()
            shutil.rmtree(self.tmp)

    def clean(self):
        for key, view in self.added:
            self.reg("delete", key, "/f", view=view)
        for key in ("HKLM\\" + OURS, "HKCU\\" + OURS):
            self.reg("delete", key, "/f")
        for folder in glob.glob(os.path.join(os.environ["WINEPREFIX"], *PER_USER)):
            shutil.rmtree(folder)

    def reg(self, verb, key, *args, view=64):
        return self.session.run("reg", verb, key, *args, "/reg:%d" % view)

    def register_scilab(self, root, view, name, values):
        """A Scilab as Scilab's installer registers it: its Uninstall key NAME_is1 with VALUES, and
        OS_ARCH under Software\\Scilab\\NAME when given."""
        values = dict(values)
        arch = values.pop("OS_ARCH", None)
        key = "%s\\%s\\%s_is1" % (root, UNINSTALL, name)
        keys = [(key, values)] + ([("HKLM\\Software\\Scilab\\" + name, {"OS_ARCH": arch})] if arch else [])
        for path, pairs in keys:
            self.added.append((path, view))
            for value, data in (pairs or {"": ""}).items():
                args = ["/v", value, "/d", data] if value else ["/ve"]
                self.assertEqual(self.reg("add", path, *args, "/f", view=view).returncode, 0, path)

    def entry(self, root, view=64):
        """Our Apps & features entry in ROOT (HKLM or HKCU) as a dict, or None."""
        out = self.reg("query", "%s\\%s" % (root, OURS), view=view)
        if out.returncode != 0:
            return None
        values = {}
        for line in out.stdout.splitlines():
            found = re.match(r"^ {4}(\S+) {4}(REG_\w+) {4}(.*)$", line)
            if found:
                name, kind, data = found.groups()
                values[name] = int(data, 16) if kind == "REG_DWORD" else data
        return values

    def start(self, *options, folder=None, log=True):
        """The installer, silent, with OPTIONS; then /D= (last, as NSIS wants it) unless FOLDER is
        False, and /LOG= unless LOG is False."""
        args = ["/S", *options]
        if log:
            args.append("/LOG=" + to_windows(self.log))
        if folder is not False:
            args.append("/D=" + to_windows(folder or self.target))
        return self.session.start(INSTALLER, *args)

    def install(self, *options, folder=None, log=True, code=0):
        self.assertEqual(self.start(*options, folder=folder, log=log).wait(STEP_SECONDS), code,
                         self.read_log())

    def read_log(self, path=None):
        path = path or self.log
        if not os.path.exists(path):
            return ""
        with open(path, "rb") as f:
            data = f.read()
        self.assertTrue(data.startswith(b"\xff\xfe"), "no byte order mark in " + path)
        return data.decode("utf-16")

    def installed(self, folder=None):
        return files_under(folder or self.target)

    def dll(self, folder=None):
        return sha256(os.path.join(folder or self.target, "functions.dll"))

    def wait_gone(self, path):
        """The uninstaller goes on from a copy of itself in the temporary folder."""
        deadline = time.monotonic() + STEP_SECONDS
        while os.path.exists(path) and time.monotonic() < deadline:
            time.sleep(0.2)
        self.assertFalse(os.path.exists(path), files_under(path) if os.path.exists(path) else "")
