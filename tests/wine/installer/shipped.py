"""What the shipped Windows files are made of, read without running them: the PE tables (objdump),
the files an NSIS installer carries, the version resource and manifest (through Windows' own calls
under Wine, probe.exe), sums files and Authenticode signatures (osslsigncode)."""
import hashlib
import os
import struct
import subprocess
import xml.etree.ElementTree as ET
import zlib

from winelab import to_windows

# The Windows releases our programs declare in their manifest: 7, 8, 8.1, and 10 and 11.
SUPPORTED_OS = {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def objdump(path, *options):
    """objdump's text for a PE file of either word size (the 64-bit objdump reads both)."""
    return subprocess.run(["x86_64-w64-mingw32-objdump", *options, path], capture_output=True,
                          text=True, check=True, timeout=60).stdout


def sections(path):
    names = []
    for line in objdump(path, "-h").splitlines():
        words = line.split()
        if len(words) > 2 and words[0].isdigit():
            names.append(words[1])
    return names


def imported_dlls(path):
    return {line.split()[-1].lower() for line in objdump(path, "-p").splitlines()
            if "DLL Name:" in line}


def nsis_payload(path):
    """SHA-256 of every block an NSIS installer stores (its header, each file, the uninstaller's
    parts), for an installer made with NSIS's default compression (zlib, not solid)."""
    with open(path, "rb") as f:
        data = f.read()
    # The first header: flags, 0xDEADBEEF, "NullsoftInst", the header's length, the length of all.
    start = data.find(struct.pack("<I", 0xDEADBEEF) + b"NullsoftInst") - 4
    if start < 0:
        raise ValueError(path + " is no NSIS installer")
    _, total = struct.unpack_from("<II", data, start + 20)
    position, end = start + 28, start + total - 4  # a CRC ends it
    digests = set()
    while position < end:
        (size,) = struct.unpack_from("<I", data, position)
        block = data[position + 4:position + 4 + (size & 0x7FFFFFFF)]
        if size & 0x80000000:
            block = zlib.decompressobj(-15).decompress(block)
        digests.add(hashlib.sha256(block).hexdigest())
        position += 4 + (size & 0x7FFFFFFF)
    return digests


class Resources:
    """The version resource and manifests of a file, as probe.exe reads them under Wine."""

    def __init__(self, session, path):
        probe = session.run(session.exe("probe.exe"), "resources", to_windows(path))
        if probe.returncode != 0:
            raise RuntimeError("probe resources %s: %s" % (path, probe.stderr))
        lines = [line.partition(" ") for line in probe.stdout.splitlines()]
        values = lambda key: [v for k, _, v in lines if k == key]
        self.file_version = values("fileversion")
        self.strings = dict(v.split(" ", 1)[1].split("=", 1) for v in values("string"))
        self.manifests = [ET.fromstring(m.split(" ", 1)[1].replace("\\n", "\n").encode())
                          for m in values("manifest")]

    def execution_levels(self):
        return [(e.get("level"), e.get("uiAccess"))
                for m in self.manifests for e in m.findall(".//%srequestedExecutionLevel" % ASM_V3)]

    def supported_os(self):
        return {e.get("Id") for m in self.manifests
                for e in m.findall(".//%sapplication/%ssupportedOS" % (COMPATIBILITY, COMPATIBILITY))}


def sums(folder, name="SHA256SUMS"):
    """The file names a sums file lists, checked against the files' digests by sha256sum itself."""
    done = subprocess.run(["sha256sum", "--check", "--strict", name], cwd=folder,
                          capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError("sha256sum --check in %s: %s%s" % (folder, done.stdout, done.stderr))
    with open(os.path.join(folder, name)) as f:
        return {line.rstrip("\r\n").split("  ", 1)[1] for line in f}


def verify_signature(path, ca):
    """osslsigncode's verdict on a file's Authenticode signature against the certificate ca."""
    return subprocess.run(["osslsigncode", "verify", "-CAfile", ca, "-in", path],
                          capture_output=True, text=True, timeout=60)
