#!/usr/bin/python3
"""Conjugate gradients on the 2-D model problem, b = A·1, stopped at ||b - A x||_2 <= 1e-6 ||b||_2:
the program's steps (--method=cg --rtol=1e-6) beside SciPy's scipy.sparse.linalg.cg, called as
SciPy 1.10 takes the tolerance (tol=1e-6, atol=0), its iterations counted by its callback. Needs
Debian's python3-scipy, hence /usr/bin/python3.

Usage: cg_against_scipy.py ITERSOLVE MATRIX.mtx..."""
import re
import subprocess
import sys

import numpy
import scipy.io
import scipy.sparse.linalg


def scipy_steps(path):
    A = scipy.io.mmread(path).tocsr()
    b = A @ numpy.ones(A.shape[0])
    steps = []
    x, info = scipy.sparse.linalg.cg(A, b, tol=1e-6, atol=0, maxiter=100000,
                                     callback=lambda xk: steps.append(1))
    assert info == 0, info
    return len(steps), numpy.linalg.norm(b - A @ x) / numpy.linalg.norm(b)


def own_steps(itersolve, path):
    run = subprocess.run([itersolve, "--method=cg", "--rtol=1e-6", "--max-sweeps=100000",
                          "--quiet", path], capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    return int(re.search(r"Stopped after (\d+) sweep", run.stderr).group(1))


def main():
    itersolve = sys.argv[1]
    for path in sys.argv[2:]:
        ours = own_steps(itersolve, path)
        theirs, relative = scipy_steps(path)
        print(f"{path}: itersolve {ours} steps, SciPy {theirs} (its residual "
              f"{relative:.3g} of b's), {100 * (ours - theirs) / theirs:+.1f} %")


if __name__ == "__main__":
    main()
