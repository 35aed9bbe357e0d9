#!/usr/bin/env python3
"""Runs the program with --engine=petsc under mpiexec -n 1 and -n 2 and compares the first
process's standard output, standard error and the exit status exactly with texts worked out
apart: A·1 = b solved to all ones, and the sweeps of a plain Python loop (Jacobi; Gauss-Seidel
as each process's rows swept alone, block Jacobi across processes). Refusals come with their
message and status. Skipped where mpiexec or the engine's program is missing.

Usage: check_petsc_engine.py ITERSOLVE EXAMPLES_DIR"""
import os
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
ONES_NOTICE = ("No right side given (--rhs): b = A\u00b7(1, ..., 1), so the solution is known: "
               "all ones\n")

# A diagonally dominant system of three equations, b given apart.
A = [[4.0, -1.0, 0.5], [-1.0, 5.0, -2.0], [0.5, -2.0, 6.0]]
B = [1.0, 2.0, 3.0]


def market_text(matrix):
    entries = [(i, j, v) for i, row in enumerate(matrix) for j, v in enumerate(row) if v != 0]
    n = len(matrix)
    lines = ["%%MatrixMarket matrix coordinate real general", f"{n} {n} {len(entries)}"]
    lines += [f"{i + 1} {j + 1} {v!r}" for i, j, v in entries]
    return "\n".join(lines) + "\n"


def row_text(values):
    return "".join("%e, " % v for v in values) + "\n"


def sweeps(blocks, precision, limit=100):
    """The iterates of Gauss-Seidel within each block of rows and Jacobi between the blocks (one
    block a row: Jacobi), from zero, until no value changes by more than the precision."""
    x = [0.0] * 3
    iterates = []
    for _ in range(limit):
        new = list(x)
        for block in blocks:
            for i in block:
                s = B[i]
                for j in range(3):
                    if j != i:
                        s -= A[i][j] * (new[j] if j in block else x[j])
                new[i] = s / A[i][i]
        change = max(abs(a - b) for a, b in zip(new, x))
        x = new
        iterates.append(x)
        if change <= precision:
            return iterates, True
    return iterates, False


def shown_run(iterates, converged):
    text = "Data successfully loaded\nMatrix A:\n" + "".join(row_text(r) for r in A)
    text += "Vector b:\n" + row_text(B) + "Vector x:\n" + row_text([0.0] * 3)
    text += "".join(row_text(x) for x in iterates)
    if converged:
        text += "Result:\n" + row_text(iterates[-1])
    return text + "\nReturning with code %d\n" % (0 if converged else 100)


def main():
    itersolve, examples = sys.argv[1], sys.argv[2]
    mpiexec = shutil.which("mpiexec")
    engine = os.path.join(os.path.dirname(itersolve), "itersolve-petsc")
    if not mpiexec or not os.path.exists(engine):
        print("not run: " + ("mpiexec is missing (Debian: openmpi-bin)" if not mpiexec else
                             "the PETSc engine was not built (Debian: petsc-dev)"))
        return SKIPPED
    # A process that waits gives way to the others, so that a busy machine still runs the cases.
    launch = [mpiexec, "--oversubscribe", "--quiet", "--mca", "mpi_yield_when_idle", "1"]
    if os.geteuid() == 0:
        launch.append("--allow-run-as-root")
    model = os.path.join(examples, "model_25x25.mtx")
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        system = os.path.join(folder, "three.mtx")
        rhs = os.path.join(folder, "b.txt")
        plain = os.path.join(examples, "plain_2x2.txt")
        with open(system, "w") as f:
            f.write(market_text(A))
        with open(rhs, "w") as f:
            f.write("".join(f"{v!r}\n" for v in B))
        zero_diagonal = os.path.join(folder, "zero_diagonal.mtx")
        with open(zero_diagonal, "w") as f:
            f.write(market_text([[0.0, 1.0], [1.0, 3.0]]))
        jacobi, met = sweeps([[0], [1], [2]], 1e-4)
        cases = []
        for n in (1, 2):
            # The first process owns the first two rows of three on two processes.
            blocks = [[0, 1, 2]] if n == 1 else [[0, 1], [2]]
            seidel, seidel_met = sweeps(blocks, 1e-4)
            short, _ = sweeps([[0], [1], [2]], 0, limit=3)
            cases += [
                (n, ["--quiet", "--method=cg", "--precision=1e-10", model],
                 "1.000000e+00, " * 625 + "\n", ONES_NOTICE, 0),
                (n, ["--method=jacobi", "--precision=1e-4", f"--rhs={rhs}", system],
                 shown_run(jacobi, met), "", 0),
                (n, ["--method=gauss-seidel", "--precision=1e-4", f"--rhs={rhs}", system],
                 shown_run(seidel, seidel_met), "", 0),
                (n, ["--method=jacobi", "--precision=0", "--max-sweeps=3", f"--rhs={rhs}",
                     system], shown_run(short, False),
                 "Failed to run the algorithm!\nNo convergence within 3 sweeps\n", 100),
                (n, ["--quiet", "--method=gauss-seidel", "--precision=1e-6", zero_diagonal], "",
                 ONES_NOTICE + "Failed to run the algorithm!\nThe iteration produced a value "
                 "that is not a finite number\n", 100),
                (n, ["--method=jacobi", "--precision=1e-3", plain],
                 "\nReturning with code 2\n", "The PETSc engine reads Matrix Market files only: "
                 f"\"{plain}\" is a plain system file\n", 2),
            ]
        usage = "\nTry 'itersolve --help' for more information.\n"
        for arguments, message in [
                (["--analyze", "--method=cg", "--precision=1e-6"],
                 "--engine=petsc runs the iteration alone: --analyze is not run with it"),
                (["--method=cg"],
                 "--engine=petsc asks nothing: give --method and --precision (or --rtol, --atol)"),
                (["--method=jacobi", "--precision=1", "--until=error"],
                 "--engine=petsc does not keep the last iterates that --until=error reads: give "
                 "change or residual"),
                (["--method=direct"],
                 "--engine=petsc runs jacobi, weighted-jacobi, gauss-seidel, sor, ssor and cg, not "
                 "direct"),
                (["--method=bicgstab", "--precision=1e-6"],
                 "--engine=petsc runs jacobi, weighted-jacobi, gauss-seidel, sor, ssor and cg, not "
                 "bicgstab"),
                (["--engine=mpi"], "the engine must be default or petsc: 'mpi'")]:
            engine_option = [] if "--engine=mpi" in arguments else ["--engine=petsc"]
            cases.append((0, engine_option + arguments + [model], "",
                          "itersolve: " + message + usage, 2))
        for n, arguments, out, err, status in cases:
            # n = 0: refused by the program itself, before any process is started.
            command = [itersolve] + arguments if n == 0 else (
                launch + ["-n", str(n), itersolve, "--engine=petsc"] + arguments)
            run = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                                 text=True, timeout=600)
            if (run.stdout, run.stderr, run.returncode) != (out, err, status):
                failures += 1
                print(f"FAILED -n {n} {' '.join(arguments)}: status {run.returncode} "
                      f"(expected {status})\n--- stdout:\n{run.stdout[:2000]}\n--- expected:\n"
                      f"{out[:2000]}\n--- stderr:\n{run.stderr}\n--- expected:\n{err}")
        print(f"{len(cases) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
