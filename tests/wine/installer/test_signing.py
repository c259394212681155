#!/usr/bin/env python3
"""Signing with a throw-away certificate made here (its key encrypted, so the password's way is
taken too): scripts/dist.sh and scripts/installer.sh sign every DLL and program of the dist folder
before its sums are made, both installers, and the uninstaller inside them; osslsigncode verifies each
against the certificate, the sums still verify, and the signed installer installs signed files under
Wine. A certificate that cannot sign stops either script with a clear message before it writes
anything.

Environment: QM_SOURCE_DIR, QM_WINDOWS_DIR, MODSCAN_BIN, MODSCAN32_EXE, QMHOST_EXE, WINEPREFIX."""
import os
import shutil
import subprocess
import tempfile
import unittest
import zipfile

from shipped import sums, verify_signature
from winelab import STEP_SECONDS, Session, to_windows

SOURCE = os.environ["QM_SOURCE_DIR"]
BUILDS = os.environ["QM_WINDOWS_DIR"]
VERSION = open(os.path.join(SOURCE, "VERSION")).read().strip()
PASSWORD = "throw-away"
PROGRAMS = dict(MODSCAN=os.path.join(os.environ["MODSCAN_BIN"], "modscan.exe"),
                MODSCAN32=os.environ["MODSCAN32_EXE"], QMHOST=os.environ["QMHOST_EXE"])


def certificate(folder, name, key_options):
    """A self-signed code-signing certificate and its key, made for this test run."""
    cert, key = os.path.join(folder, name + ".pem"), os.path.join(folder, name + ".key")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", *key_options, "-keyout", key,
                    "-out", cert, "-days", "2", "-subj", "/CN=Quillmere throw-away signer " + name,
                    "-addext", "keyUsage=critical,digitalSignature",
                    "-addext", "extendedKeyUsage=codeSigning"],
                   check=True, capture_output=True, timeout=60)
    return cert, key


def script(name, *args, **sign):
    env = {k: v for k, v in os.environ.items() if not k.startswith("QM_SIGN_")}
    return subprocess.run([os.path.join(SOURCE, "scripts", name), *args],
                          env=dict(env, **PROGRAMS, **sign), stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=300)


def rows():
    table = subprocess.run(["cmake", "-P", os.path.join(SOURCE, "cmake", "windows", "rows.cmake")],
                           capture_output=True, text=True, check=True, timeout=60).stderr
    return [line.split("|")[0] for line in table.splitlines() if line]


def pe_files(folder):
    return sorted(os.path.join(root, n) for root, _, names in os.walk(folder) for n in names
                  if n.endswith((".dll", ".exe")))


