#!/usr/bin/env python3
"""Runs a suite binary with the JSON and JUnit reports and reads them back with
real parsers; also checks that output the binary cannot write fails it.

Usage: report_formats_test.py SUITE SCHEMA
SUITE fails golden_fixture_fails with a hostile message and passes
golden_fixture_passes; SCHEMA is JUnit.xsd, used when xmllint is installed.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

SUITE = sys.argv[1]
SCHEMA = sys.argv[2]
MESSAGE_START = 'left <a> & "b" ]]> right\nsecond line'


def run(args, **kwargs):
    return subprocess.run([SUITE, *args], capture_output=True, timeout=60, **kwargs)


class JsonReport(unittest.TestCase):
    def test_lines_parse_and_carry_the_whole_message(self):
        done = run(["--format", "json", "--test-threads", "1", "--shuffle-seed", "5"])
        self.assertEqual(done.returncode, 101, done.stderr)
        lines = done.stdout.decode("utf-8").splitlines()
        events = [json.loads(line) for line in lines]
        self.assertEqual(events[0], {"type": "run", "event": "started", "cases": 2,
                                     "shuffle_seed": 5})
        ended = {e["name"]: e for e in events if e["type"] == "case" and e["event"] == "ended"}
        started = [e["name"] for e in events if e["type"] == "case" and e["event"] == "started"]
        self.assertEqual(sorted(started), sorted(ended))
        failed = ended["golden_fixture_fails"]
        self.assertEqual(failed["outcome"], "failed")
        self.assertEqual(failed["message"],
                         MESSAGE_START + "\x01\x1b[31m \ufffd end\x00\r\n")
        self.assertIsInstance(failed["duration"], float)
        passed = ended["golden_fixture_passes"]
        self.assertEqual(passed["outcome"], "passed")
        self.assertNotIn("message", passed)
        summary = events[-1]
        self.assertEqual((summary["type"], summary["event"], summary["outcome"]),
                         ("run", "ended", "failed"))
        self.assertEqual((summary["passed"], summary["failed"], summary["interrupted"],
                          summary["filtered_out"]), (1, 1, 0, 0))
        # Raw control bytes would be a JSON parser's error, but check anyway
        # that none reached the text.
        self.assertFalse(any(b < 0x20 for b in done.stdout.replace(b"\n", b"")))


class JunitReport(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.path = os.path.join(self.dir, "report.xml")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def test_document_parses_validates_and_replaces_the_old_file(self):
        with open(self.path, "w") as old:
            old.write("old report")
        done = run(["--junit", self.path])
        self.assertEqual(done.returncode, 101, done.stderr)
        # The console report is there as well.
        self.assertIn(b"test result: FAILED. 1 passed, 1 failed;", done.stdout)
        # Nothing is left beside the report.
        self.assertEqual(os.listdir(self.dir), ["report.xml"])

        data = open(self.path, "rb").read()
        self.assertFalse(any(b < 0x20 and b not in b"\t\n" for b in data), data)
        data.decode("utf-8")
        root = ElementTree.fromstring(data)
        self.assertEqual(root.tag, "testsuites")
        suites = root.findall("testsuite")
        self.assertEqual(len(suites), 1)
        suite = suites[0]
        for name in ("name", "timestamp", "hostname", "tests", "failures", "errors", "time",
                     "package", "id"):
            self.assertIn(name, suite.attrib)
        self.assertEqual(suite.get("name"), "golden_kiv")
        self.assertEqual((suite.get("tests"), suite.get("failures"), suite.get("errors")),
                         ("2", "1", "0"))
        self.assertEqual([child.tag for child in suite],
                         ["properties", "testcase", "testcase", "system-out", "system-err"])
        cases = {case.get("name"): case for case in suite.findall("testcase")}
        self.assertEqual(sorted(cases), ["golden_fixture_fails", "golden_fixture_passes"])
        for case in cases.values():
            float(case.get("time"))
            self.assertEqual(case.get("classname"), "golden_kiv")
        self.assertEqual(list(cases["golden_fixture_passes"]), [])
        failure = cases["golden_fixture_fails"].find("failure")
        self.assertEqual(failure.get("type"), "failure")
        self.assertEqual(failure.get("message"), 'left <a> & "b" ]]> right')
        # What XML cannot hold is spelt out as \xNN; the rest comes back as it was.
        self.assertEqual(failure.text,
                         MESSAGE_START + "\\x01\\x1b[31m \\xff end\\x00\r\n")

        if shutil.which("xmllint"):
            checked = subprocess.run(["xmllint", "--noout", "--schema", SCHEMA, self.path],
                                     capture_output=True, timeout=60)
            self.assertEqual(checked.returncode, 0, checked.stderr)

    def test_unwritable_path_fails_a_passing_run_and_leaves_nothing(self):
        path = os.path.join(self.dir, "missing", "report.xml")
        done = run(["--junit", path, "passes"])
        self.assertEqual(done.returncode, 101)
        self.assertIn(b"test result: ok.", done.stdout)
        self.assertTrue(done.stderr.startswith(b"error: could not write the JUnit report: "),
                        done.stderr)
        self.assertEqual(os.listdir(self.dir), [])


class UnwritableOutput(unittest.TestCase):
    def test_full_device_or_closed_output_is_a_failure(self):
        for args in (["--list"], ["--help"], ["passes"], ["--format=json", "passes"]):
            with open("/dev/full", "wb") as full:
                done = subprocess.run([SUITE, *args], stdout=full, stderr=subprocess.PIPE,
                                      timeout=60)
            self.assertEqual(done.returncode, 101, args)
            self.assertIn(b"error: could not write the ", done.stderr)
            closed = subprocess.run(
                ["sh", "-c", 'exec "$@" >&-', "sh", SUITE, *args],
                stderr=subprocess.PIPE, timeout=60)
            self.assertEqual(closed.returncode, 101, args)
            self.assertIn(b"error: could not write the ", closed.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
