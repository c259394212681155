"""`qmhost test` end to end in real Scilab 6: a folder of cases that pass and fail, the line per case
and the total, each failed case's output, the exit status, the JUnit XML (its required elements and
attributes, and text that needs escaping), run options handed to each case, a stop signal in the
middle of a case, and --help and --version. Nothing may be left behind.

Usage: test_command.py QMHOST LIBRARY SOURCE_DIR WORKDIR
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import unittest
import xml.etree.ElementTree as ET

QMHOST, LIBRARY, SOURCE, WORK = sys.argv[1:5]
BOUND = 300  # seconds: far beyond any run here, so that a hang fails instead of blocking

CASES = {
    "cases/a_pass/case.json": '{"script": "unit.sce", "compounds": 1, "unit": {"name": "Passing unit"},'
                              ' "expect": {"log": ["all done"]}}',
    "cases/a_pass/unit.sce": 'qmInit(1, "L");\nmprintf("unit=%s\\n", getUnitOperationName());\n'
                             'logMessage("all done");\n',
    "cases/b_fail/case.json": '{"script": "unit.sce", "compounds": 1, "expect": {"log": ["converged"]}}',
    # Markup, quotes and control characters in the output: the report must still be XML.
    "cases/b_fail/unit.sce": 'qmInit(1, "L");\nlogMessage("diverged");\n'
                             'mprintf("markup <b> & ""quoted"" \'\'single\'\'%s%s end\\n", ascii(27), ascii(1));\n',
    "cases/c_error/deeper/case.json": '{"script": "../error.sce", "compounds": 1}',
    "cases/c_error/error.sce": 'error("boom in the script");\n',
    "cases/notes.txt": "not a case",
    "slow/case.json": '{"script": "slow.sce", "compounds": 1}',
    "slow/slow.sce": 'mprintf("started\\n");\nsleep(120000);\n',
}

TIME = r"\((\d+\.\d) s\)"


def required(testcase, element, names):
    for name in names:
        testcase.assertIn(name, element.attrib, "<%s> needs %s" % (element.tag, name))


class TestCommand(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.join(WORK, self.id().split(".")[-1])
        shutil.rmtree(self.dir, ignore_errors=True)
        os.makedirs(os.path.join(self.dir, "tmp"))
        for name, text in CASES.items():
            path = os.path.join(self.dir, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)

    def start(self, *args):
        env = dict(os.environ, TMPDIR=os.path.join(self.dir, "tmp"))
        return subprocess.Popen([QMHOST, *args], cwd=self.dir, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, errors="replace")

    def qmhost(self, *args):
        process = self.start(*args)
        out, err = process.communicate(timeout=BOUND)
        return process.returncode, out, err

    def processes(self):
        """Running processes whose command line names this test's folder."""
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    cmdline = f.read().replace(b"\0", b" ").decode(errors="replace")
                with open("/proc/%s/stat" % pid) as f:
                    state = f.read().rsplit(")", 1)[1].split()[0]
            except OSError:
                continue
            if self.dir in cmdline and state != "Z":
                found.append(pid + ": " + cmdline)
        return found

    def assertNothingLeft(self):
        self.assertEqual(os.listdir(os.path.join(self.dir, "tmp")), [])
        self.assertEqual(self.processes(), [])

    def check_junit_schema(self, root):
        """The elements and attributes that the JUnit schema requires, and counts that agree."""
        self.assertEqual(root.tag, "testsuites")
        required(self, root, ["tests", "failures", "errors", "time"])
        suites = root.findall("testsuite")
        self.assertEqual(len(suites), len(list(root)))
        self.assertGreater(len(suites), 0)
        for suite in suites:
            required(self, suite, ["name", "tests", "failures", "errors", "time", "timestamp"])
            self.assertRegex(suite.get("timestamp"), r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$")
            float(suite.get("time"))
            cases = suite.findall("testcase")
            self.assertEqual(int(suite.get("tests")), len(cases))
            self.assertEqual(int(suite.get("failures")), sum(1 for c in cases if c.find("failure") is not None))
            self.assertEqual(int(suite.get("errors")), sum(1 for c in cases if c.find("error") is not None))
            for case in cases:
                required(self, case, ["name", "classname", "time"])
                float(case.get("time"))
                for failure in case.findall("failure"):
                    required(self, failure, ["message", "type"])
        for total in ("tests", "failures", "errors"):
            self.assertEqual(int(root.get(total)), sum(int(s.get(total)) for s in suites))

    def test_a_folder_of_passing_and_failing_cases(self):
        report = os.path.join(self.dir, "report.xml")
        status, out, err = self.qmhost("test", "cases", "--library", LIBRARY, "--junit", report)
        self.assertEqual(status, 1, out + err)
        self.assertEqual(err, "")
        lines = out.splitlines()
        # A line per case in path order, each failed case's output below it, the total last.
        self.assertRegex(lines[0], r"^pass  cases/a_pass/case\.json " + TIME + "$")
        self.assertRegex(lines[1], r"^FAIL  cases/b_fail/case\.json " + TIME + ": exit status 1$")
        failing = lines.index(next(l for l in lines if l.startswith("FAIL  cases/c_error/")))
        self.assertRegex(lines[failing], r"^FAIL  cases/c_error/deeper/case\.json " + TIME + ": exit status 1$")
        self.assertRegex(lines[-1], r"^3 cases: 1 passed, 2 failed \(\d+\.\d s\)$")
        shown = "\n".join(lines[2:failing])
        self.assertIn("    == qmhost summary: unit operation (cases/b_fail/case.json)", shown)
        self.assertIn("    qmhost: expectation failed: a log message containing \"converged\": none of 1 contains it",
                      shown)
        self.assertIn("boom in the script", "\n".join(lines[failing:]))
        self.assertNotIn("Passing unit", out, "a passing case's output is shown only with --verbose")

        with open(report, encoding="utf-8") as f:
            root = ET.fromstring(f.read())
        self.check_junit_schema(root)
        self.assertEqual((root.get("tests"), root.get("failures"), root.get("errors")), ("3", "2", "0"))
        cases = root.find("testsuite").findall("testcase")
        self.assertEqual([(c.get("classname"), c.get("name")) for c in cases],
                         [("cases/a_pass", "case.json"), ("cases/b_fail", "case.json"),
                          ("cases/c_error/deeper", "case.json")])
        self.assertIsNone(cases[0].find("failure"))
        failure = cases[1].find("failure")
        self.assertEqual(failure.get("type"), "exit status 1")
        self.assertEqual(failure.get("message"),
                         "expectation failed: a log message containing \"converged\": none of 1 contains it")
        self.assertIn("markup <b> & \"quoted\" 'single'\ufffd\ufffd end\n", failure.text)
        self.assertIn("Scilab ended with exit status 1", cases[2].find("failure").get("message"))
        self.assertIn("boom in the script", cases[2].find("failure").text)
        self.assertEqual(sorted(os.listdir(self.dir)), ["cases", "report.xml", "slow", "tmp"])
        self.assertNothingLeft()

    def test_verbose_shows_a_passing_cases_output_too(self):
        status, out, err = self.qmhost("test", "cases/a_pass/case.json", "--library", LIBRARY, "--verbose")
        self.assertEqual((status, err), (0, ""), out)
        self.assertIn("    unit=Passing unit\n", out)
        self.assertIn("    == qmhost summary: Passing unit (cases/a_pass/case.json)\n", out)
        self.assertRegex(out.splitlines()[-1], r"^1 case: 1 passed, 0 failed")
        self.assertNothingLeft()

    def test_run_options_reach_each_case(self):
        # A --timeout that the passing case fits in however busy the machine, and the slow one not.
        report = os.path.join(self.dir, "report.xml")
        status, out, err = self.qmhost("test", "slow", "cases/a_pass", "--library", LIBRARY, "--timeout", "20",
                                       "--workdir", "scilab", "--junit", report)
        self.assertEqual(status, 1, out + err)
        self.assertRegex(out, r"(?m)^FAIL  slow/case\.json " + TIME + ": exit status 2$")
        self.assertIn("qmhost: Scilab did not end within 20 s (--timeout); stopped it\n", out)
        self.assertRegex(out, r"(?m)^pass  cases/a_pass/case\.json ")
        self.assertTrue(os.path.isdir(os.path.join(self.dir, "scilab")), "--workdir reaches the run")
        root = ET.parse(report).getroot()
        self.check_junit_schema(root)
        self.assertEqual(root.find("testsuite/testcase/failure").get("message"),
                         "Scilab did not end within 20 s (--timeout); stopped it")
        self.assertNothingLeft()

    def test_a_stop_signal_stops_the_case_and_writes_no_report(self):
        report = os.path.join(self.dir, "report.xml")
        # The case by its full path, so that every process of its run names this test's folder.
        slow = os.path.join(self.dir, "slow")
        process = self.start("test", slow, "--library", LIBRARY, "--junit", report)
        # The case runs once its Scilab does (its command line names the script).
        deadline = time.monotonic() + BOUND
        while not any("slow.sce" in p for p in self.processes()) and time.monotonic() < deadline:
            time.sleep(0.1)
        process.send_signal(signal.SIGTERM)
        out, err = process.communicate(timeout=BOUND)
        self.assertEqual(process.returncode, 128 + signal.SIGTERM, out + err)
        self.assertEqual(err, "qmhost: interrupted by SIGTERM; stopped the run of %s/case.json\n" % slow)
        self.assertEqual(out, "")
        self.assertFalse(os.path.exists(report))
        self.assertNothingLeft()

    def test_help_and_version(self):
        status, out, err = self.qmhost("--help")
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.startswith("usage: qmhost run CASE.json [SCRIPT.sce]"), out)
        self.assertIn("       qmhost test CASES... [--junit FILE]", out)
        with open(os.path.join(SOURCE, "VERSION")) as f:
            version = f.readline().strip()
        self.assertEqual(self.qmhost("--version"), (0, "qmhost %s\n" % version, ""))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
