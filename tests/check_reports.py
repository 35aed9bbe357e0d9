#!/usr/bin/env python3
"""Runs the program with --report on every example and on hostile systems, reads each report with
Python's own strict JSON and CSV readers, and checks it against what the same run wrote: every
iterate and the result against standard output's 17 digits, the sweeps and the exit status
against the run, the CSV against the JSON, and the picture's title and rate against both; then
the same run keeping every third iterate and none, whose reports must hold the same figures and
only the iterates asked for, and whose pictures must be the same.

Usage: check_reports.py ITERSOLVE EXAMPLES_DIR"""
import csv
import json
import math
import os
import re
import subprocess
import sys
import tempfile

HOSTILE = {
    "zero_diagonal.txt": "0 1 1 2\n1 4 1 6\n1 1 4 6\n",  # Jacobi: infinities, then nans
    "one_sweep.txt": "2 4 2\n",  # the first sweep changes nothing
    "overflow.txt": "1 1e308 1e308\n1e308 1 1e308\n",
    "specials.txt": "4 nan 1\n1 3 inf\n",
}


def strict_number(text):
    """The JSON value of a number field: a number, or one of the three strings."""
    if isinstance(text, str):
        assert text in ("inf", "-inf", "nan"), text
        return float(text)
    return float(text)


def reject_constant(name):
    raise ValueError(f"not strict JSON: {name}")


def same(a, b):
    return (math.isnan(a) and math.isnan(b)) or a == b


def iterates_on_stdout(out):
    """The lines of numbers after the shown x (or, for a system too large to show, the line of
    its size): every iterate, then the result's line."""
    lines = out.splitlines()
    if "Vector x:" in lines:
        start = lines.index("Vector x:") + 2
    else:
        start = next(i for i, line in enumerate(lines) if line.startswith("Matrix A: ")) + 1
    rows = []
    for line in lines[start:]:
        if not line.endswith(", "):
            continue
        rows.append([float(v) for v in line[:-2].split(", ")])
    return rows


def check_run(itersolve, work, system, method, precision, via_prompt=False, kept=False):
    report = os.path.join(work, "run.json")
    table = os.path.join(work, "run.csv")
    picture = os.path.join(work, "run.svg")
    for path in (report, table, picture):
        if os.path.exists(path):
            os.unlink(path)
    answers = ["--method=" + method, "--precision=" + precision]
    if method.startswith("sor"):
        answers = ["--method=sor", "--omega=" + method[3:], "--precision=" + precision]
    stdin = ""
    if via_prompt:
        answers, stdin = [], f"{method}\n{precision}\n"
    runs = []
    for name in (report, table):
        runs.append(subprocess.run(
            [itersolve, "--digits=17", "--report", name, "--plot", picture] + answers + [system],
            input=stdin, capture_output=True, text=True))
    assert runs[0].stdout == runs[1].stdout and runs[0].returncode == runs[1].returncode
    run = runs[0]
    where = f"{os.path.basename(system)}, method {method}, precision {precision}"

    data = json.load(open(report), parse_constant=reject_constant)
    rows = iterates_on_stdout(run.stdout)
    iterations = data["iterations"]
    assert data["exit_status"] == run.returncode, where
    assert data["sweeps"] == len(iterations) - 1, where
    has_result = run.returncode == 0
    assert (data["result"] is not None) == has_result, where
    assert data["outcome"] == {0: "precision met"}.get(run.returncode, data["outcome"]), where
    if run.returncode == 100:
        reason = run.stderr.splitlines()[-1]
        expected = "iteration limit" if "No convergence" in reason else "not finite"
        assert data["outcome"] == expected, (where, data["outcome"], reason)
    assert data["equations"] == len(iterations[0]["x"]), where
    assert data["method"] in ("jacobi", "gauss-seidel", "sor"), where
    assert ("omega" in data) == (data["method"] == "sor"), where
    assert len(rows) == data["sweeps"] + has_result, (where, len(rows), data["sweeps"])
    for sweep, row in zip(iterations[1:], rows):
        assert all(same(strict_number(a), b) for a, b in zip(sweep["x"], row)), (where, sweep)
    if has_result:
        assert all(same(strict_number(a), b) for a, b in zip(data["result"], rows[-1])), where
    assert iterations[0]["change"] is None and iterations[0]["estimated_error"] is None, where
    # A Matrix Market system without --rhs has the known solution (1, ..., 1).
    known = system.endswith(".mtx")
    assert (data.get("solution") == "all ones") == known, where
    for sweep in iterations:
        assert ("true_error" in sweep) == known, where
        if known:
            distances = [abs(strict_number(v) - 1) for v in sweep["x"]]
            assert same(strict_number(sweep["true_error"]), max(distances)) or not all(
                math.isfinite(d) for d in distances), (where, sweep["sweep"])
    if known:
        assert same(strict_number(data["true_error"]),
                    strict_number(iterations[-1]["true_error"])), where

    with open(table, newline="") as handle:
        lines = list(csv.reader(handle))
    quantities = ["change", "residual", "estimated_error"] + (["true_error"] if known else [])
    header = ["sweep"] + quantities + [f"x{k + 1}" for k in range(data["equations"])]
    assert lines[0] == header, (where, lines[0])
    # The last row names why the run ended, as wide as the others.
    assert lines[-1] == ["reason", data["reason"]] + [""] * (len(header) - 2), (where, lines[-1])
    assert len(lines) == len(iterations) + 2, where
    for line, sweep in zip(lines[1:-1], iterations):
        assert int(line[0]) == sweep["sweep"], where
        for field, key in zip(line[1:], quantities):
            if sweep[key] is None:
                assert field == "", (where, key)
            else:
                assert same(float(field), strict_number(sweep[key])), (where, key, field)
        first_x = 1 + len(quantities)
        assert all(same(float(a), strict_number(b)) for a, b in zip(line[first_x:], sweep["x"]))

    svg = open(picture).read()
    # The picture and the report of one run carry the same identifier.
    assert re.search(r"<metadata>run ([0-9a-f]{16})</metadata>", svg).group(1) == data["run"], where
    counted = re.search(r"(?:after|within) (\d+) sweeps?", svg)
    if counted:
        assert int(counted.group(1)) == data["sweeps"], where
    shrinks = re.search("change shrinks \u00d7([0-9.]+) a sweep", svg)
    assert (shrinks is not None) == (data["rate"] is not None and data["rate"] < 1), where
    if shrinks:
        assert shrinks.group(1) == f"{data['rate']:.3f}", (where, shrinks.group(1))
    for keeping in ("every=3", "none") if kept else ():
        check_kept(itersolve, work, [system] + answers, stdin, keeping, data, lines, svg)
    return data.pop("run"), json.dumps(data, sort_keys=True), where


