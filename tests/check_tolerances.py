#!/usr/bin/env python3
"""Runs the program with --rtol, --atol and --dtol on the plain examples and on a badly scaled
system, and works out apart, from the iterates its JSON report holds and the system file, every
iterate's residual norm ||b - A x||_2: in Python's own doubles, each row's products subtracted in
column order and the squares added in row order, as the manual says; and in exact rationals,
which must decide every comparison the same way wherever the two sides are not within a
billionth of each other. The run must end at the first sweep where its rule holds, for the
reason the report names, with the norms it names.

Usage: check_tolerances.py ITERSOLVE EXAMPLES_DIR"""
import json
import math
import os
import subprocess
import sys
import tempfile
from fractions import Fraction

# Entries near 10^9, as in a structural stiffness matrix: the largest residual of a converged
# iterate stays near 10^-7, the relative residual norm falls far below 10^-12.
SCALED = "".join(
    " ".join(("4e9" if j == k else "-1e9" if abs(j - k) == 1 else "0") for j in range(6))
    + f" {1.5e9 * (k + 1)}\n" for k in range(6))

RUNS = [  # system, method, tolerance options
    ("plain_2x2.txt", "jacobi", ["--rtol=1e-6"]),
    ("plain_2x2.txt", "gauss-seidel", ["--rtol=1e-3", "--atol=1e-2"]),
    ("three_equations.txt", "jacobi", ["--atol=1e-9"]),
    ("three_equations.txt", "sor", ["--omega=1.2", "--rtol=1e-12"]),
    ("poisson_10.txt", "gauss-seidel", ["--rtol=1e-8", "--max-sweeps=1000"]),
    ("poisson_10.txt", "jacobi", ["--rtol=1e-8", "--max-sweeps=50"]),
    ("poisson_10.txt", "cg", ["--rtol=1e-10"]),
    ("beyond_iteration_limit.txt", "gauss-seidel", ["--rtol=1e-5", "--max-sweeps=5000"]),
    ("gauss_seidel_only.txt", "jacobi", ["--rtol=1e-6", "--dtol=1e3"]),
    ("gauss_seidel_only.txt", "gauss-seidel", ["--rtol=1e-6", "--dtol=10"]),
    ("scaled.txt", "gauss-seidel", ["--rtol=1e-12"]),
    ("scaled.txt", "gauss-seidel", ["--atol=0", "--max-sweeps=500"]),
    ("scaled.txt", "jacobi", ["--until=change", "--precision=1e-9", "--dtol=2"]),
]


def read_system(path):
    """A and b of a plain system file, one row a line."""
    rows = [[float(v) for v in line.replace(",", " ").split()]
            for line in open(path) if line.strip()]
    n = len(rows)
    return [row[:n] for row in rows], [row[n] for row in rows]


def norm(values):
    squares = 0.0
    for v in values:
        squares += v * v
    return math.sqrt(squares)


def residual_norm(A, b, x):
    rows = []
    for k, row in enumerate(A):
        r = b[k]
        for a, v in zip(row, x):
            r -= a * v
        rows.append(r)
    return norm(rows)


def exact_squares(A, b, x):
    total = Fraction(0)
    for k, row in enumerate(A):
        r = Fraction(b[k]) - sum(Fraction(a) * Fraction(v) for a, v in zip(row, x))
        total += r * r
    return total


def option(options, name):
    for o in options:
        if o.startswith(name + "="):
            return float(o.split("=", 1)[1])
    return None


def check(itersolve, work, examples, system, method, options):
    where = f"{system} {method} {' '.join(options)}"
    path = os.path.join(work, system) if system == "scaled.txt" else os.path.join(examples, system)
    report = os.path.join(work, "run.json")
    run = subprocess.run([itersolve, "--quiet", "--method=" + method, "--report=" + report]
                         + options + [path], capture_output=True, text=True)
    data = json.load(open(report))
    A, b = read_system(path)
    xs = [[float(v) for v in sweep["x"]] for sweep in data["iterations"]]
    norms = [residual_norm(A, b, x) for x in xs]
    last = len(xs) - 1
    assert data["sweeps"] == last, where
    assert data["initial_residual_norm"] == norms[0], where
    assert data["residual_norm"] == norms[-1], where
    assert run.stderr.endswith("\n") and f"Stopped after {last} sweep" in run.stderr, (where, run.stderr)

    held = lambda s: True  # noqa: E731  the run's own test, where it is not the norm's
    rtol, atol = option(options, "--rtol"), option(options, "--atol")
    if rtol is not None or atol is not None:
        threshold = max((rtol or 0.0) * norm(b), atol or 0.0)
        assert data["precision"] == threshold, (where, data["precision"], threshold)
        held = lambda s: norms[s] <= threshold  # noqa: E731
        exact_threshold = Fraction(threshold) ** 2
        for s, x in enumerate(xs):
            if abs(norms[s] - threshold) > 1e-9 * threshold:
                assert (exact_squares(A, b, x) <= exact_threshold) == held(s), (where, s)
    dtol = option(options, "--dtol")
    diverged = lambda s: dtol is not None and norms[s] > dtol * norms[0]  # noqa: E731
    unchanged = lambda s: xs[s] == xs[s - 1]  # noqa: E731

    reason = data["reason"]
    norm_test = data["until"] == "residual-norm"
    for s in range(1, last):  # no sweep before the last ended the run
        assert not (norm_test and held(s)), (where, s, "met before")
        assert not diverged(s), (where, s, "diverged before")
        assert not (norm_test and unchanged(s)), (where, s, "stagnated before")
    expected = {"tolerance met": norm_test and held(last),
                "diverging": diverged(last) and not (norm_test and held(last)),
                "stagnated": unchanged(last),
                "sweep limit": last == data["max_sweeps"],
                "change met": not norm_test}
    assert expected.get(reason), (where, reason, norms[-1])
    assert (run.returncode == 0) == (reason in ("tolerance met", "change met")), (where, reason)
    return reason


def main():
    itersolve, examples = sys.argv[1], sys.argv[2]
    reasons = set()
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "scaled.txt"), "w") as handle:
            handle.write(SCALED)
        for system, method, options in RUNS:
            reasons.add(check(itersolve, work, examples, system, method, options))
        # The scaled system meets no absolute precision of 1e-6 on its largest residual within
        # the limit, while the relative norm's tolerance stops it.
        absolute = subprocess.run([itersolve, "--quiet", "--method=gauss-seidel", "--until=residual",
                                   "--precision=1e-7", "--max-sweeps=2000",
                                   os.path.join(work, "scaled.txt")], capture_output=True, text=True)
        assert absolute.returncode == 100, absolute.stderr
    assert reasons >= {"tolerance met", "diverging", "sweep limit", "stagnated"}, reasons


if __name__ == "__main__":
    main()
