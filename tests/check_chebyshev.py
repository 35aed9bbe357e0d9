#!/usr/bin/env python3
"""Runs --method=chebyshev on a table of small systems and works out apart what its JSON report
holds:

- the interval of eigenvalues it took, by exact rationals: for the splitting A = P - N of the
  method it accelerates (Jacobi: P = D; SSOR: P = (D + wL) D^-1 (D + wU) / (w (2 - w))), the
  iteration matrix's eigenvalues are 1 - l for the roots l of det(A - l P) = 0, and by
  Sylvester's law of inertia the count of negative pivots of s (A - l P) (s the diagonal's sign)
  is the count of those roots below l. Within a billionth outside the interval no root lies
  beyond it, within a billionth inside some root does; a consistently ordered matrix's Jacobi
  interval is symmetric about 0;
- every iterate, bit for bit, from a plain loop in Python's doubles in the order the method's
  file documents, from the interval the report names;
- every iterate, to within 1e-12 of the solution's size, from the other form of the same
  polynomial, the residual's recurrence (x += d; r -= A d; d = r_k+1 r_k d + 2 r_k+1 / delta
  P^-1 r), in exact rationals.

Then the 2-D model problem on a 25 x 25 grid: once the first steps have passed, the largest
change must shrink by the theory's rate rho / (1 + sqrt(1 - rho^2)) a step, rho = cos(pi / 26)
being Jacobi's radius there, within 2 % (the measured rate is printed).

Usage: check_chebyshev.py ITERSOLVE EXAMPLES_DIR"""
import json
import math
import os
import subprocess
import sys
import tempfile
from fractions import Fraction

CASES = [  # name, rows "A b", the iteration accelerated and its options, whether the interval
    # is symmetric about 0 (Jacobi's, of a consistently ordered matrix)
    ("two equations", "4 1 1\n1 3 2\n", "jacobi", [], True),
    ("a tridiagonal system", "2 -1 0 0 1\n-1 2 -1 0 0\n0 -1 2 -1 0\n0 0 -1 2 1\n",
     "jacobi", [], True),
    ("Jacobi diverging, its eigenvalues -1 and 1/2",
     "2 1 1 4\n1 2 1 4\n1 1 2 4\n", "jacobi", [], False),
    ("a negative diagonal", "-2 -1 -1 -4\n-1 -2 -1 -4\n-1 -1 -2 -4\n", "jacobi", [], False),
    ("SSOR, two equations", "4 1 1\n1 3 2\n", "ssor", ["--omega=1.2"], False),
    ("SSOR, a full system", "5 1 2 1 1\n1 6 1 2 2\n2 1 7 1 3\n1 2 1 8 4\n", "ssor",
     ["--omega=0.8"], False),
    ("SSOR, a negative diagonal", "-4 -1 -1\n-1 -3 -2\n", "ssor", ["--omega=1.5"], False),
]

STEPS = 12  # the iterates compared a case: enough to pass the first, few enough for rationals


def run(binary, path, over, options, extra):
    with tempfile.TemporaryDirectory() as folder:
        report = os.path.join(folder, "run.json")
        done = subprocess.run(
            [binary, "--method=chebyshev", "--over=" + over, *options, *extra, "--quiet",
             "--report=" + report, path],
            capture_output=True, text=True, stdin=subprocess.DEVNULL, check=False)
        return done, json.load(open(report))


def rows_of(text):
    rows = [[float(v) for v in line.split()] for line in text.splitlines() if line.strip()]
    n = len(rows)
    return [row[:n] for row in rows], [row[n] for row in rows]


