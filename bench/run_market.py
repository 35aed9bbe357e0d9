#!/usr/bin/env python3
"""Times itersolve on the 2-D model problem of a million unknowns as a Matrix Market file, with
farm-bench, against the machine's floors (bench/market_floor.cpp) and what users of Eigen and
SciPy would write instead (bench/eigen_sweeps.cpp, bench/scipy_sweeps.py), and checks that the
sweeps written in itersolve's order of operations give its result to the last digit.

Usage: run_market.py BUILD_DIR"""
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def farm(runs, a, b):
    """farm-bench's summary lines for A against B."""
    out = subprocess.run(["farm-bench", "-n", str(runs), "--timeout", "600", "--vs", b, "--"] + a,
                         capture_output=True, text=True).stdout
    return [line for line in out.splitlines() if " wall s" in line or "peak MiB" in line
            or "A/B wall" in line]


def last_iterate(itersolve, method, path):
    out = subprocess.run([itersolve, "--method=" + method, "--precision=0", "--max-sweeps=100",
                          "--digits=17", path], capture_output=True, text=True).stdout
    rows = [line for line in out.splitlines() if line.endswith(", ")]
    return [float(v) for v in rows[-1][:-2].split(", ")]


def main():
    build = sys.argv[1]
    if not shutil.which("farm-bench"):
        print("run_market.py: skipped, farm-bench is missing on this machine")
        return
    itersolve = os.path.join(build, "itersolve")
    tools = os.path.join(build, "bench")
    with tempfile.TemporaryDirectory() as work:
        model = os.path.join(work, "model1000.mtx")
        small = os.path.join(work, "model100.mtx")
        for path, m in ((model, "1000"), (small, "100")):
            with open(path, "w") as out:
                subprocess.run([os.path.join(tools, "make_model_market"), m], stdout=out,
                               check=True)
        run = lambda method, sweeps, path=model: [itersolve, "--method=" + method,
                                                   "--precision=0", "--max-sweeps=" + sweeps,
                                                   "--quiet", path]
        floor = os.path.join(tools, "market_floor")
        cases = [("load (one Jacobi sweep) against fast_float's reading", 15,
                  run("jacobi", "1"), f"{floor} parse {model}")]
        for method in ("jacobi", "gauss-seidel", "sor --omega=1.9"):
            cases.append((f"{method}: 100 sweeps against 1", 11, run(method, "100"),
                          " ".join(run(method, "1"))))
        cases.append(("the floor: 100 passes against 1", 11, [floor, "stream", model, "100"],
                      f"{floor} stream {model} 1"))
        for method in ("jacobi", "gauss-seidel"):
            cases.append((f"{method} 100 sweeps against Eigen", 5, run(method, "100"),
                          f"sh -c 'exec {tools}/eigen_sweeps {method} {model} 100 >/dev/null'"))
        scipy = os.path.join(ROOT, "bench", "scipy_sweeps.py")
        cases.append(("jacobi 100 sweeps against SciPy", 5, run("jacobi", "100"),
                      f"sh -c 'exec {scipy} jacobi {model} 100 >/dev/null'"))
        cases.append(("gauss-seidel 100 sweeps against SciPy, 100 x 100 grid", 3,
                      run("gauss-seidel", "100", small),
                      f"sh -c 'exec {scipy} gauss-seidel {small} 100 >/dev/null'"))
        for title, runs, a, b in cases:
            print("==", title)
            for line in farm(runs, a, b):
                print(line)
        for method in ("jacobi", "gauss-seidel"):
            ours = last_iterate(itersolve, method, small)
            eigen = subprocess.run([os.path.join(tools, "eigen_sweeps"), method + "-rows", small,
                                    "100"], capture_output=True, text=True, check=True).stdout
            same = ours == [float(v) for v in eigen.split()]
            print(f"{method}: Eigen's rows in itersolve's order give its result to the last "
                  f"digit: {'yes' if same else 'NO'}")


if __name__ == "__main__":
    main()
