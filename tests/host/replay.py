"""Record and replay end to end in real Scilab: each example runs under qmhost with --record and
with QUILLMERE_RECORD set, and the gateway's record equals qmhost's; `qmhost case` makes a case of
the record, and the case run against the same script records the same traffic, line for line, with
every expectation holding. A copy of the mixer script that changes its product flow fails the
replay, naming the expectation, and its record differs first at that request. Every run's two
records are the same. Nothing may be left in the temporary directory.

Usage: replay.py QMHOST SOURCE_DIR WORKDIR [RUN_OPTION...]
The RUN_OPTIONs go to every `qmhost run`: without them the scripts run in Scilab 6 on the Scilab 6
gateway; `--scilab LAUNCHER --library FOLDER` runs them in a Scilab 5 on the Scilab 5 build in
FOLDER (its loader5.sce). A build without qmLogMessage (Scilab 5.1 and 5.2) prints the log
messages on the console instead of sending them.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import unittest

QMHOST, SOURCE, WORK = sys.argv[1:4]
RUN_OPTIONS = sys.argv[4:]
BOUND = 300  # seconds: far beyond any run here, so that a hang fails instead of blocking
EXAMPLES = ["flash", "heater", "mixer"]


CHANGING_CASE = """{
  "compounds": 2, "unit": {"name": "Changing", "products": 1},
  "feeds": {"1": {"T": 300.0, "z": [0.4, 0.6]}},
  "temperature dependent": {"psat": {"at": [300, 400], "values": [[1e4, 2e4], [0.7, 0.1]]}},
  "parameters": {"n": {"type": "integer", "value": 3}},
  "inject": [
    {"request": "feed property", "fields": {"feed number": 1, "property name": "T"}, "status": 7, "text": "not yet",
     "times": 1},
    {"request": "feed property", "fields": {"feed number": 1, "property name": "T"},
     "reply": {"shape": 0, "values": [305.0]}, "times": 1}
  ]
}
"""

CHANGING_SCRIPT = """qmInit(2, ["Vapour"; "Liquid"]);
try
  getFeedProp(1, "T");
catch
  logMessage("the first temperature failed");
