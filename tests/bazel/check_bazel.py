#!/usr/bin/env python3
"""Runs the suite under a real Bazel, spread over 3 shards, and checks what
each shard left: its log, its JUnit file and its status file.

    check_bazel.py SUITE TOOL OUTPUT_ROOT

SUITE and TOOL are the golden_kiv and the stand-in kiv that CMake built;
OUTPUT_ROOT is Bazel's --output_user_root, kept between runs. Each Bazel
command runs with --batch, so that no server outlives the check. Which cases
each shard must run comes from the suite's own --list, split as the suite
splits it: case i of the list goes to shard i mod 3.
"""

import os
import re
import subprocess
import sys
import time
import xml.etree.ElementTree as ElementTree

WORKSPACE = os.path.dirname(os.path.abspath(__file__))
SHARDS = 3
# The case whose command kiv_failing_session_resume.sh breaks.
BROKEN_CASE = "golden_session_resume_empty"
ENGINE_VARIABLES = (
    "TEST_TOTAL_SHARDS",
    "TEST_SHARD_INDEX",
    "TEST_SHARD_STATUS_FILE",
    "GTEST_TOTAL_SHARDS",
    "GTEST_SHARD_INDEX",
    "GTEST_SHARD_STATUS_FILE",
    "XML_OUTPUT_FILE",
    "TESTBRIDGE_TEST_ONLY",
)

failures = []
# Less a second, for file systems that keep whole seconds.
STARTED = time.time() - 1


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what, flush=True)


def suite_cases(suite):
    env = {k: v for k, v in os.environ.items() if k not in ENGINE_VARIABLES}
    listed = subprocess.run([suite, "--list", "--format", "terse"], env=env, check=True,
                            capture_output=True, text=True).stdout
    return [line[: -len(": test")] for line in listed.splitlines() if line.endswith(": test")]


def bazel(output_root, *args):
    return ["bazel", "--batch", "--output_user_root=" + output_root, *args]


def bazel_test(output_root, suite, tool, target, *options):
    command = bazel(output_root, "test", "--test_env=GOLDEN_KIV_SUITE=" + suite,
                    "--test_env=GOLDEN_KIV_TOOL=" + tool, *options, target)
    print("$ " + " ".join(command), flush=True)
    run = subprocess.run(command, cwd=WORKSPACE, capture_output=True, text=True)
    # Bazel's progress goes to standard error, with its summary.
    print(run.stdout + run.stderr, flush=True)
    return run


def testlogs(output_root):
    return subprocess.run(bazel(output_root, "info", "bazel-testlogs"), cwd=WORKSPACE,
                          check=True, capture_output=True, text=True).stdout.strip()


def read(path):
    with open(path, encoding="utf-8", errors="replace") as file:
        return file.read()


def check_shard(shard_dir, number, expected, failing=()):
    """One shard's files: its log ran exactly `expected`, `failing` among them
    failed, its JUnit file holds exactly them, and its status file exists."""
    where = "%s (shard %d of %d)" % (shard_dir, number, SHARDS)
    log = read(os.path.join(shard_dir, "test.log"))
    ran = dict(re.findall(r"^test (\S+) \.\.\. (\S+)$", log, re.MULTILINE))
    check(sorted(ran) == sorted(expected), "%s: ran %s, expected %s" % (where, sorted(ran),
                                                                       sorted(expected)))
    for name, outcome in ran.items():
        want = "FAILED" if name in failing else "ok"
        check(outcome == want, "%s: %s is %s, expected %s" % (where, name, outcome, want))
    check(re.search(r"^running %d tests?$" % len(expected), log, re.MULTILINE) is not None,
          "%s: no 'running %d tests' line" % (where, len(expected)))
    check(re.search(r"^shard %d of %d$" % (number, SHARDS), log, re.MULTILINE) is not None,
          "%s: no 'shard %d of %d' line" % (where, number, SHARDS))

    suite = ElementTree.parse(os.path.join(shard_dir, "test.xml")).getroot()
    if suite.tag == "testsuites":
        suite = suite.find("testsuite")
    cases = [case.get("name") for case in suite.iter("testcase")]
    check(sorted(cases) == sorted(expected), "%s: test.xml holds %s" % (where, cases))
    failed = [case.get("name") for case in suite.iter("testcase")
              if case.find("failure") is not None]
    check(sorted(failed) == sorted(failing), "%s: test.xml fails %s" % (where, failed))

    # Touched by this run, not left by an earlier one.
    status = os.path.join(shard_dir, "test.shard")
    check(os.path.exists(status) and os.path.getmtime(status) >= STARTED,
          "%s: no status file test.shard from this run" % where)


def main():
    suite, tool, output_root = (os.path.abspath(arg) for arg in sys.argv[1:4])
    cases = suite_cases(suite)
    check(len(cases) > SHARDS, "the suite lists %d cases" % len(cases))
    shards = [cases[index::SHARDS] for index in range(SHARDS)]

    run = bazel_test(output_root, suite, tool, "//:golden_kiv")
    check(run.returncode == 0, "bazel test //:golden_kiv exited %d" % run.returncode)
    logs = testlogs(output_root)
    for index, expected in enumerate(shards):
        check_shard(os.path.join(logs, "golden_kiv", "shard_%d_of_%d" % (index + 1, SHARDS)),
                    index + 1, expected)

    broken_shard = cases.index(BROKEN_CASE) % SHARDS
    run = bazel_test(output_root, suite, tool, "//:golden_kiv_one_case_failing",
                     "--test_output=errors")
    # 3: the build passed and a test failed.
    check(run.returncode == 3,
          "bazel test //:golden_kiv_one_case_failing exited %d, expected 3" % run.returncode)
    shown = run.stdout + run.stderr
    check("---- %s stdout ----" % BROKEN_CASE in shown and "session-resume: broken on purpose"
          in shown, "--test_output=errors does not show %s's record" % BROKEN_CASE)
    check("FAILED in 1 out of %d" % SHARDS in shown, "Bazel does not say one shard failed")
    for index, expected in enumerate(shards):
        check_shard(os.path.join(logs, "golden_kiv_one_case_failing",
                                 "shard_%d_of_%d" % (index + 1, SHARDS)),
                    index + 1, expected, [BROKEN_CASE] if index == broken_shard else [])

    if failures:
        print("%d checks failed" % len(failures))
        return 1
    print("the Bazel shards ran as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
