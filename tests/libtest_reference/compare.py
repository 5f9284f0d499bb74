#!/usr/bin/env python3
"""Compares a report with a libtest reference output, line by line.

    compare.py [--names A,B,...] [--all] [--quiet] ACTUAL REFERENCE

Both sides are masked first (README.md says what and why): times, the test
names given (the suite's cases and the reference's tests alike), the bodies
of failure sections and panic and source locations. Lines
that are JSON objects on both sides are compared as objects: the reference's
fields must be there with the same masked values; fields only the actual
output has are listed but accepted, as readers of libtest's stream ignore
them. Exit status: 0 when the shapes agree, 1 when they differ, 2 for bad
usage or an unreadable file.
"""

import argparse
import difflib
import json
import re
import signal
import sys

TIME = re.compile(r"\d+(?:\.\d+)?s\b")
PANIC = re.compile(r"^thread '[^']*'(?: \(\d+\))? panicked at .*:$")
BACKTRACE_NOTE = re.compile(r"^note: (?:run with `RUST_BACKTRACE=|Some details are omitted)")
SECTION = re.compile(r"^---- ")
# What the suite writes after every line of libtest's, where libtest has no
# line for it: accepted at the very end only.
SUITE_AFTER = re.compile(r"^(?:to run the failed cases again: |blessed \d+ golden files?$)")
BODY = "<output of the failing test>"
# Fields whose values say where or how long, never the shape.
JSON_MASKED = {"exec_time": "<time>", "stdout": "<output>"}
# libtest's discovery events say where each test is written; a suite's
# cases have no source to point to, so these may be left out.
JSON_OPTIONAL = {"source_path", "start_line", "start_col", "end_line", "end_col"}


class Masker:
    def __init__(self, names):
        # Longest first, whole words only: golden_deliver must not eat the
        # front of golden_deliver_no_target.
        alternatives = "|".join(re.escape(n) for n in sorted(names, key=len, reverse=True))
        self.names = (re.compile(rf"(?<![A-Za-z0-9_])(?:{alternatives})(?![A-Za-z0-9_])")
                      if names else None)

    def text(self, line):
        if self.names:
            line = self.names.sub("NAME", line)
        line = TIME.sub("<time>", line)
        if PANIC.match(line):
            return "<panic at its location>"
        return line

    def json_value(self, key, value):
        if key in JSON_MASKED:
            return JSON_MASKED[key]
        if key in JSON_OPTIONAL:
            return "<location>"
        if isinstance(value, str):
            return self.text(value)
        return value

    def lines(self, raw_lines):
        """(line number, raw line, masked line or JSON object) for each line
        kept; a failure section's body becomes one line."""
        out = []
        in_body = False
        for number, raw in enumerate(raw_lines, 1):
            obj = parse_object(raw)
            if obj is not None:
                in_body = False
                out.append((number, raw, {k: self.json_value(k, v) for k, v in obj.items()}))
                continue
            if SECTION.match(raw):
                in_body = True
                out.append((number, raw, self.text(raw)))
                out.append((number + 1, "", BODY))
                continue
            if in_body and raw != "failures:":
                continue
            in_body = False
            if BACKTRACE_NOTE.match(raw):
                continue
            out.append((number, raw, self.text(raw)))
        return out


def parse_object(line):
    if not line.startswith("{"):
        return None
    try:
        value = json.loads(line)
    except ValueError:
        return None
    return value if isinstance(value, dict) else None


def json_difference(actual, reference):
    """What keeps ACTUAL from reading as REFERENCE, or None; and the extra
    fields."""
    problems = []
    for key, value in reference.items():
        if key not in actual:
            if key not in JSON_OPTIONAL:
                problems.append(f"missing field {key!r} (libtest: {json.dumps(value)})")
        elif type(actual[key]) is not type(value):
            problems.append(
                f"field {key!r} is {type(actual[key]).__name__} {json.dumps(actual[key])}, "
                f"libtest's is {type(value).__name__} {json.dumps(value)}")
        elif actual[key] != value:
            problems.append(f"field {key!r} is {json.dumps(actual[key])}, libtest's is {json.dumps(value)}")
    extra = [k for k in actual if k not in reference]
    return problems, extra


