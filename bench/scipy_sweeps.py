#!/usr/bin/python3
"""What a user of SciPy would write instead of itersolve for a Matrix Market system: the matrix
read by scipy.io.mmread, b = A (1, ..., 1), then SWEEPS sweeps from zero, Jacobi as
x = (b - R x) / d in scipy.sparse and Gauss-Seidel as x = L \\ (b - U x) by
scipy.sparse.linalg.spsolve_triangular. Writes the last iterate with 17 digits, one value a line.
(Debian's python3-scipy, hence the interpreter of the system.)

Usage: scipy_sweeps.py jacobi|gauss-seidel FILE SWEEPS"""
import sys

import numpy
import scipy.io
import scipy.sparse
import scipy.sparse.linalg


def main():
    method, path, sweeps = sys.argv[1], sys.argv[2], int(sys.argv[3])
    A = scipy.io.mmread(path).tocsr()
    n = A.shape[0]
    b = A @ numpy.ones(n)
    x = numpy.zeros(n)
    if method == "jacobi":
        d = A.diagonal()
        R = (A - scipy.sparse.diags(d)).tocsr()
        for _ in range(sweeps):
            x = (b - R @ x) / d
    else:
        L = scipy.sparse.tril(A, format="csr")
        U = scipy.sparse.triu(A, k=1, format="csr")
        for _ in range(sweeps):
            x = scipy.sparse.linalg.spsolve_triangular(L, b - U @ x, lower=True)
    sys.stdout.write("".join(f"{value:.17g}\n" for value in x))


if __name__ == "__main__":
    main()
