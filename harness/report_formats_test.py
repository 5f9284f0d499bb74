#!/usr/bin/env python3
"""Runs a suite binary with the JSON and JUnit reports and reads them back with
real parsers and importers; also checks that output the binary cannot write
fails it.

Usage: report_formats_test.py SUITE SCHEMA
SUITE fails golden_fixture_fails with a hostile message and tool-run record,
passes golden_fixture_passes, and passes golden_fixture_blocks, which blocks
in a child process while FIXTURE_BLOCK is set. SCHEMA is JUnit.xsd, used when
xmllint is installed; junitparser is used when it can be imported.
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

try:
    import junitparser
except ImportError:
    junitparser = None

SUITE = sys.argv[1]
SCHEMA = sys.argv[2]
MESSAGE_START = 'left <a> & "b" ]]> right\nsecond line'
NAMES = ["golden_fixture_blocks", "golden_fixture_fails", "golden_fixture_passes"]
# libtest's seeds are 64-bit; a double holds this one as 14403302295650718000.
BIG_SEED = "14403302295650717577"


def run(args, **kwargs):
    return subprocess.run([SUITE, *args], capture_output=True, timeout=60, **kwargs)


def interrupted_run(args):
    """Runs the suite with golden_fixture_blocks blocking, interrupts it once
    that case has started, and returns its status and standard output."""
    env = dict(os.environ, FIXTURE_BLOCK="1")
    with subprocess.Popen([SUITE, "--test-threads", "1", "--format", "json", *args],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env) as suite:
        lines = []
        for line in suite.stdout:
            lines.append(line)
            if b'"event":"started","name":"golden_fixture_blocks"' in line:
                # Time for the case to start its child.
                subprocess.run(["sleep", "0.3"])
                suite.send_signal(signal.SIGINT)
                break
        rest, _ = suite.communicate(timeout=60)
        return suite.returncode, b"".join(lines) + rest


class LibtestReader:
    """Reads an event stream as a converter written for libtest's would: each
    line must be one of libtest's event shapes (extra fields are allowed),
    each ok, failed or ignored name must have been started, and the counts
    must add up."""

    def __init__(self, data):
        self.events = [json.loads(line) for line in data.decode("utf-8").splitlines()]
        self.started = []
        self.ended = {}
        self.check()

    def check(self):
        first, last = self.events[0], self.events[-1]
        assert (first["type"], first["event"]) == ("suite", "started"), first
        assert isinstance(first["test_count"], int), first
        if "shuffle_seed" in first:
            assert isinstance(first["shuffle_seed"], int), first
        for event in self.events[1:-1]:
            assert event["type"] == "test", event
            name = event["name"]
            assert isinstance(name, str), event
            if event["event"] == "started":
                assert name not in self.started, event
                self.started.append(name)
            elif event["event"] in ("ok", "failed", "ignored"):
                assert name in self.started and name not in self.ended, event
                self.ended[name] = event
                if event["event"] in ("ok", "failed"):
                    assert isinstance(event["exec_time"], float), event
                if "stdout" in event:
                    assert isinstance(event["stdout"], str), event
            elif event["event"] == "timeout":
                # libtest's: a name and nothing else of its own.
                assert set(event) == {"type", "event", "name"}, event
            else:
                raise AssertionError("not a libtest event: %r" % event)
        assert last["type"] == "suite" and last["event"] in ("ok", "failed"), last
        for count in ("passed", "failed", "ignored", "measured", "filtered_out"):
            assert isinstance(last[count], int), last
        assert isinstance(last["exec_time"], float), last
        assert sorted(self.started) == sorted(self.ended), self.events
        counts = {"ok": 0, "failed": 0, "ignored": 0}
        for event in self.ended.values():
            counts[event["event"]] += 1
        assert (last["passed"], last["failed"], last["ignored"]) == (
            counts["ok"], counts["failed"], counts["ignored"]), last
        assert last["passed"] + last["failed"] + last["ignored"] + last["measured"] == \
            first["test_count"], last

    @property
    def suite_started(self):
        return self.events[0]

    @property
    def summary(self):
        return self.events[-1]


class JsonReport(unittest.TestCase):
    def test_passing_failing_shuffled_and_interrupted_runs_read_as_libtest_streams(self):
        passing = run(["--format", "json", "passes"])
        self.assertEqual(passing.returncode, 0, passing.stderr)
        reader = LibtestReader(passing.stdout)
        self.assertEqual(reader.summary["event"], "ok")
        self.assertEqual(reader.summary["filtered_out"], 2)

        failing = run(["--format", "json", "--test-threads", "1"])
        self.assertEqual(failing.returncode, 101, failing.stderr)
        reader = LibtestReader(failing.stdout)
        self.assertEqual(reader.started, NAMES)
        self.assertEqual(reader.summary["event"], "failed")
        self.assertEqual((reader.summary["passed"], reader.summary["failed"]), (2, 1))

        shuffled = run(["--format", "json", "--shuffle-seed", BIG_SEED])
        self.assertEqual(shuffled.returncode, 101, shuffled.stderr)
        reader = LibtestReader(shuffled.stdout)
        # libtest's number, which a typed reader (serde's u64) takes, and a
        # string twin that a reader holding numbers as doubles keeps exact.
        self.assertEqual(type(reader.suite_started["shuffle_seed"]), int)
        self.assertEqual(reader.suite_started["shuffle_seed"], int(BIG_SEED))
        self.assertEqual(json.loads(shuffled.stdout.splitlines()[0],
                                    parse_int=float)["shuffle_seed_text"], BIG_SEED)
        self.assertNotEqual(int(float(BIG_SEED)), int(BIG_SEED))
        self.assertEqual(sorted(reader.started), NAMES)

        status, data = interrupted_run([])
        self.assertEqual(status, -signal.SIGINT, data)
        reader = LibtestReader(data)
        blocked = reader.ended["golden_fixture_blocks"]
        self.assertEqual((blocked["event"], blocked["reason"]), ("failed", "interrupted"))
        for name in NAMES[1:]:
            self.assertEqual(reader.ended[name]["event"], "ignored")
            self.assertEqual(reader.ended[name]["message"], "not run: the run was interrupted")
        self.assertEqual((reader.summary["interrupted"], reader.summary["not_run"]), (1, 2))

    def test_a_failure_carries_its_whole_message_then_its_records_in_stdout(self):
        done = run(["--format", "json", "fails"])
        self.assertEqual(done.returncode, 101, done.stderr)
        failed = LibtestReader(done.stdout).ended["golden_fixture_fails"]
        self.assertEqual(failed["event"], "failed")
        message = MESSAGE_START + "\x01\x1b[31m \ufffd end\x00\r\n"
        self.assertTrue(failed["stdout"].startswith(
            message + "\n== golden_fixture_fails: tool run 1 ==\n"
            "command: kiv setup 'a b'\nhome: /tmp/home\nstdin: closed\nexit code: 3\n"),
            failed["stdout"])
        self.assertIn("-- stdout: 21 bytes --\n| C:\\kiv\\bin \\x01 \x01 end\n", failed["stdout"])
        self.assertIn("| rlo \u202e ls \u2028 end\n", failed["stdout"])
        # Raw control bytes would be a JSON parser's error, and raw U+2028 and
        # U+2029 end a line of JavaScript; check anyway that none got through.
        self.assertFalse(any(b < 0x20 for b in done.stdout.replace(b"\n", b"")))
        for raw in ("\u2028", "\u2029", "\u202e"):
            self.assertNotIn(raw.encode("utf-8"), done.stdout)


class TextReport(unittest.TestCase):
    def test_escapes_tell_a_tools_backslashes_from_the_bytes_they_name(self):
        done = run(["fails"])
        self.assertEqual(done.returncode, 101, done.stderr)
        self.assertIn(b"second line\\x01\\x1b[31m \\xff end\\x00\\x0d\n", done.stdout)
        self.assertIn(b"\n| C:\\kiv\\bin \\\\x01 \\x01 end\n", done.stdout)
        self.assertIn(b"\n| rlo \\u{202e} ls \\u{2028} end\n", done.stdout)
        self.assertFalse(any(b < 0x20 and b not in b"\n" for b in done.stdout), done.stdout)


class JunitReport(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.path = os.path.join(self.dir, "report.xml")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def validate(self, path):
        if shutil.which("xmllint"):
            checked = subprocess.run(["xmllint", "--noout", "--schema", SCHEMA, path],
                                     capture_output=True, timeout=60)
            self.assertEqual(checked.returncode, 0, checked.stderr)

    def test_document_parses_validates_and_replaces_the_old_file(self):
        with open(self.path, "w") as old:
            old.write("old report")
        done = run(["--junit", self.path, "--test-threads", "1", "--skip", "nothing"])
        self.assertEqual(done.returncode, 101, done.stderr)
        # The console report is there as well.
        self.assertIn(b"test result: FAILED. 2 passed; 1 failed;", done.stdout)
        # Nothing is left beside the report.
        self.assertEqual(os.listdir(self.dir), ["report.xml"])

        with open(self.path, "rb") as written:
            data = written.read()
        self.assertFalse(any(b < 0x20 and b not in b"\t\n" for b in data), data)
        data.decode("utf-8")
        suite = ElementTree.fromstring(data)
        # Ant's own form, which junitreport reads: the suite is the root.
        self.assertEqual(suite.tag, "testsuite")
        for name in ("name", "timestamp", "hostname", "tests", "failures", "errors", "skipped",
                     "time"):
            self.assertIn(name, suite.attrib)
        self.assertNotIn("package", suite.attrib)
        self.assertNotIn("id", suite.attrib)
        self.assertEqual(suite.get("name"), "golden_kiv")
        self.assertEqual((suite.get("tests"), suite.get("failures"), suite.get("errors"),
                          suite.get("skipped")), ("3", "1", "0", "0"))
        self.assertEqual([child.tag for child in suite],
                         ["properties", "testcase", "testcase", "testcase", "system-out",
                          "system-err"])
        properties = [(p.get("name"), p.get("value")) for p in suite.find("properties")]
        self.assertEqual(properties, [("tool", "/opt/fixture/kiv"), ("skip", "nothing")])
        cases = {case.get("name"): case for case in suite.findall("testcase")}
        self.assertEqual(sorted(cases), NAMES)
        for case in cases.values():
            float(case.get("time"))
            self.assertEqual(case.get("classname"), "golden_kiv")
        self.assertEqual(list(cases["golden_fixture_passes"]), [])
        failure = cases["golden_fixture_fails"].find("failure")
        self.assertEqual(failure.get("type"), "failure")
        self.assertEqual(failure.get("message"), 'left <a> & "b" ]]> right')
        # What XML cannot hold is spelt out as \xNN, and a backslash that
        # would read as such an escape is doubled; the rest comes back as it
        # was. The records follow the message.
        self.assertTrue(failure.text.startswith(
            MESSAGE_START + "\\x01\\x1b[31m \\xff end\\x00\r\n\n"
            "== golden_fixture_fails: tool run 1 ==\n"), failure.text)
        self.assertIn("\n| C:\\kiv\\bin \\\\x01 \\x01 end\n", failure.text)
        self.assertIn("\n| rlo \\u{202e} ls \\u{2028} end\n", failure.text)
        self.validate(self.path)

    def test_an_interrupted_run_names_every_selected_case(self):
        status, _ = interrupted_run(["--junit", self.path, "--exact", *NAMES])
        self.assertEqual(status, -signal.SIGINT)
        suite = ElementTree.parse(self.path).getroot()
        self.assertEqual((suite.get("tests"), suite.get("failures"), suite.get("errors"),
                          suite.get("skipped")), ("3", "0", "1", "2"))
        skipped = suite.findall("testcase/skipped")
        self.assertEqual([s.get("message") for s in skipped],
                         ["not run: the run was interrupted"] * 2)
        properties = [(p.get("name"), p.get("value")) for p in suite.find("properties")]
        self.assertEqual(properties, [("tool", "/opt/fixture/kiv")] +
                         [("filter", name) for name in NAMES] + [("exact", "true")])
        self.validate(self.path)

    @unittest.skipUnless(junitparser, "junitparser is not installed")
    def test_junitparser_reads_the_counts_as_written_and_two_named_suites_stay_apart(self):
        paths = []
        for name in ("kiv-linux", "kiv-windows"):
            path = os.path.join(self.dir, name + ".xml")
            done = run(["--junit", path, "--suite-name", name])
            self.assertEqual(done.returncode, 101, done.stderr)
            paths.append(path)
        suite = junitparser.JUnitXml.fromfile(paths[0])
        self.assertIsInstance(suite, junitparser.TestSuite)
        written = ElementTree.parse(paths[0]).getroot()
        self.assertEqual((suite.tests, suite.failures, suite.errors, suite.skipped),
                         (3, 1, 0, 0))
        self.assertEqual(suite.time, float(written.get("time")))
        results = {case.name: [type(r).__name__ for r in case.result] for case in suite}
        self.assertEqual(results, {"golden_fixture_blocks": [], "golden_fixture_passes": [],
                                   "golden_fixture_fails": ["Failure"]})
        self.assertEqual({case.classname for case in suite}, {"kiv-linux"})

        merged = junitparser.JUnitXml()
        for path in paths:
            merged += junitparser.JUnitXml.fromfile(path)
        self.assertEqual(sorted(s.name for s in merged), ["kiv-linux", "kiv-windows"])
        self.assertEqual(merged.tests, 6)

    @unittest.skipUnless(junitparser, "junitparser is not installed")
    def test_junitparser_reads_cases_not_run_as_skipped(self):
        interrupted_run(["--junit", self.path])
        suite = junitparser.JUnitXml.fromfile(self.path)
        self.assertEqual((suite.tests, suite.errors, suite.skipped), (3, 1, 2))
        kinds = {case.name: [type(r).__name__ for r in case.result] for case in suite}
        self.assertEqual(kinds["golden_fixture_blocks"], ["Error"])
        self.assertEqual(kinds["golden_fixture_fails"], ["Skipped"])

    def test_junit_format_is_the_document_alone_on_standard_output(self):
        done = run(["--format", "junit", "passes"])
        self.assertEqual(done.returncode, 0, done.stderr)
        suite = ElementTree.fromstring(done.stdout)
        self.assertEqual((suite.tag, suite.get("tests")), ("testsuite", "1"))
        with open(self.path, "wb") as saved:
            saved.write(done.stdout)
        self.validate(self.path)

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
        for args in (["--list"], ["--help"], ["passes"], ["--format=json", "passes"],
                     ["--format=junit", "passes"]):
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