class Signed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="qm-sign-")
        cls.cert, cls.key = certificate(cls.tmp, "signer", ["-passout", "pass:" + PASSWORD])
        cls.sign = dict(QM_SIGN_CERT=cls.cert, QM_SIGN_KEY=cls.key, QM_SIGN_PASSWORD=PASSWORD)
        cls.dist = os.path.join(cls.tmp, "dist")
        cls.out = os.path.join(cls.tmp, "installers")
        for done in (script("dist.sh", BUILDS, cls.dist, **cls.sign),
                     script("installer.sh", cls.dist, cls.out, **cls.sign)):
            if done.returncode != 0:
                raise RuntimeError(done.stderr)
        cls.installers = [os.path.join(cls.out, "quillmere-setup-%s%s.exe" % (VERSION, suffix))
                          for suffix in ("", "-32bit")]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def assertSigned(self, path):
        verdict = verify_signature(path, self.cert)
        self.assertEqual(verdict.returncode, 0, verdict.stdout + verdict.stderr)
        self.assertIn("Signature verification: ok", verdict.stdout)
        self.assertIn("Quillmere throw-away signer signer", verdict.stdout)

    def test_every_shipped_file_and_both_installers_verify(self):
        files = pe_files(self.dist)
        # Every row's DLL, modscan.exe in both word sizes and qmhost.exe.
        self.assertEqual(len(files), len(rows()) + 3, files)
        for path in files + self.installers:
            with self.subTest(file=os.path.relpath(path, self.tmp)):
                self.assertSigned(path)

    def test_windows_toolboxes_carry_the_signed_dlls(self):
        toolboxes = {"scilab6-x64": "x64", "scilab6-x86": "x86"}
        for row, platform in toolboxes.items():
            with self.subTest(row=row):
                archive = os.path.join(self.dist, "atoms", "quillmere_%s.bin.%s.windows.zip" % (VERSION, platform))
                with zipfile.ZipFile(archive) as z:
                    dll = z.read("quillmere/functions.dll")
                with open(os.path.join(self.dist, row, "functions.dll"), "rb") as f:
                    self.assertEqual(dll, f.read())
                path = os.path.join(self.tmp, "%s-functions.dll" % row)
                with open(path, "wb") as f:
                    f.write(dll)
                self.assertSigned(path)

    def test_sums_are_of_the_signed_files(self):
        listed = sums(self.dist)
        self.assertLessEqual({os.path.relpath(p, self.dist) for p in pe_files(self.dist)}, listed)
        self.assertEqual(sums(self.out), {os.path.basename(p) for p in self.installers})

    def test_signed_installer_installs_signed_files_and_uninstaller(self):
        target = os.path.join(self.tmp, "installed")
        with Session(display=False) as session:
            installer = session.start(self.installers[0], "/S", "/SCILAB=5.3", "/D=" + to_windows(target))
            self.assertEqual(installer.wait(STEP_SECONDS), 0)
        for name in ("functions.dll", "uninstall.exe"):
            with self.subTest(file=name):
                self.assertSigned(os.path.join(target, name))


class CannotSign(unittest.TestCase):
    def test_stops_before_writing_anything(self):
        with tempfile.TemporaryDirectory(prefix="qm-sign-") as tmp:
            cert, key = certificate(tmp, "good", ["-noenc"])
            _, other_key = certificate(tmp, "other", ["-noenc"])
            encrypted_cert, encrypted_key = certificate(tmp, "locked", ["-passout", "pass:" + PASSWORD])
            # An existing dist folder stays as it was.
            dist = os.path.join(tmp, "dist")
            os.makedirs(dist)
            with open(os.path.join(dist, "VERSION"), "w") as f:
                f.write(VERSION + "\n")
            os.makedirs(os.path.join(dist, "installer"))
            open(os.path.join(dist, "installer", "rows.nsh"), "w").close()
            shutil.copy(PROGRAMS["QMHOST"], os.path.join(dist, "qmhost.exe"))
            before = sorted(os.listdir(tmp))
            cases = [
                ("certificate without key", dict(QM_SIGN_CERT=cert), "set both QM_SIGN_CERT and QM_SIGN_KEY"),
                ("key without certificate", dict(QM_SIGN_KEY=key), "set both QM_SIGN_CERT and QM_SIGN_KEY"),
                ("missing key", dict(QM_SIGN_CERT=cert, QM_SIGN_KEY=key + ".gone"), "cannot read"),
                ("key of another certificate", dict(QM_SIGN_CERT=cert, QM_SIGN_KEY=other_key), "cannot sign"),
                ("wrong password", dict(QM_SIGN_CERT=encrypted_cert, QM_SIGN_KEY=encrypted_key,
                                        QM_SIGN_PASSWORD="wrong"), "cannot sign"),
                ("no password", dict(QM_SIGN_CERT=encrypted_cert, QM_SIGN_KEY=encrypted_key), "cannot sign"),
            ]
            for name, sign, message in cases:
                for args in (("dist.sh", BUILDS, dist), ("installer.sh", dist, os.path.join(tmp, "out"))):
                    with self.subTest(case=name, script=args[0]):
                        done = script(*args, **sign)
                        self.assertNotEqual(done.returncode, 0)
                        self.assertIn("sign: ", done.stderr)
                        self.assertIn(message, done.stderr)
                        self.assertEqual(sorted(os.listdir(tmp)), before)
                        self.assertEqual(sorted(os.listdir(dist)), ["VERSION", "installer", "qmhost.exe"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