def splitting_matrix(A, over, omega):
    """P in exact rationals."""
    n = len(A)
    F = [[Fraction(v) for v in row] for row in A]
    D = [[F[i][j] if i == j else Fraction(0) for j in range(n)] for i in range(n)]
    if over == "jacobi":
        return D
    w = Fraction(omega)
    lower = [[F[i][j] if i == j else w * F[i][j] if j < i else Fraction(0) for j in range(n)]
             for i in range(n)]
    upper = [[lower[j][i] for j in range(n)] for i in range(n)]
    middle = [[lower[i][j] / F[j][j] for j in range(n)] for i in range(n)]
    return [[sum(middle[i][k] * upper[k][j] for k in range(n)) / (w * (2 - w))
             for j in range(n)] for i in range(n)]


def roots_below(A, P, sign, l):
    """How many roots of det(A - l P) lie below l: the negative pivots of s (A - l P)."""
    n = len(A)
    M = [[sign * (Fraction(A[i][j]) - l * P[i][j]) for j in range(n)] for i in range(n)]
    negative = 0
    for k in range(n):
        pivot = M[k][k]
        assert pivot != 0, "a zero pivot: move the test point"
        negative += pivot < 0
        for i in range(k + 1, n):
            factor = M[i][k] / pivot
            for j in range(k, n):
                M[i][j] -= factor * M[k][j]
    return negative


def check_interval(name, A, over, omega, report):
    n = len(A)
    P = splitting_matrix(A, over, omega)
    sign = 1 if A[0][0] > 0 else -1
    low, high = report["eigenvalues_from"], report["eigenvalues_to"]
    # The iteration matrix's eigenvalue m is 1 - l: its interval's high end is l's low end.
    margin = Fraction(1, 10**9)
    least, largest = Fraction(1) - Fraction(high), Fraction(1) - Fraction(low)
    assert roots_below(A, P, sign, least - margin) == 0, (name, "a root below the interval")
    assert roots_below(A, P, sign, least + margin) >= 1, (name, "no root at its end")
    assert roots_below(A, P, sign, largest + margin) == n, (name, "a root above the interval")
    assert roots_below(A, P, sign, largest - margin) < n, (name, "no root at its end")
    return low, high


def float_steps(A, b, over, omega, low, high, steps):
    """The iterates in doubles, in the method file's order."""
    n = len(A)
    width = (2 - low) - high
    gamma = 2 / width
    sigma = (high - low) / width

    def sweep(x):
        if over == "jacobi":
            out = []
            for k in range(n):
                value = b[k]
                for j in range(n):
                    if j != k:
                        value = value - A[k][j] * x[j]
                out.append(value / A[k][k])
            return out
        y = list(x)
        for rows in (range(n), reversed(range(n))):
            for k in rows:
                value = b[k]
                for j in range(n):
                    if j != k:
                        value = value - A[k][j] * y[j]
                y[k] = (1 - omega) * y[k] + omega * (value / A[k][k])
        return y

    x = [0.0] * n
    before = list(x)
    iterates = [list(x)]
    factor = 1.0
    for step in range(1, steps + 1):
        t = sweep(x)
        if step == 1:
            factor = 1.0
        elif step == 2:
            factor = 1 / (1 - sigma * sigma / 2)
        else:
            factor = 1 / (1 - sigma * sigma * factor / 4)
        nxt = [before[k] + factor * (gamma * (t[k] - x[k]) + (x[k] - before[k]))
               for k in range(n)]
        before, x = x, nxt
        iterates.append(list(x))
    return iterates


