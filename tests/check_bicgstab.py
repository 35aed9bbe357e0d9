#!/usr/bin/env python3
"""Runs the program's BiCGStab (--method=bicgstab, plain and preconditioned) on a table of small
systems and holds every iterate it writes to the method worked out apart in exact rationals
(fractions.Fraction, from the very doubles of the file and the factors): each to rounding, the
same count of steps, and the same end. A run that breaks down (rho = 0 with a residual left,
shadow . v = 0, omega = 0, a figure not finite) must say so on standard error after the step
the exact method breaks down at, and end with status 100, its iterates those before.

Usage: check_bicgstab.py ITERSOLVE"""
import os
import subprocess
import sys
import tempfile
from fractions import Fraction

PRECISION = "1e-12"
BROKE_DOWN = "Failed to run the algorithm!\nThe method broke down after {}\n"

# (name, rows of A with b and, optionally, the initial guess, extra options)
SYSTEMS = [
    ("tridiagonal, not symmetric", "4 1 0 1\n2 5 1 2\n0 3 6 3\n", []),
    ("tridiagonal from a guess", "4 1 0 1 1\n2 5 1 2 -1\n0 3 6 3 0.5\n", []),
    ("four equations, dense", "7 -2 1 3 1\n1 6 -2 1 -1\n3 1 8 -2 2\n-1 2 1 5 0\n", []),
    ("convection and diffusion",
     "2 -0.5 0 0 0 1\n-1.5 2 -0.5 0 0 0\n0 -1.5 2 -0.5 0 0\n0 0 -1.5 2 -0.5 0\n0 0 0 -1.5 2 1\n",
     []),
    ("twice the identity: the half step solves it", "2 0 0 1\n0 2 0 3\n0 0 2 -5\n", []),
    ("Jacobi's preconditioner", "4 1 0 1\n2 5 1 2\n0 3 6 3\n", ["--precondition=jacobi"]),
    ("weighted Jacobi's", "7 -2 1 3 1\n1 6 -2 1 -1\n3 1 8 -2 2\n-1 2 1 5 0\n",
     ["--precondition=weighted-jacobi", "--weight=0.75"]),
    ("SSOR's", "4 1 0 1\n2 5 1 2\n0 3 6 3\n", ["--precondition=ssor", "--omega=1.2"]),
    ("SSOR's on convection and diffusion",
     "2 -0.5 0 0 0 1\n-1.5 2 -0.5 0 0 0\n0 -1.5 2 -0.5 0 0\n0 0 -1.5 2 -0.5 0\n0 0 0 -1.5 2 1\n",
     ["--precondition=ssor", "--omega=0.9"]),
    # The breakdowns, each met exactly in doubles as in rationals.
    ("shadow . v = 0: a rotation", "0 1 1\n-1 0 0\n", []),
    ("omega = 0: t . s = 0 in the first step", "0 2 0\n1 2 1\n", []),
    ("rho = 0 in the second step", "-2 -1 3 1\n3 1 -1 1\n-2 -1 -3 1\n", []),
]

# Runs whose end no rational loop gives: a figure that is not finite from the start.
NOT_FINITE = [
    ("a nan in b", "4 1 nan\n1 3 2\n", []),
    ("an infinity in A", "4 inf 1\n1 3 2\n", []),
    ("r . r overflows", "1 0 1e200\n0 1 1e200\n", []),
    ("Jacobi's preconditioner meets a zero diagonal", "0 1 1\n1 1 2\n", ["--precondition=jacobi"]),
]


def parse(text):
    rows = [[float(v) for v in line.split()] for line in text.splitlines() if line.strip()]
    n = len(rows)
    A = [[Fraction(v) for v in row[:n]] for row in rows]
    b = [Fraction(row[n]) for row in rows]
    x = [Fraction(row[n + 1]) if len(row) > n + 1 else Fraction(0) for row in rows]
    return A, b, x


def dot(u, v):
    return sum((a * c for a, c in zip(u, v)), Fraction(0))


def times(A, x):
    return [dot(row, x) for row in A]


def option(options, name):
    for o in options:
        if o.startswith(name + "="):
            return o.split("=", 1)[1]
    return None


def preconditioner(A, options):
    """z = P^-1 r: the named method's sweep from zero towards r."""
    n = len(A)
    name = option(options, "--precondition")
    if name is None:
        return lambda r: list(r)
    if name == "jacobi":
        return lambda r: [r[k] / A[k][k] for k in range(n)]
    if name == "weighted-jacobi":
        w = Fraction(float(option(options, "--weight")))
        return lambda r: [w * (r[k] / A[k][k]) for k in range(n)]
    w = Fraction(float(option(options, "--omega")))

    def ssor(r):
        y = [Fraction(0)] * n
        for k in range(n):
            y[k] = w * (r[k] - sum((A[k][j] * y[j] for j in range(k)), Fraction(0))) / A[k][k]
        z = [Fraction(0)] * n
        for k in reversed(range(n)):
            value = (r[k] - sum((A[k][j] * y[j] for j in range(k)), Fraction(0))
                     - sum((A[k][j] * z[j] for j in range(k + 1, n)), Fraction(0))) / A[k][k]
            z[k] = (1 - w) * y[k] + w * value
        return z
    return ssor