def read_lines(path):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        print(f"compare.py: cannot read {path}: {e.strerror}", file=sys.stderr)
        sys.exit(2)
    text = data.decode("utf-8", errors="backslashreplace")
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return lines


def show(label, path, entry):
    number, raw, masked = entry
    print(f"  {label} {path}:{number}: {raw!r}")
    if not isinstance(masked, dict) and masked != raw:
        print(f"  {' ' * len(label)} masked: {masked!r}")


def key(entry):
    """What aligns two lines: a JSON event by its type and event, any other
    line by its masked text."""
    masked = entry[2]
    if isinstance(masked, dict):
        return ("json", masked.get("type"), masked.get("event"))
    return ("text", masked)


def compare(actual_path, reference_path, masker, all_differences, quiet):
    actual = masker.lines(read_lines(actual_path))
    reference = masker.lines(read_lines(reference_path))
    differences = 0
    extras = {}
    after = []
    while actual and isinstance(actual[-1][1], str) and SUITE_AFTER.match(actual[-1][1]):
        after.insert(0, actual.pop())

    def report(problem, a=None, r=None):
        nonlocal differences
        differences += 1
        if quiet:
            return
        print(f"difference {differences}: {problem}")
        if a is not None:
            show("actual   ", actual_path, a)
        if r is not None:
            show("reference", reference_path, r)

    def pair(a, r):
        if isinstance(a[2], dict) and isinstance(r[2], dict):
            problems, extra = json_difference(a[2], r[2])
            for name in extra:
                extras.setdefault(name, a[0])
            if problems:
                report("; ".join(problems), a, r)
        elif a[2] != r[2]:
            report("the lines differ", a, r)

    if not all_differences:
        # The first difference, line by line, as a reader meets it.
        for a, r in zip(actual, reference):
            pair(a, r)
            if differences:
                return False
        if len(actual) < len(reference):
            report("the actual output ends where the reference goes on", r=reference[len(actual)])
        elif len(actual) > len(reference):
            report("the actual output goes on where the reference ends", a=actual[len(reference)])
    else:
        # Every difference, with the lines aligned so that one missing line
        # shows as that, not as a difference on every line after it.
        matcher = difflib.SequenceMatcher(None, [key(e) for e in actual],
                                          [key(e) for e in reference], autojunk=False)
        for op, a0, a1, r0, r1 in matcher.get_opcodes():
            for offset in range(max(a1 - a0, r1 - r0)):
                a = actual[a0 + offset] if a0 + offset < a1 else None
                r = reference[r0 + offset] if r0 + offset < r1 else None
                if a is not None and r is not None:
                    pair(a, r)
                elif a is not None:
                    report("a line the reference does not have", a=a)
                else:
                    report("a line the actual output lacks", r=r)
    if after and not quiet:
        print("lines only the suite writes, after libtest's (accepted): "
              + ", ".join(f"line {n}" for n, _, _ in after))
    if extras and not quiet:
        print("fields only the actual output has (accepted): "
              + ", ".join(f"{k} (first at line {n})" for k, n in extras.items()))
    return differences == 0


def main():
    # Piped into head, end quietly as other command-line tools do.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    parser = argparse.ArgumentParser(description="Compare a report with a libtest reference output.")
    parser.add_argument("actual")
    parser.add_argument("reference")
    parser.add_argument("--names", default="",
                        help="comma-separated test names to mask, on both sides (default: none)")
    parser.add_argument("--all", action="store_true", help="list every difference, the lines aligned, not only the first")
    parser.add_argument("--quiet", action="store_true", help="print nothing; only the exit status")
    args = parser.parse_args()
    names = [n for n in args.names.split(",") if n]
    same = compare(args.actual, args.reference, Masker(names), args.all, args.quiet)
    if same and not args.quiet:
        print(f"same shape: {args.actual} and {args.reference}")
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
