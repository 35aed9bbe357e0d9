#!/usr/bin/env python3
"""Runs --analyze on generated systems held as sparse rows (Matrix Market files past 501
equations) and holds the condition number it estimates against numpy's np.linalg.cond(A, 1) of
the same matrix, formed dense: never above it (but for rounding), and at least a third of it.
A singular matrix is "infinite", and a factorisation that the memory budget cannot hold, or
whose bound passes the work allowed, is not made, the line saying so.

Usage: check_condition.py ITERSOLVE   (exits 77, skipped, where numpy is missing)"""
import random
import re
import subprocess
import sys
import tempfile

try:
    import numpy as np
except ImportError:
    print("not run: numpy is missing (Debian: python3-numpy)")
    sys.exit(77)

BIN = sys.argv[1]
rng = random.Random(5)
LEAST_SHARE = 1 / 3  # the estimate is at least this share of the true value


def market(n, entries):
    text = "%%%%MatrixMarket matrix coordinate real general\n%d %d %d\n" % (n, n, len(entries))
    return text + "".join("%d %d %.17g\n" % (i + 1, j + 1, v) for (i, j), v in sorted(entries.items()))


def upwind(n, g):
    entries = {}
    for k in range(n):
        entries[(k, k)] = 2.0
        if k:
            entries[(k, k - 1)] = -(1 + g)
        if k + 1 < n:
            entries[(k, k + 1)] = -(1 - g)
    return n, entries


def random_rows(n, per_row, dominant):
    entries = {}
    for i in range(n):
        for _ in range(per_row):
            j = rng.randrange(n)
            if j != i:
                entries[(i, j)] = rng.uniform(-1, 1)
    for i in range(n):
        others = sum(abs(v) for (r, _), v in entries.items() if r == i)
        entries[(i, i)] = others + 0.1 if dominant else rng.uniform(-1, 1)
    return n, entries


def scaled_grid(m):
    n = m * m
    scale = [10 ** rng.uniform(-3, 3) for _ in range(n)]
    entries = {}
    for k in range(n):
        entries[(k, k)] = 4 * scale[k]
        for l in (k - 1 if k % m else None, k + 1 if (k + 1) % m else None, k - m, k + m):
            if l is not None and 0 <= l < n:
                entries[(k, l)] = -scale[k]
    return n, entries


def with_a_zero_row(n, entries):
    return n, {(i, j): v for (i, j), v in entries.items() if i != n // 2}


def dense(n, entries):
    A = np.zeros((n, n))
    for (i, j), v in entries.items():
        A[i, j] = v
    return A


def analysis(n, entries, options=()):
    with tempfile.NamedTemporaryFile("w", suffix=".mtx") as f:
        f.write(market(n, entries))
        f.flush()
        run = subprocess.run([BIN, "--analyze", "--quiet", *options, f.name],
                             capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stderr
    return next(line for line in run.stdout.splitlines() if line.startswith("Condition number:"))


failures = []
CASES = [
    ("upwind convection of 600, gamma 0.95", upwind(600, 0.95)),
    ("upwind convection of 700, gamma 0.3", upwind(700, 0.3)),
    ("random rows of 520, dominant", random_rows(520, 5, True)),
    ("random rows of 510, not dominant", random_rows(510, 4, False)),
    ("random rows of 560, not dominant", random_rows(560, 8, False)),
    ("grid of 24 x 24, rows scaled by 1e-3 to 1e3", scaled_grid(24)),
]
for name, (n, entries) in CASES:
    line = analysis(n, entries)
    true = np.linalg.cond(dense(n, entries), 1)
    found = re.match(r"Condition number: about ([0-9.e+-]+) \(1-norm, estimated\)", line)
    if not found:
        failures.append("%s: %s" % (name, line))
        continue
    estimate = float(found.group(1))
    share = estimate / true
    print("%s: %.6e against numpy's %.6e (%.3f of it)" % (name, estimate, true, share))
    if not (LEAST_SHARE <= share <= 1 + 1e-6):
        failures.append("%s: %.6e against %.6e" % (name, estimate, true))

n, entries = with_a_zero_row(*upwind(600, 0.5))
line = analysis(n, entries)
if line != "Condition number: infinite: A is singular to working precision":
    failures.append("singular: " + line)

# Enough for the system, not for the factors.
line = analysis(*upwind(2000, 0.5), ["--max-memory=300K"])
if not re.fullmatch(r"Condition number: not estimated: a sparse LU factorisation of A may take "
                    r"[0-9.]+ KiB, more than the memory budget leaves it \([0-9.]+ KiB, "
                    r"--max-memory\)", line):
    failures.append("budget: " + line)

# A row of 5000 entries makes (AQ)^T (AQ) whole: 25000000 entries, past the bound.
arrow = {(0, j): 1.0 for j in range(5000)}
arrow.update({(k, k): 2.0 for k in range(1, 5000)})
line = analysis(5000, arrow)
if line != ("Condition number: not estimated: a sparse LU factorisation of A may take more than "
            "20000000 entries or 20000000000 multiplications"):
    failures.append("work: " + line)

for failure in failures:
    print("FAILED", failure)
print("%d passed, %d failed" % (len(CASES) + 3 - len(failures), len(failures)))
sys.exit(1 if failures else 0)
