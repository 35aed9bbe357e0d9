#!/usr/bin/env python3
"""Times the program on a system file that is one number of 64 MB and of 1 GB (digits on one
line, then a second value: a 1x1 system), read from the file and through a pipe, with peak
memory: the cost per byte must stay flat and the memory bounded, however long the number.

Usage: run_long_numbers.py BUILD_DIR [--runs N]
"""
import argparse
import os
import statistics
import subprocess
import tempfile


def write_number_file(path, digits):
    """'1', then `digits` sevens, then ' 2'."""
    block = b"7" * (1 << 20)
    with open(path, "wb") as out:
        out.write(b"1")
        left = digits
        while left:
            piece = min(left, len(block))
            out.write(block[:piece])
            left -= piece
        out.write(b" 2\n")


def measure(tools, command, work_dir, runs):
    """Median seconds and largest peak MiB of `command` (a shell command line)."""
    result = os.path.join(work_dir, "result")
    seconds, peak = [], 0
    for _ in range(runs):
        subprocess.run([os.path.join(tools, "measure_run"), result, "sh", "-c", command],
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True)
        micros, kib = (int(field) for field in open(result).read().split())
        seconds.append(micros / 1e6)
        peak = max(peak, kib)
    return statistics.median(seconds), peak / 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    binary = os.path.abspath(os.path.join(args.build_dir, "itersolve"))
    tools = os.path.abspath(os.path.join(args.build_dir, "bench"))
    with tempfile.TemporaryDirectory() as work_dir:
        print("One number of many digits as the system file; medians of", args.runs, "runs")
        print(f"{'case':34} {'seconds':>8} {'MB/s':>8} {'peak MB':>8}")
        per_byte = {}
        for label, digits in (("64 MB", 64 << 20), ("1 GB", 1 << 30)):
            path = os.path.join(work_dir, "number.txt")
            write_number_file(path, digits)
            for how, command in (("from the file", f"exec '{binary}' '{path}'"),
                                 ("through a pipe", f"cat '{path}' | '{binary}' /dev/stdin")):
                seconds, peak = measure(tools, command, work_dir, args.runs)
                per_byte[(label, how)] = seconds / digits
                print(f"{label + ', ' + how:34} {seconds:8.2f} {digits / seconds / 1e6:8.0f} "
                      f"{peak:8.1f}")
            os.remove(path)
        for how in ("from the file", "through a pipe"):
            ratio = per_byte[("1 GB", how)] / per_byte[("64 MB", how)]
            print(f"cost per byte, 1 GB / 64 MB, {how}: {ratio:.2f}")


main()