def exact_run(A, b, x, options, steps):
    """The iterates after x0 in exact rationals, and whether the method broke down after them."""
    K = preconditioner(A, options)
    r = [bk - ak for bk, ak in zip(b, times(A, x))]
    shadow = list(r)
    iterates = []
    p = v = None
    for _ in range(steps):
        rho = dot(shadow, r)
        if rho == 0:
            return iterates, any(r)
        if p is None:
            p = list(r)
        else:
            beta = (rho / rho_old) * (alpha / omega)
            p = [rk + beta * (pk - omega * vk) for rk, pk, vk in zip(r, p, v)]
        p_hat = K(p)
        v = times(A, p_hat)
        if dot(shadow, v) == 0:
            return iterates, True
        alpha = rho / dot(shadow, v)
        s = [rk - alpha * vk for rk, vk in zip(r, v)]
        if not any(s):
            x = [xk + alpha * pk for xk, pk in zip(x, p_hat)]
            iterates.append(x)
            r = s
            continue
        s_hat = K(s)
        t = times(A, s_hat)
        omega = dot(t, s) / dot(t, t)
        if omega == 0:
            return iterates, True
        x = [xk + alpha * pk + omega * sk for xk, pk, sk in zip(x, p_hat, s_hat)]
        r = [sk - omega * tk for sk, tk in zip(s, t)]
        rho_old = rho
        iterates.append(x)
    return iterates, False


def run(itersolve, work, text, options):
    path = os.path.join(work, "system.txt")
    with open(path, "w") as handle:
        handle.write(text)
    return subprocess.run([itersolve, "--method=bicgstab", "--precision=" + PRECISION,
                           "--digits=17"] + options + [path], capture_output=True, text=True)


def written_iterates(out, n):
    """The iterates after the shown guess, and the result line, if any."""
    lines = out.splitlines()
    start = lines.index("Vector x:") + 2
    end = lines.index("Result:") if "Result:" in lines else len(lines) - 2
    rows = [[float(v) for v in line.rstrip(", ").split(", ")] for line in lines[start:end]]
    assert all(len(row) == n for row in rows), out
    return rows, lines[end + 1] if "Result:" in lines else None


def sweeps(count):
    return f"{count} sweep" if count == 1 else f"{count} sweeps"


def close(value, exact, scale):
    return abs(Fraction(value) - exact) <= Fraction(1, 10 ** 12) * scale


def check(itersolve, work, name, text, options):
    A, b, x0 = parse(text)
    n = len(A)
    result = run(itersolve, work, text, options)
    written, result_line = written_iterates(result.stdout, n)
    exact, broke = exact_run(A, b, x0, options, len(written) + 1)
    solution = exact[-1] if exact else x0
    scale = max([1] + [abs(v) for v in solution])
    if broke:
        assert len(written) == len(exact), (name, len(written), len(exact))
        assert result.stderr == BROKE_DOWN.format(sweeps(len(written))), (name, result.stderr)
        assert result.returncode == 100, name
    else:
        # The exact method ends at its solution; the doubles take one more step, which changes
        # nothing but the last digits, and stop by the change.
        assert len(written) in (len(exact), len(exact) + 1), (name, len(written), len(exact))
        assert result.returncode == 0 and result.stderr == "", (name, result.stderr)
        assert [float(v) for v in result_line.rstrip(", ").split(", ")] == written[-1], name
    for step, values in enumerate(written):
        expected = exact[step] if step < len(exact) else solution
        for k in range(n):
            assert close(values[k], expected[k], scale), (name, step + 1, k, values[k],
                                                          float(expected[k]))
    return broke


def check_not_finite(itersolve, work, name, text, options):
    result = run(itersolve, work, text, options)
    assert result.returncode == 100, (name, result.returncode)
    assert result.stderr == BROKE_DOWN.format(sweeps(0)), (name, result.stderr)
    assert "nan" not in result.stdout.split("Vector x:")[1], (name, result.stdout)


def main():
    itersolve = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        breakdowns = [check(itersolve, work, *case) for case in SYSTEMS]
        for case in NOT_FINITE:
            check_not_finite(itersolve, work, *case)
    assert breakdowns.count(True) == 3, breakdowns


if __name__ == "__main__":
    main()
