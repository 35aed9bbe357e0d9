#!/usr/bin/env python3
"""Runs a build's test suite through CTest and reports it briefly.

    tools/run_tests.py BUILD_DIR [CTEST_ARGUMENT...]

CTest's own output goes to BUILD_DIR/Testing/ctest.log (every test's output is also in
BUILD_DIR/Testing/Temporary/LastTest.log, which CTest writes as always). What is printed: a line
for each test program with how many of its tests passed, failed and were skipped; each skipped
test with its reason; the whole output of each failed test; the totals; and where the log is.
The exit status is CTest's: non-zero when a test failed or CTest could not run them.

A test program is the GoogleTest executable a test comes from, with the prefix its tests carry
when the same program runs again in another way (under valgrind, against a cross-built
counterpart), e.g. "end_to_end_tests (memcheck)"; the other tests (scripts, builds) are
"checks", with their CTest label if they have one.
"""

import json
import os
import re
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

# How CTest's junit report marks a test that skipped itself (by SKIP_RETURN_CODE or, for a
# GoogleTest case, SKIP_REGULAR_EXPRESSION); any other test that did not run has failed.
SKIP_MESSAGES = ("SKIP_RETURN_CODE", "SKIP_REGULAR_EXPRESSION")
# CTest's line for a finished test: "12/345 Test  #67: name ....***Failed    0.12 sec".
# The failed tests are named again after their output, up to this many.
LISTED_FAILURES = 30
RESULT_LINE = re.compile(r"^\s*(\d+)/(\d+) Test\s+#\d+: (.*?) \.+ ?(\*\*\*)?(\S.*?)\s+[\d.]+ sec\s*$")


def shown(path):
    relative = os.path.relpath(path)
    return path if relative.startswith("..") else relative


def test_programs(build_dir):
    """The name of each test's program, from CTest's list of the tests and their commands."""
    listing = subprocess.run(["ctest", "--test-dir", build_dir, "--show-only=json-v1"],
                             capture_output=True, text=True, check=False)
    programs = {}
    if listing.returncode != 0:
        return programs
    for test in json.loads(listing.stdout).get("tests", []):
        programs[test["name"]] = program_of(test)
    return programs


def program_of(test):
    command = test.get("command") or []
    name = test["name"].split("  # ")[0]  # a parameterised case's name ends with its parameter
    filters = [a[len("--gtest_filter="):] for a in command if a.startswith("--gtest_filter=")]
    # A parameterised case's filter ends with its index, where its name may have the parameter.
    stem = re.sub(r"/\d+$", "", filters[0]) if filters else ""
    at = name.find(stem) if stem else -1
    if command and at >= 0 and (at == 0 or name[at - 1] == "."):
        program = os.path.basename(command[0])
        prefix = name[:at].rstrip(".")
        return f"{program} ({prefix})" if prefix else program
    labels = [v for p in test.get("properties", []) if p.get("name") == "LABELS"
              for v in p.get("value", [])]
    return f"checks ({labels[0]})" if labels else "checks"


def skip_reason(output, message):
    """What a skipped test said of why: add_skipped_test's "not run: ..." line, or the text of
    GoogleTest's skip (between its "Skipped" line and "[  SKIPPED ]")."""
    lines = output.splitlines()
    for line in lines:
        if line.startswith("not run: "):
            return line[len("not run: "):].strip()
    for i, line in enumerate(lines):
        if line.rstrip().endswith(": Skipped"):
            said = []
            for follow in lines[i + 1:]:
                if follow.startswith("[  SKIPPED ]"):
                    break
                if follow.strip():
                    said.append(follow.strip())
            if said:
                return " ".join(said)
    return message or "no reason given"