end
t1 = getFeedProp(1, "T");
t2 = getFeedProp(1, "T");
p = getTDependentProperty("psat", 400) + getTDependentProperty("psat", 350);
n = getParameter("n");
setParameter("n", int32(n + 1));
setProduct(1, t1 + t2, getFeedProp(1, "z"), "temperature", t2, "pressure", p(1));
setReport("Changing", ["first line"; "second line"]);
"""


def records(path):
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


def without_logs(record):
    return [line for line in record if line["request"] != "log message"]


def first_difference(recorded, replayed):
    """The first request (1-based) where two records differ, or None."""
    for i, (a, b) in enumerate(zip(recorded, replayed)):
        if a != b:
            return i + 1
    return None if len(recorded) == len(replayed) else min(len(recorded), len(replayed)) + 1


class Replay(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.join(WORK, self.id().split(".")[-1])
        shutil.rmtree(self.dir, ignore_errors=True)
        self.tmp = os.path.join(self.dir, "tmp")
        os.makedirs(self.tmp)

    def tearDown(self):
        self.assertEqual(os.listdir(self.tmp), [], "left in the temporary directory")

    def qmhost(self, *args, env=None):
        env = dict(os.environ, TMPDIR=self.tmp, **(env or {}))
        p = subprocess.run([QMHOST, *args], cwd=self.dir, env=env, capture_output=True, text=True, errors="replace",
                           timeout=BOUND)
        return p.returncode, p.stdout, p.stderr

    def run_recorded(self, record, *args):
        """`qmhost run ARGS --record RECORD` with the gateway recording the same run beside RECORD;
        the two records must be the same, byte for byte."""
        gateway = os.path.splitext(record)[0] + "-gateway.jsonl"
        status, out, err = self.qmhost("run", *args, "--record", record, "--timeout", "120", *RUN_OPTIONS,
                                       env={"QUILLMERE_RECORD": gateway})
        with open(record, "rb") as f:
            host_lines = f.read()
        self.assertTrue(os.path.exists(gateway), "the gateway recorded nothing\n" + out + err)
        with open(gateway, "rb") as f:
            self.assertEqual(f.read(), host_lines, "the gateway's record differs from qmhost's\n" + out + err)
        return status, out, err

    def record_and_make(self, example, *options):
        """Runs the example with --record and makes a case of the record; returns the paths."""
        folder = os.path.join(SOURCE, "examples", example)
        recorded, case = os.path.join(self.dir, example + ".jsonl"), os.path.join(self.dir, example + ".json")
        status, out, err = self.run_recorded(recorded, os.path.join(folder, "case.json"), "--quiet")
        self.assertEqual(status, 0, out + err)
        status, out, err = self.qmhost("case", recorded, "-o", case, "--script",
                                       os.path.join(folder, example + ".sce"), *options)
        self.assertEqual((status, out, err), (0, "", ""))
        return recorded, case

    def test_each_example_replays_as_recorded(self):
        for example in EXAMPLES:
            with self.subTest(example=example):
                options = ["--rel", "1e-12"] if example == "heater" else []
                recorded, case = self.record_and_make(example, *options)
                with open(case, encoding="utf-8") as f:
                    text = f.read()
                first, rest = text.split("\n", 1)
                self.assertTrue(first.startswith("// Made by qmhost case from %s.jsonl: " % example), first)
                # The script from the case file's folder, so that the run below finds it by the case alone.
                script = os.path.join(SOURCE, "examples", example, example + ".sce")
                self.assertEqual(json.loads(rest)["script"], os.path.relpath(script, self.dir))
                replayed = os.path.join(self.dir, example + "-replay.jsonl")
                status, out, err = self.run_recorded(replayed, case)
                self.assertEqual(status, 0, out + err)
                verdicts = re.search(r"Expectations: (\d+) of (\d+) hold", out)
                self.assertIsNotNone(verdicts, out)
                self.assertEqual(verdicts.group(1), verdicts.group(2), out)
                self.assertGreater(int(verdicts.group(2)), 1, out)
                self.assertNotIn("FAIL", out)
                before, after = records(recorded), records(replayed)
                self.assertGreater(len(before), 5)
                self.assertIsNone(first_difference(before, after), "replay differs at request %s" %
                                  first_difference(before, after))
                if options:
                    self.assertIn("±1e-12 relative", out)

    def test_changing_answers_and_errors_replay_in_order(self):
        # The recorded run gets an error, then two different answers to one request, a table
        # asked at a point and between points, and a parameter it changes.
        case = os.path.join(self.dir, "changing.json")
        with open(case, "w", encoding="utf-8") as f:
            f.write(CHANGING_CASE)
        script = os.path.join(self.dir, "changing.sce")
        with open(script, "w", encoding="utf-8") as f:
            f.write(CHANGING_SCRIPT)
        recorded, made = os.path.join(self.dir, "changing.jsonl"), os.path.join(self.dir, "made.json")
        status, out, err = self.run_recorded(recorded, case, script, "--quiet")
        self.assertEqual(status, 0, out + err)
        status, out, err = self.qmhost("case", recorded, "-o", made, "--script", script)
        self.assertEqual((status, out, err), (0, "", ""))
        with open(made, encoding="utf-8") as f:
            doc = json.loads(f.read().split("\n", 1)[1])
        self.assertEqual([(i.get("status"), i.get("reply"), i.get("times")) for i in doc["inject"]],
                         [(7, None, 1), (None, {"shape": 0, "values": [305.0]}, 1)])
        self.assertEqual(doc["feeds"]["1"]["T"], 300.0)
        self.assertEqual(doc["parameters"]["n"], {"type": "integer", "value": 3})
        self.assertEqual(doc["expect"]["parameters"]["n"], 4)
        self.assertNotIn("no failed requests", doc["expect"])
        replayed = os.path.join(self.dir, "replay.jsonl")
        status, out, err = self.run_recorded(replayed, made)
        self.assertEqual(status, 0, out + err)
        self.assertIn("pass: parameter 'n' = 4, expected 4", out)
        before, after = records(recorded), records(replayed)
        self.assertEqual(len(without_logs(before)), 10)
        self.assertLessEqual(len(before) - 10, 1)
        self.assertIsNone(first_difference(before, after), "replay differs at request %s" %
                          first_difference(before, after))

    def test_a_changed_product_flow_fails_the_replay(self):
        recorded, case = self.record_and_make("mixer")
        with open(os.path.join(SOURCE, "examples", "mixer", "mixer.sce"), encoding="utf-8") as f:
            script = f.read()
        changed = script.replace("setProduct(1, total, x,", "setProduct(1, 1.01 * total, x,")
        self.assertNotEqual(changed, script, "the mixer script no longer sets its product as this test expects")
        path = os.path.join(self.dir, "changed.sce")
        with open(path, "w", encoding="utf-8") as f:
            f.write(changed)
        replayed = os.path.join(self.dir, "changed.jsonl")
        status, out, err = self.run_recorded(replayed, case, path)
        self.assertEqual(status, 1, out + err)
        self.assertIn("qmhost: expectation failed: product 1 amount = 16.16, expected 16 ±0", err)
        self.assertIn("  pass: product 1 composition", out)
        before, after = records(recorded), records(replayed)
        at = first_difference(before, after)
        self.assertIsNotNone(at)
        self.assertEqual((after[at - 1]["request"], after[at - 1]["fields"]["amount"]), ("set product", 16.16))
        self.assertEqual(before[:at - 1], after[:at - 1])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
