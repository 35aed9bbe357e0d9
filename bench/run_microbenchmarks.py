#!/usr/bin/env python3
"""Runs the benchmarks of the hot paths (bench/itersolve_bench), prints each median and the
ratios that matter: each Jacobi form against the row blocks (the form before the vector lanes,
and the one every processor can run), the Gauss-Seidel sweep against its chain bound, and the
program's reading and printing against fscanf and printf.

Usage: run_microbenchmarks.py BUILD_DIR [--repetitions N]
"""
import argparse
import json
import os
import subprocess

RATIOS = [
    ("Jacobi sweep, row blocks / AVX2 lanes", "BM_JacobiSweep/row blocks",
     "BM_JacobiSweep/AVX2 lanes"),
    ("Jacobi sweep, row blocks / AVX-512 lanes", "BM_JacobiSweep/row blocks",
     "BM_JacobiSweep/AVX-512 lanes"),
    ("Jacobi sweep, plain loop / fastest form", "BM_JacobiSweep/plain_loop", None),
    ("Gauss-Seidel sweep / its chain bound", "BM_GaussSeidelSweep/program",
     "BM_GaussSeidelChainBound"),
    ("reading lines, fscanf / program", "BM_ReadLines/fscanf", "BM_ReadLines/program"),
    ("showing the matrix, printf / program", "BM_ShowMatrix/printf", "BM_ShowMatrix/program"),
    ("printing an iterate, printf / program", "BM_PrintIterate/printf",
     "BM_PrintIterate/program"),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--repetitions", type=int, default=5)
    args = parser.parse_args()
    binary = os.path.join(args.build_dir, "bench", "itersolve_bench")
    report = subprocess.run([binary, f"--benchmark_repetitions={args.repetitions}",
                             "--benchmark_report_aggregates_only=true",
                             "--benchmark_format=json"], check=True, capture_output=True,
                            text=True)
    results = json.loads(report.stdout)
    medians = {}
    for entry in results["benchmarks"]:
        if entry.get("aggregate_name") == "median":
            medians[entry["run_name"]] = (entry["real_time"], entry["time_unit"])
    context = results["context"]
    print(f"{context.get('num_cpus')} cores at {context.get('mhz_per_cpu')} MHz; "
          f"medians of {args.repetitions} repetitions")
    for name, (time, unit) in medians.items():
        print(f"{name:36} {time:10.2f} {unit}")
    seconds = {name: time * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1}[unit]
               for name, (time, unit) in medians.items()}
    jacobi_forms = [name for name in seconds if name.startswith("BM_JacobiSweep/")
                    and name != "BM_JacobiSweep/plain_loop"]
    fastest = min(jacobi_forms, key=lambda name: seconds[name])
    for label, numerator, denominator in RATIOS:
        denominator = denominator or fastest
        if numerator in seconds and denominator in seconds:
            print(f"{label:44} {seconds[numerator] / seconds[denominator]:6.2f}")
        else:
            print(f"{label:44} (this processor cannot run that form)")


if __name__ == "__main__":
    main()