def count_line(name, passed, failed, skipped):
    parts = [f"{passed} passed"]
    if failed:
        parts.append(f"{failed} failed")
    if skipped:
        parts.append(f"{skipped} skipped")
    return f"{name}: {', '.join(parts)}"


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: tools/run_tests.py BUILD_DIR [CTEST_ARGUMENT...]")
    build_dir = os.path.abspath(sys.argv[1])
    testing = os.path.join(build_dir, "Testing")
    os.makedirs(testing, exist_ok=True)
    log_path = os.path.join(testing, "ctest.log")
    junit_path = os.path.join(testing, "results.xml")
    if os.path.exists(junit_path):
        os.remove(junit_path)

    # Listed first: a listing rewrites Testing/Temporary/LastTest.log, which the run must leave
    # with every test's output (.ci/run counts lines of it).
    programs = test_programs(build_dir)
    command = ["ctest", "--test-dir", build_dir, "--output-on-failure",
               "--output-junit", junit_path] + sys.argv[2:]
    live = sys.stdout.isatty()
    verdicts = {}  # CTest's word for each finished test that did not pass ("Failed", "Timeout")
    failed_so_far = 0
    start = time.monotonic()
    with open(log_path, "w", encoding="utf-8", errors="replace") as log:
        ctest = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                 text=True, errors="replace")
        try:
            for line in ctest.stdout:
                log.write(line)
                result = RESULT_LINE.match(line)
                if not result:
                    continue
                if result.group(4):
                    verdicts[result.group(3)] = result.group(5)
                    failed_so_far += result.group(5) != "Skipped"
                if live:
                    print(f"\r\033[K{result.group(1)}/{result.group(2)} tests run, "
                          f"{failed_so_far} failed", end="", flush=True)
        except KeyboardInterrupt:
            pass
        status = ctest.wait()
    if live:
        print("\r\033[K", end="")
    seconds = time.monotonic() - start
    where = f"{seconds:.1f} s; the full log: {shown(log_path)} (every test's output: " \
            f"{shown(os.path.join(testing, 'Temporary', 'LastTest.log'))})"

    try:
        cases = ET.parse(junit_path).getroot().findall("testcase")
    except (OSError, ET.ParseError):
        # CTest stopped before it reported on the tests: what it said is the news.
        with open(log_path, encoding="utf-8", errors="replace") as log:
            sys.stdout.write("".join(log.readlines()[-40:]))
        print(f"CTest wrote no report (status {status}); {where}")
        sys.exit(status or 1)

    counts = {}  # program: [passed, failed, skipped], in the order the tests are declared
    for program in programs.values():
        counts.setdefault(program, [0, 0, 0])
    skipped, failed = [], []
    for case in cases:
        name = case.get("name")
        output = case.findtext("system-out") or ""
        skip = case.find("skipped")
        program = programs.get(name, "checks")
        tally = counts.setdefault(program, [0, 0, 0])
        if case.get("status") == "run":
            tally[0] += 1
        elif skip is not None and (skip.get("message") or "").startswith(SKIP_MESSAGES):
            tally[2] += 1
            skipped.append((name, skip_reason(output, skip.get("message"))))
        else:
            tally[1] += 1
            why = verdicts.get(name) or (skip.get("message") if skip is not None else None)
            failed.append((name, why or "Failed", case.get("time"), output))

    for program, (passes, failures, skips) in counts.items():
        if passes or failures or skips:
            print(count_line(program, passes, failures, skips))
    if skipped:
        print(f"\nSkipped ({len(skipped)}):")
        for name, reason in skipped:
            print(f"  {name}: {reason}")
    for name, why, seconds_taken, output in failed:
        print(f"\n---- {name}: {why} ({float(seconds_taken or 0):.2f} s)")
        print(output.rstrip("\n") if output.strip() else "(no output)")
    if failed:
        print(f"\nFailed ({len(failed)}):")
        for name, why, _, _ in failed[:LISTED_FAILURES]:
            print(f"  {name}: {why}")
        if len(failed) > LISTED_FAILURES:
            print(f"  and {len(failed) - LISTED_FAILURES} more, above")
    print()
    passes = sum(c[0] for c in counts.values())
    print(f"total: {passes} passed, {len(failed)} failed, {len(skipped)} skipped")
    print(where)
    sys.exit(status if status else (1 if failed else 0))


if __name__ == "__main__":
    main()
