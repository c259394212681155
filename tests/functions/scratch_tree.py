"""What the tests of the tables at the top of the tree share: a scratch tree holding copies of the
source tree's files that a case needs and the case's table, `cmake -P` run in it, the check that
faulty tables are refused, and the report."""
import os
import shutil
import subprocess
import tempfile


def make(source, tmp, copies, table_name, table):
    """Copies the files at the paths COPIES of the source tree into the scratch tree tmp, at the same
    paths, and writes the table there as table_name."""
    for path in copies:
        os.makedirs(os.path.join(tmp, os.path.dirname(path)), exist_ok=True)
        shutil.copy(os.path.join(source, path), os.path.join(tmp, path))
    with open(os.path.join(tmp, table_name), "w") as f:
        f.write(table)


def cmake(tmp, script):
    return subprocess.run(["cmake", "-P", script], cwd=tmp, capture_output=True, text=True, timeout=60)


def write(source, tmp, copies, table_name, table, script):
    """Makes the scratch tree and runs there the CMake script whose text is SCRIPT (as write.cmake)."""
    make(source, tmp, copies, table_name, table)
    with open(os.path.join(tmp, "write.cmake"), "w") as f:
        f.write(script)
    return cmake(tmp, "write.cmake")


def refused(source, copies, table_name, script, cases):
    """The failures among CASES, (what, table, reason) each: a table that SCRIPT reads without
    refusing it, or refuses without naming the reason (in its message, however CMake wraps it)."""
    failures = []
    for what, table, reason in cases:
        with tempfile.TemporaryDirectory() as tmp:
            make(source, tmp, copies, table_name, table)
            run = cmake(tmp, script)
            if run.returncode == 0 or reason not in " ".join(run.stderr.split()):
                failures.append(f"{what}: exit {run.returncode}, expected a refusal naming {reason!r}:\n{run.stderr}")
    return failures


def main(argv, usage, check, ok):
    """Runs check(SOURCE_DIR), which returns the failures, and reports them, or ok."""
    if len(argv) != 2:
        print(usage)
        return 2
    failures = check(argv[1])
    for failure in failures:
        print(f"FAIL: {failure}")
    if failures:
        return 1
    print(ok)
    return 0
