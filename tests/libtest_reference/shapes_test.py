#!/usr/bin/env python3
"""Runs a built suite the ways expected/ holds libtest's runs and compares
each report with libtest's, line by line, through compare.py.

    shapes_test.py SUITE FIXTURE_KIV ROOT

SUITE is a copy of the suite built against the project root ROOT, which
this test owns: it puts FIXTURE_KIV there as the default tool and gives it
golden files of its own, the values the fixture tool gives (written by the
suite's --dump), so that no golden file of the project's can change what
passes here.

The reference program has tests of its own, a fixed number R of them
(expected/list-terse.out). Each suite run takes as many cases: the first R
of its registry stand for the reference's tests, place for place, and the
rest are left out, so that a case added to the registry changes no line but
the count of cases left out, which is derived from the registry. A case
fails where the reference's test in its place fails (read from the
reference's own report of the run): its golden exit code is changed for
that run. The test checks the cases that fail before it compares shapes, so
that a change of the cases shows as that and not as a difference of shapes.

Cases end in the order the scheduler gives them. libtest's reference runs
end in name order, so the suite's failing runs take one thread, whose order
is the registry's as well. In the JSON stream the interleaving of one case's
start with another's end is the scheduler's too: where the two sides ran a
different number of cases at once, both streams are compared with every
start moved ahead of the first end, which keeps every event and the order
of the starts and of the ends.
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
UNSTABLE = ["-Z", "unstable-options"]
CASE_PREFIX = "golden_"

# The runs of the reference: name, whether the suite's run takes one thread,
# and how it selects its cases: "first" the first R of the registry by
# --exact, "filters" substring filters that each match one case, "ran" by
# --exact those in the places of the tests the reference's run ran.
RUNS = [
    ("passing", False, "first", []),
    ("failing", True, "first", []),
    ("failing-threads1", True, "first", []),
    ("filtered", False, "filters", []),
    ("single", True, "ran", []),
    ("shuffled", False, "first", ["--shuffle-seed", "42"]),
]
FORMS = [
    ("pretty", []),
    ("pretty-report-time", UNSTABLE + ["--report-time"]),
    ("terse", ["-q"]),
    ("json", UNSTABLE + ["--format", "json"]),
    ("json-report-time", UNSTABLE + ["--format", "json", "--report-time"]),
]
LISTS = [
    ("list-pretty", "first", ["--list"]),
    ("list-terse", "first", ["--list", "--format", "terse"]),
    ("list-json", "first", UNSTABLE + ["--list", "--format", "json"]),
    ("list-filtered-pretty", "filters", ["--list"]),
]


def read_expected(name):
    with open(os.path.join(EXPECTED, name), encoding="utf-8") as f:
        return f.read()


def statuses():
    return dict(line.split() for line in read_expected("status").splitlines() if line.strip())


def listed(terse_list):
    return re.findall(r"^(\S+): test$", terse_list, re.M)


def results(pretty_report, outcome=r"\S+"):
    return re.findall(rf"^test (\S+) \.\.\. {outcome}$", pretty_report, re.M)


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


def with_more_left_out(reference_text, more):
    """The reference's counts of tests left out, each `more` higher: the
    suite's registry has that many cases beyond the reference's tests."""
    def add(match):
        if match.group(1) is not None:
            return str(int(match.group(1)) + more) + match.group(2)
        return match.group(3) + str(int(match.group(4)) + more)
    return re.sub(r"(\d+)( filtered out;)|(\"filtered_out\": )(\d+)", add, reference_text)


class Golden:
    """The golden directory under the test's root: the values the fixture
    tool gives, with a case's exit code changed where a run wants it to
    fail."""

    def __init__(self, directory, values):
        self.directory = directory
        self.values = values
        self.restore()

    def restore(self):
        shutil.rmtree(self.directory, ignore_errors=True)
        shutil.copytree(self.values, self.directory)

    def fail(self, names):
        self.restore()
        for name in names:
            path = os.path.join(self.directory, name[len(CASE_PREFIX):] + ".exitcode")
            if not name.startswith(CASE_PREFIX) or not os.path.exists(path):
                sys.exit(f"no golden exit code for {name} at {path}")
            with open(path, encoding="utf-8") as f:
                value = f.read().strip()
            with open(path, "w", encoding="utf-8") as f:
                f.write("2\n" if value == "1" else "1\n")


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: shapes_test.py SUITE FIXTURE_KIV ROOT")
    suite, fixture, root = sys.argv[1:]
    status = statuses()
    reference_tests = listed(read_expected("list-terse.out"))
    work = tempfile.mkdtemp(prefix="libtest_shapes_")
    problems = []
    try:
        shutil.rmtree(root, ignore_errors=True)
        tool = os.path.join(root, "target", "debug", "kiv")
        os.makedirs(os.path.dirname(tool))
        shutil.copy(fixture, tool)
        golden_dir = os.path.join(root, "tests", "golden", "kiv")
        os.makedirs(golden_dir)
        env = {k: v for k, v in os.environ.items() if k != "KIV_BINARY"}

        code, text = run_suite(suite, ["--list", "--format", "terse"], env)
        cases = listed(text)
        if code != 0 or len(cases) < len(reference_tests):
            sys.exit(f"the suite lists {len(cases)} cases (status {code}), fewer than the "
                     f"reference's {len(reference_tests)} tests:\n{text}")
        in_place = dict(zip(reference_tests, cases))

        # Golden files of the fixture tool's own values, under which every
        # case passes.
        values = os.path.join(work, "values")
        run_suite(suite, ["--dump", values], env)
        golden = Golden(golden_dir, values)
        code, text = run_suite(suite, [], env)
        if code != 0:
            sys.exit(f"with the values the fixture tool gives as golden files, the suite "
                     f"fails (status {code}):\n{text}")

        # Cases no other case's name holds, so that each as a filter selects it
        # alone.
        alone = [c for c in cases if not any(c in other for other in cases if other != c)]

        def selection(how, run):
            if how == "first":
                return ["--exact", *cases[:len(reference_tests)]]
            ran = results(read_expected(f"{run}-pretty.out"))
            if how == "ran":
                return ["--exact", *(in_place[t] for t in ran)]
            if len(alone) < len(ran):
                sys.exit(f"only {len(alone)} cases can be selected alone by a filter: {alone}")
            return alone[:len(ran)]

        jobs = []
        for run, one_thread, how, args in RUNS:
            reference_failed = results(read_expected(f"{run}-pretty.out"), "FAILED")
            failing = sorted(in_place[t] for t in reference_failed)
            threads = ["--test-threads", "1"] if one_thread else []
            for form, form_args in FORMS:
                jobs.append((f"{run}-{form}", failing, form_args + threads + args +
                             selection(how, run)))
        for name, how, args in LISTS:
            run = "filtered" if how == "filters" else "passing"
            jobs.append((name, [], args + selection(how, run)))

        for name, failing, args in jobs:
            golden.fail(failing)
            code, text = run_suite(suite, args, env)
            if name.endswith("-pretty") and sorted(results(text, "FAILED")) != failing:
                problems.append(f"{name} ({' '.join(args)}): the suite fails "
                                f"{sorted(results(text, 'FAILED'))}, not {failing}:\n{text}")
                continue
            if str(code) != status[name]:
                problems.append(f"{name}: exit status {code}, libtest's {status[name]}")
            reference_text = with_more_left_out(read_expected(name + ".out"),
                                                len(cases) - len(reference_tests))
            # The reference's parallel runs against the suite's own.
            if "-json" in name and "threads1" not in name:
                text, reference_text = starts_first(text), starts_first(reference_text)
            actual_path = os.path.join(work, name + ".actual")
            reference_path = os.path.join(work, name + ".reference")
            with open(actual_path, "w", encoding="utf-8") as f:
                f.write(text)
            with open(reference_path, "w", encoding="utf-8") as f:
                f.write(reference_text)
            compared = subprocess.run(
                [sys.executable, COMPARE, "--all", "--names", ",".join(reference_tests + cases),
                 actual_path, reference_path], capture_output=True, text=True)
            if compared.returncode != 0:
                problems.append(f"{name} ({' '.join(args)}):\n{compared.stdout}{compared.stderr}")
        print(f"{len(jobs)} runs of {len(reference_tests)} of the {len(cases)} cases "
              "compared with libtest's")
    finally:
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(root, ignore_errors=True)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
