#!/usr/bin/env python3
"""Times the whole program on the largest system, as a person would run it, against the
program as it stood at the commit in bench/BASELINE: both are built, run alternately on the
same input, and must write the same bytes. Prints median times, their ratios and peak memory.

Usage: run_end_to_end.py BUILD_DIR [--runs N]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# (label, answers at the method and precision prompts)
CASES = [
    ("Jacobi, precision 1e-10", "0\n1e-10\n"),
    ("Gauss-Seidel, precision 1e-10", "1\n1e-10\n"),
    ("Jacobi, 100 sweeps", "0\n-1\n"),
    ("Gauss-Seidel, 100 sweeps", "1\n-1\n"),
]


def build_baseline(work_dir):
    commit = open(os.path.join(ROOT, "bench", "BASELINE")).read().strip()
    tree = os.path.join(work_dir, "baseline")
    subprocess.run(["git", "-C", ROOT, "worktree", "add", "--detach", "-f", tree, commit],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    build = os.path.join(tree, "build")
    subprocess.run(["cmake", "-S", tree, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                    "-DITERSOLVE_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", "itersolve", "-j"], check=True,
                   stdout=subprocess.DEVNULL)
    return tree, os.path.join(build, "itersolve")


def run(peak_memory, binary, system, answers, output):
    """Runs once with standard output into `output`; answers (seconds, peak KiB, status)."""
    peak_file = output + ".peak"
    with open(output, "wb") as out:
        start = time.perf_counter()
        child = subprocess.run([peak_memory, peak_file, binary, system], input=answers.encode(),
                               stdout=out, stderr=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
    return elapsed, int(open(peak_file).read()), child.returncode


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--runs", type=int, default=21)
    args = parser.parse_args()
    current = os.path.join(os.path.abspath(args.build_dir), "itersolve")
    peak_memory = os.path.join(os.path.abspath(args.build_dir), "bench", "peak_memory")

    with tempfile.TemporaryDirectory() as work_dir:
        tree, baseline = build_baseline(work_dir)
        try:
            system = os.path.join(work_dir, "largest.txt")
            with open(system, "w") as out:
                subprocess.run([os.path.join(args.build_dir, "bench", "make_system"), "501",
                                "--slow"], stdout=out, check=True)
            print(f"Largest system: 501 equations, {os.path.getsize(system)} bytes; "
                  f"{os.cpu_count()} cores; {args.runs} runs each, alternating")
            print(f"{'case':32} {'before':>10} {'now':>10} {'ratio':>7} {'peak before':>12} "
                  f"{'peak now':>10}")
            for label, answers in CASES:
                times = {"before": [], "now": []}
                peaks = {"before": 0, "now": 0}
                outputs = {}
                for _ in range(args.runs):
                    for name, binary in (("before", baseline), ("now", current)):
                        output = os.path.join(work_dir, name + ".out")
                        seconds, peak_kib, status = run(peak_memory, binary, system, answers,
                                                        output)
                        times[name].append(seconds)
                        peaks[name] = max(peaks[name], peak_kib)
                        outputs[name] = (open(output, "rb").read(), status)
                if outputs["before"] != outputs["now"]:
                    sys.exit(f"{label}: the output differs from the baseline's")
                before = statistics.median(times["before"])
                now = statistics.median(times["now"])
                print(f"{label:32} {before * 1e3:8.1f}ms {now * 1e3:8.1f}ms {now / before:7.2f} "
                      f"{peaks['before'] / 1024:10.1f}MB {peaks['now'] / 1024:8.1f}MB")
        finally:
            subprocess.run(["git", "-C", ROOT, "worktree", "remove", "--force", tree],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