def exact_steps(A, b, P, low, high, steps):
    """The iterates by the residual's recurrence, in exact rationals."""
    n = len(A)
    F = [[Fraction(v) for v in row] for row in A]
    B = [Fraction(v) for v in b]

    def solve_p(r):  # P z = r, P dense: Gaussian elimination
        M = [list(P[i]) + [r[i]] for i in range(n)]
        for k in range(n):
            for i in range(k + 1, n):
                f = M[i][k] / M[k][k]
                for j in range(k, n + 1):
                    M[i][j] -= f * M[k][j]
        z = [Fraction(0)] * n
        for k in reversed(range(n)):
            z[k] = (M[k][n] - sum(M[k][j] * z[j] for j in range(k + 1, n))) / M[k][k]
        return z

    def times_a(v):
        return [sum(F[i][j] * v[j] for j in range(n)) for i in range(n)]

    alpha, beta = 1 - Fraction(high), 1 - Fraction(low)
    theta, delta = (beta + alpha) / 2, (beta - alpha) / 2
    sigma1 = theta / delta
    rho = 1 / sigma1
    x = [Fraction(0)] * n
    r = list(B)
    d = [v / theta for v in solve_p(r)]
    iterates = [list(x)]
    for _ in range(steps):
        x = [x[k] + d[k] for k in range(n)]
        ad = times_a(d)
        r = [r[k] - ad[k] for k in range(n)]
        z = solve_p(r)
        rho_next = 1 / (2 * sigma1 - rho)
        d = [rho_next * rho * d[k] + 2 * rho_next / delta * z[k] for k in range(n)]
        rho = rho_next
        iterates.append(list(x))
    return iterates


def check_case(binary, folder, name, text, over, options, symmetric):
    path = os.path.join(folder, "system.txt")
    with open(path, "w") as out:
        out.write(text)
    A, b = rows_of(text)
    omega = float(options[0].split("=")[1]) if options else 1.0
    done, report = run(binary, path, over, options,
                       ["--precision=0", "--max-sweeps=%d" % STEPS])
    # The change test at 0 holds only where a step changes nothing.
    assert done.returncode in (0, 100), (name, done.returncode, done.stderr)
    low, high = check_interval(name, A, over, omega, report)
    assert report["eigenvalues_symmetric"] == symmetric, (name, "symmetric about 0")
    assert not symmetric or low == -high, (name, low, high)
    run_iterates = [sweep["x"] for sweep in report["iterations"]]
    steps = len(run_iterates) - 1
    assert steps >= 8, (name, steps)
    floats = float_steps(A, b, over, omega, low, high, steps)
    for k, (ran, worked) in enumerate(zip(run_iterates, floats)):
        assert ran == worked, (name, "iterate", k, ran, worked)
    exact = exact_steps(A, b, splitting_matrix(A, over, omega), low, high, steps)
    size = max(abs(v) for v in exact[-1])
    for k, (ran, worked) in enumerate(zip(run_iterates, exact)):
        for value, rational in zip(ran, worked):
            assert abs(Fraction(value) - rational) <= Fraction(1, 10**12) * size, (
                name, "iterate", k, value, float(rational))
    print("%s: the interval [%.17g, %.17g] holds the eigenvalues; %d iterates agree"
          % (name, low, high, steps + 1))


def check_model_rate(binary, examples):
    done, report = run(binary, os.path.join(examples, "model_25x25.mtx"), "jacobi", [],
                       ["--precision=1e-12", "--max-sweeps=1000"])
    assert done.returncode == 0, done.stderr
    changes = [sweep["change"] for sweep in report["iterations"][1:]]
    rho = math.cos(math.pi / 26)
    theory = rho / (1 + math.sqrt(1 - rho * rho))
    # From the 40th step, the first ones' transient gone, to 100 steps later, well above the
    # rounding's floor.
    first, last = 40, 140
    assert len(changes) > last, len(changes)
    measured = (changes[last - 1] / changes[first - 1]) ** (1 / (last - first))
    print("model problem 25 x 25: the change shrinks by %.6f a step (steps %d to %d), theory "
          "%.6f, off by %.3f %%" % (measured, first, last, theory,
                                    100 * abs(measured / theory - 1)))
    assert abs(measured / theory - 1) <= 0.02
    assert report["eigenvalues_symmetric"]
    assert abs(report["eigenvalues_to"] - rho) <= 1e-12, (report["eigenvalues_to"], rho)


def main():
    binary, examples = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as folder:
        for case in CASES:
            check_case(binary, folder, *case)
    check_model_rate(binary, examples)


if __name__ == "__main__":
    main()