def check_identifiers(runs):
    """Two runs share an identifier exactly where their reports say the same."""
    by_identifier, by_report = {}, {}
    for identifier, report, where in runs:
        assert by_identifier.setdefault(identifier, report) == report, (where, identifier)
        assert by_report.setdefault(report, identifier) == identifier, (where, identifier)


def check_kept(itersolve, work, arguments, stdin, keeping, data, lines, svg):
    """The run again, keeping only some iterates: its reports are the whole run's but for the
    iterates left out and its identifier, and its picture is the whole run's but for that."""
    report = os.path.join(work, "kept.json")
    table = os.path.join(work, "kept.csv")
    picture = os.path.join(work, "kept.svg")
    where = f"{arguments}, --keep-iterates={keeping}"
    for name in (report, table):
        subprocess.run([itersolve, "--digits=17", "--keep-iterates=" + keeping, "--report", name,
                        "--plot", picture] + arguments, input=stdin, capture_output=True,
                       text=True)
    kept = json.load(open(report), parse_constant=reject_constant)
    last = data["sweeps"]
    listed = [] if keeping == "none" else [s for s in range(last + 1) if s % 3 == 0 or s == last]
    assert [s["sweep"] for s in kept["iterations"] if "x" in s] == listed, where
    whole = dict(data, iterations=[{k: v for k, v in s.items() if k != "x" or s["sweep"] in listed}
                                   for s in data["iterations"]])
    # Its own identifier, which its picture carries: the record differs in what it keeps.
    identifier = kept.pop("run")
    assert identifier != whole.pop("run"), where
    assert json.dumps(kept) == json.dumps(whole), where
    with open(table, newline="") as handle:
        kept_lines = list(csv.reader(handle))
    first_x = lines[0].index("x1")
    for line, whole_line in zip(kept_lines, lines):
        if keeping == "none":
            assert line == whole_line[:first_x], (where, line)
        elif line[0] in ("sweep", "reason") or int(line[0]) in listed:
            assert line == whole_line, (where, line)
        else:
            assert line == whole_line[:first_x] + [""] * (len(whole_line) - first_x), where
    assert len(kept_lines) == len(lines), where
    drawn = open(picture).read()
    assert f"<metadata>run {identifier}</metadata>" in drawn, where
    assert drawn.replace(identifier, data["run"]) == svg, where


def main():
    itersolve, examples = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        systems = [os.path.join(examples, name) for name in sorted(os.listdir(examples))
                   if name != "defect_short_row.txt"]
        for name, text in HOSTILE.items():
            path = os.path.join(work, name)
            with open(path, "w") as handle:
                handle.write(text)
            systems.append(path)
        runs = []
        for system in systems:
            for method in ("0", "1", "sor0.8", "sor1.6"):
                for precision in ("1e-3", "1e-12", "0"):
                    runs.append(check_run(itersolve, work, system, method, precision,
                                          kept=precision == "0" and method in ("0", "sor1.6")))
            runs.append(check_run(itersolve, work, system, "1", "nan", via_prompt=True))
            runs.append(check_run(itersolve, work, system, "0", "-1", via_prompt=True))
        check_identifiers(runs)
        print(f"{len(runs)} runs: every report agrees with its run, and its identifier with both")


if __name__ == "__main__":
    main()
