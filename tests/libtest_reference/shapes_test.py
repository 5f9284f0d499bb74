#!/usr/bin/env python3
"""Runs a built suite the ways expected/ holds libtest's runs and compares
each report with libtest's, line by line, through compare.py.

    shapes_test.py SUITE FIXTURE_KIV

The failing runs use the fixture tool with a behaviour under which the same
cases fail as in the reference (golden_deliver and golden_setup); the test
first checks that they do, from the suite's own report, so that a change of
the cases shows as that and not as a difference of shapes.

Cases end in the order the scheduler gives them. libtest's reference runs
end in registry order, so the suite's failing runs take one thread, whose
order is the registry's as well. In the JSON stream the interleaving of one
case's start with another's end is the scheduler's too: where the two
sides ran a different number of cases at once, both streams are compared
with every start moved ahead of the first end, which keeps every event and
the order of the starts and of the ends.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
EXPECTED = os.path.join(HERE, "expected")
COMPARE = os.path.join(HERE, "compare.py")

# The cases that fail in the reference, and a behaviour of the fixture tool
# that fails the same ones: no ready marker after setup.
REFERENCE_FAILING = ["golden_deliver", "golden_setup"]
FAILING_BEHAVIOUR = "ready setup none\n"
FILTER = "deliver"
UNSTABLE = ["-Z", "unstable-options"]

# The runs of the reference: name, whether cases fail, and the arguments.
RUNS = [
    ("passing", False, []),
    ("failing", True, ["--test-threads", "1"]),
    ("failing-threads1", True, ["--test-threads", "1"]),
    ("filtered", False, [FILTER]),
    ("single", True, ["--exact", "golden_setup"]),
    ("shuffled", False, ["--shuffle-seed", "42"]),
]
FORMS = [
    ("pretty", []),
    ("pretty-report-time", UNSTABLE + ["--report-time"]),
    ("terse", ["-q"]),
    ("json", UNSTABLE + ["--format", "json"]),
    ("json-report-time", UNSTABLE + ["--format", "json", "--report-time"]),
]
LISTS = [
    ("list-pretty", ["--list"]),
    ("list-terse", ["--list", "--format", "terse"]),
    ("list-json", UNSTABLE + ["--list", "--format", "json"]),
    ("list-filtered-pretty", ["--list", FILTER]),
]


def statuses():
    with open(os.path.join(EXPECTED, "status"), encoding="utf-8") as f:
        return dict(line.split() for line in f if line.strip())


def run_suite(suite, args, env):
    done = subprocess.run([suite, *args], env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=120)
    return done.returncode, done.stdout.decode("utf-8", "replace")


def starts_first(text):
    """The stream with every test's start moved ahead of the first end."""
    lines = text.splitlines(keepends=True)
    starts, rest = [], []
    for line in lines[1:]:
        try:
            event = json.loads(line)
        except ValueError:
            event = None
        is_start = (isinstance(event, dict) and event.get("type") == "test"
                    and event.get("event") == "started")
        (starts if is_start else rest).append(line)
    return "".join(lines[:1] + starts + rest)


def failed_cases(pretty_report):
    return sorted(re.findall(r"^test (\S+) \.\.\. FAILED$", pretty_report, re.M))


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: shapes_test.py SUITE FIXTURE_KIV")
    suite, fixture = sys.argv[1:]
    status = statuses()
    work = tempfile.mkdtemp(prefix="libtest_shapes_")
    problems = []
    try:
        tool = os.path.join(work, "kiv")
        shutil.copy(fixture, tool)
        with open(tool + ".behaviour", "w", encoding="utf-8") as f:
            f.write(FAILING_BEHAVIOUR)
        os.makedirs(os.path.join(work, "log"))
        passing_env = {k: v for k, v in os.environ.items() if k != "KIV_BINARY"}
        failing_env = dict(passing_env, KIV_BINARY=tool, FIXTURE_LOG=os.path.join(work, "log"))

        # The failing set must be the reference's, or nothing below means much.
        _, report = run_suite(suite, ["--test-threads", "1"], failing_env)
        if failed_cases(report) != REFERENCE_FAILING:
            sys.exit(f"the behaviour {FAILING_BEHAVIOUR!r} fails {failed_cases(report)}, "
                     f"not {REFERENCE_FAILING}:\n{report}")

        jobs = [(f"{run}-{form}", (failing_env if fails else passing_env), form_args + args)
                for run, fails, args in RUNS for form, form_args in FORMS]
        jobs += [(name, passing_env, args) for name, args in LISTS]
        for name, env, args in jobs:
            code, text = run_suite(suite, args, env)
            if str(code) != status[name]:
                problems.append(f"{name}: exit status {code}, libtest's {status[name]}")
            reference = os.path.join(EXPECTED, name + ".out")
            with open(reference, encoding="utf-8") as f:
                reference_text = f.read()
            # The reference's parallel runs against the suite's own.
            if "-json" in name and "threads1" not in name:
                text, reference_text = starts_first(text), starts_first(reference_text)
            actual_path = os.path.join(work, name + ".actual")
            reference_path = os.path.join(work, name + ".reference")
            with open(actual_path, "w", encoding="utf-8") as f:
                f.write(text)
            with open(reference_path, "w", encoding="utf-8") as f:
                f.write(reference_text)
            compared = subprocess.run([sys.executable, COMPARE, "--all", actual_path,
                                       reference_path], capture_output=True, text=True)
            if compared.returncode != 0:
                problems.append(f"{name} ({' '.join(args)}):\n{compared.stdout}{compared.stderr}")
        print(f"{len(jobs)} runs compared with libtest's")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
