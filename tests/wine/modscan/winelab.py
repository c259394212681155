"""Runs modscan under Wine as a user meets it: a display of its own (Xvfb), the Wine prefix made for
this test run, and everything started here ended again, by process id, when the session closes.

Environment: MODSCAN_BIN (the folder with modscan.exe and its helpers), WINEPREFIX.
"""
import os
import select
import signal
import subprocess
import tempfile
import time

# Bounds every single step, so that a box nobody answers fails the test instead of hanging it;
# generous, as Wine starts slowly on a busy machine (and probe.exe looks for a box for a minute).
STEP_SECONDS = 90

GO_ON, STOP = 0, 1


def wine_env(display):
    env = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    env.pop("DISPLAY", None)
    if display:
        env["DISPLAY"] = display
    return env


def to_windows(path):
    """The path of a file of ours as a Windows program sees it (Wine maps / to drive Z:)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def programs():
    """The folder with modscan.exe and the helpers, checked, so that a missing build says so."""
    folder = os.environ.get("MODSCAN_BIN", "")
    if not os.path.isfile(os.path.join(folder, "modscan.exe")):
        raise FileNotFoundError("no modscan.exe in MODSCAN_BIN=%r: build the win64 target" % folder)
    return folder


class Session:
    def __init__(self, display=True):
        self.bin = programs()
        self.children = []
        self.xvfb = None
        display_name = None
        if display:
            # -displayfd picks a free display number, so tests of other parts can run beside ours.
            read_end, write_end = os.pipe()
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write_end)
            display_name = ":" + self._read_line(read_end, "Xvfb's display number")
            os.close(read_end)
        self.env = wine_env(display_name)
        # A wineserver left from an earlier test would carry that test's display.
        self._wineserver("-k")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        for child in self.children:
            if child.poll() is None:
                child.kill()
            child.wait()
            if child.stdout:
                child.stdout.close()
        self._wineserver("-k")
        if self.xvfb:
            self.xvfb.send_signal(signal.SIGTERM)
            self.xvfb.wait(STEP_SECONDS)

    def _wineserver(self, flag):
        subprocess.run(["wineserver", flag], env=self.env, timeout=STEP_SECONDS,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    @staticmethod
    def _read_line(fd, what):
        data = b""
        deadline = time.monotonic() + STEP_SECONDS
        while not data.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                raise TimeoutError("no " + what)
            chunk = os.read(fd, 64)
            if not chunk:
                raise EOFError("no " + what)
            data += chunk
        return data.decode().strip()

    def exe(self, name):
        return os.path.join(self.bin, name)

    def start(self, *args, output=False):
        """A Windows program left running; its standard output readable when asked for."""
        child = subprocess.Popen(["wine", *args], env=self.env,
                                 stdout=subprocess.PIPE if output else subprocess.DEVNULL)
        self.children.append(child)
        return child

    def run(self, *args):
        """A Windows program run to its end, with its exit code and output. The output goes through
        files, not pipes: the first program that needs the desktop starts Wine's explorer.exe, which
        keeps what it inherited open for the whole session, so a pipe would never reach its end."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            code = subprocess.run(["wine", *args], env=self.env, stdout=out, stderr=err,
                                  timeout=STEP_SECONDS).returncode
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess(args, code, out.read().decode(errors="replace"),
                                               err.read().decode(errors="replace"))

    def start_holder(self, dll=None):
        """holder.exe with victim.dll (or the DLL at this Windows path) loaded, once it says so."""
        holder = self.start(self.exe("holder.exe"), *([dll] if dll else []), output=True)
        line = self._read_line(holder.stdout.fileno(), "ready line from holder.exe")
        if line != "ready":
            raise RuntimeError("holder.exe: " + line)
        return holder

    def end_holder(self, holder):
        """Lets the holder end by itself, like a user closing the application."""
        probe = self.run(self.exe("probe.exe"), "release")
        if probe.returncode != 0:
            raise RuntimeError(probe.stderr)
        if holder.wait(STEP_SECONDS) != 0:
            raise RuntimeError("holder.exe ended with %d" % holder.returncode)

    def start_modscan(self, command_line, unseen=False):
        """modscan.exe started with exactly this command line, as the installer does."""
        return self.start(self.exe("probe.exe"), "run-unseen" if unseen else "run", command_line)

    def modscan(self, command_line, unseen=False):
        """Exit code of a modscan run that is expected to end without anyone answering."""
        child = self.start_modscan(command_line, unseen)
        return child.wait(STEP_SECONDS)

    def box(self, previous=None):
        """modscan's message box (another one than `previous`): window, text, button centres."""
        args = [self.exe("probe.exe"), "box"] + ([previous["window"]] if previous else [])
        probe = self.run(*args)
        if probe.returncode != 0:
            raise RuntimeError(probe.stderr.strip())
        box = {}
        for line in probe.stdout.splitlines():
            key, _, value = line.partition(" ")
            box[key] = value
        return box

    def click(self, box, button):
        """A mouse click on the box's button, through the X server as a user's would come."""
        x, y = box[button].split()
        # Windows sees the box before the X server shows it, and a click before that falls on the
        # root window: first wait for the X server to show a window of the box's caption.
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Orvex installer:$"],
                       env=dict(self.env), check=True, timeout=STEP_SECONDS, stdout=subprocess.DEVNULL)
        # --sync waits for the pointer to move, so it first leaves the spot an earlier click left
        # it on (a new box puts its buttons where the last one had them).
        subprocess.run(["xdotool", "mousemove", "--sync", "0", "0", "mousemove", "--sync", x, y,
                        "click", "1"],
                       env=dict(self.env), check=True, timeout=STEP_SECONDS)

