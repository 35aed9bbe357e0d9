#!/usr/bin/python3
"""The peers that itersolve's multigrid is timed against: one whole run from a Matrix Market file,
b = A (1, ..., 1), to ||b - A x||_2 <= RTOL ||b||_2 from x = 0, on one thread. Prints the
iterations, the phases' seconds and the error's largest magnitude on standard error.

Usage: multigrid_peers.py petsc-gamg|petsc-hypre|scipy-cg FILE.mtx [RTOL]

Run it with Debian's python3 (python3-petsc4py, python3-scipy), for example under
  farm-bench --vs 'bench/multigrid_peers.py petsc-gamg FILE.mtx' -- 'itersolve ... FILE.mtx'"""
import os
import sys
import time

for variable in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS"):
    os.environ[variable] = "1"

import numpy as np  # noqa: E402
import scipy.sparse  # noqa: E402
import scipy.sparse.linalg  # noqa: E402


def read_market(path):
    """The coordinate file's matrix as CSR: a symmetric file's lower triangle mirrored."""
    with open(path) as file:
        banner = file.readline().lower()
        line = file.readline()
        while line.startswith("%"):
            line = file.readline()
        n, _, _ = (int(word) for word in line.split())
        entries = np.loadtxt(file, ndmin=2)
    rows = entries[:, 0].astype(np.int64) - 1
    columns = entries[:, 1].astype(np.int64) - 1
    values = entries[:, 2]
    if "symmetric" in banner:
        off = rows != columns
        rows, columns = np.concatenate([rows, columns[off]]), np.concatenate([columns, rows[off]])
        values = np.concatenate([values, values[off]])
    return scipy.sparse.csr_matrix((values, (rows, columns)), shape=(n, n))


def petsc_solve(A, b, rtol, preconditioner):
    import petsc4py
    petsc4py.init(["-pc_hypre_boomeramg_relax_type_all", "symmetric-SOR/Jacobi"]
                  if preconditioner == "hypre" else [])
    from petsc4py import PETSc
    M = PETSc.Mat().createAIJ(size=A.shape, csr=(A.indptr.astype(PETSc.IntType),
                                                  A.indices.astype(PETSc.IntType), A.data),
                              comm=PETSc.COMM_SELF)
    ksp = PETSc.KSP().create(comm=PETSc.COMM_SELF)
    ksp.setOperators(M)
    ksp.setType("cg")
    ksp.getPC().setType(preconditioner)
    ksp.setNormType(PETSc.KSP.NormType.UNPRECONDITIONED)
    ksp.setTolerances(rtol=rtol, atol=0, max_it=100000)
    ksp.setFromOptions()
    x_petsc, b_petsc = M.createVecs()
    b_petsc.setArray(b)
    start = time.perf_counter()
    ksp.setUp()
    setup = time.perf_counter() - start
    ksp.solve(b_petsc, x_petsc)
    return x_petsc.getArray().copy(), ksp.getIterationNumber(), setup


def scipy_solve(A, b, rtol):
    steps = [0]

    def count(_):
        steps[0] += 1
    x, info = scipy.sparse.linalg.cg(A, b, tol=rtol, atol=0, maxiter=100000, callback=count)
    if info != 0:
        sys.exit(f"cg did not converge: {info}")
    return x, steps[0], 0.0


def main():
    tool, path = sys.argv[1], sys.argv[2]
    rtol = float(sys.argv[3]) if len(sys.argv) > 3 else 1e-6
    start = time.perf_counter()
    A = read_market(path)
    b = A @ np.ones(A.shape[0])
    read = time.perf_counter() - start
    if tool == "scipy-cg":
        x, steps, setup = scipy_solve(A, b, rtol)
    else:
        x, steps, setup = petsc_solve(A, b, rtol, tool.removeprefix("petsc-"))
    total = time.perf_counter() - start
    relative = np.linalg.norm(b - A @ x) / np.linalg.norm(b)
    print(f"{tool}: {steps} iterations, read {read:.2f} s, setup {setup:.2f} s, "
          f"solve {total - read - setup:.2f} s, total {total:.2f} s, "
          f"relative residual {relative:.2e}, error {np.abs(x - 1).max():.2e}", file=sys.stderr)


main()
