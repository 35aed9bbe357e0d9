#!/usr/bin/env python3
"""Runs the program on runs and an analysis of a few seconds with standard error at a
pseudo-terminal and a pipe, and checks the progress line: written in place ("\\rsweep ...") only at a terminal or
where --progress forces it, never where --no-progress forbids it, each line taken off
("\\r", blanks, "\\r") before any other byte, and the program's own bytes those of a run
without it.

Usage: check_progress.py ITERSOLVE"""
import os
import pty
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

# Jacobi circles on x1 + x2 = 1, -x1 + x2 = 1 for ever: every change is 1. Fifty such pairs
# side by side take a few seconds for the sweeps the terminal's runs make.
CIRCLING = "1 1 1\n-1 1 1\n"


def convection(m):
    """A convection-diffusion operator on an m x m grid whose flow turns from row to row, a
    general Matrix Market matrix whose analysis (by Arnoldi, as no symmetry and no diagonal
    scaling to one helps) takes a few seconds for m = 170."""
    entries = []
    for i in range(m):
        for j in range(m):
            k = i * m + j + 1
            entries.append(f"{k} {k} 4")
            west, east = (-1.2, -0.8) if i % 2 == 0 else (-0.8, -1.2)
            for column, value, inside in ((k - 1, west, j > 0), (k + 1, east, j < m - 1),
                                          (k - m, -1, i > 0), (k + m, -1, i < m - 1)):
                if inside:
                    entries.append(f"{k} {column} {value}")
    return (f"%%MatrixMarket matrix coordinate real general\n{m * m} {m * m} {len(entries)}\n"
            + "\n".join(entries) + "\n")


def circling_pairs(pairs):
    rows = []
    for pair in range(pairs):
        for row in ("1 1", "-1 1"):
            values = ["0"] * (2 * pairs)
            values[2 * pair:2 * pair + 2] = row.split()
            rows.append(" ".join(values) + " 1\n")
    return "".join(rows)
NO_CONVERGENCE = "Failed to run the algorithm!\nNo convergence within {} sweeps\n"
# Each line written, then the blanks that take the last one off.
SHOWN = re.compile(r"(\rsweep [^\r\n]*)+\r +\r")
LINE = re.compile(r"\rsweep (\d+) of (\d+): change 1, \u00d71\.0000 a sweep, not shrinking *")


def at_terminal(arguments, out_path):
    """The run with standard error at a pseudo-terminal: its status and what reached it."""
    master, slave = pty.openpty()
    with open(out_path, "wb") as out:
        run = subprocess.Popen(arguments, stdin=subprocess.DEVNULL, stdout=out, stderr=slave)
    os.close(slave)
    shown = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # the terminal's other end closed
            break
        if not chunk:
            break
        shown += chunk
    os.close(master)
    # The terminal writes each line feed as CR LF.
    return run.wait(), shown.decode().replace("\r\n", "\n")


def piped(arguments, merged=False):
    run = subprocess.run(arguments, stdin=subprocess.DEVNULL, capture_output=not merged,
                         stdout=subprocess.PIPE if merged else None,
                         stderr=subprocess.STDOUT if merged else None)
    return run.returncode, run.stdout.decode(), (run.stderr or b"").decode()


def check_lines(err, sweeps, where):
    """Every line shown says the sweep, of the limit, and what the circling run does."""
    lines = re.findall(r"\rsweep [^\r\n]*", err)
    assert lines, (where, err[:200])
    counted = [int(LINE.fullmatch(line).group(1)) for line in lines]
    assert counted == sorted(counted) and counted[-1] <= sweeps, (where, counted)
    assert all(LINE.fullmatch(line).group(2) == str(sweeps) for line in lines), where


def main():
    itersolve = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        system = os.path.join(work, "circling.txt")
        with open(system, "w") as handle:
            handle.write(CIRCLING)
        grid = os.path.join(work, "grid.mtx")
        with open(grid, "w") as handle:
            handle.write(convection(170))
        pairs = os.path.join(work, "pairs.txt")
        with open(pairs, "w") as handle:
            handle.write(circling_pairs(50))
        # Long enough to pass the second after which the line is shown, on a slow machine too.
        quiet = [itersolve, "--method=jacobi", "--precision=0", "--quiet"]
        long_run = quiet + ["--max-sweeps=5000000", pairs]
        failure = NO_CONVERGENCE.format(5000000)
        shown_run = [itersolve, "--method=jacobi", "--precision=0", "--digits=1",
                     "--max-sweeps=3000000", system]
        with ThreadPoolExecutor(max_workers=8) as pool:
            terminal = pool.submit(at_terminal, long_run, os.path.join(work, "a.out"))
            forbidden = pool.submit(at_terminal, quiet + ["--no-progress", "--max-sweeps=5000000",
                                                          pairs], os.path.join(work, "b.out"))
            pipe = pool.submit(piped, long_run)
            forced = pool.submit(piped, quiet + ["--progress", "--max-sweeps=5000000", pairs])
            # Standard output and error into one pipe: every line is off before an iterate.
            merged = pool.submit(piped, shown_run[:1] + ["--progress"] + shown_run[1:], True)
            plain = pool.submit(piped, shown_run, True)
            analysis = [itersolve, "--analyze", "--quiet", grid]
            analysed = pool.submit(at_terminal, analysis, os.path.join(work, "c.out"))
            analysed_piped = pool.submit(piped, analysis)

        status, err = terminal.result()
        assert status == 100, status
        check_lines(err, 5000000, "terminal")
        assert SHOWN.sub("", err) == failure, err[-300:]
        assert open(os.path.join(work, "a.out")).read() == ""

        status, err = forbidden.result()
        assert (status, err) == (100, failure), err[:300]

        assert pipe.result() == (100, "", failure), pipe.result()[2][:300]

        status, out, err = forced.result()
        assert (status, out) == (100, ""), status
        check_lines(err, 5000000, "forced")
        assert SHOWN.sub("", err) == failure, err[-300:]

        status, out, _ = merged.result()
        assert status == 100, status
        check_lines(out, 3000000, "merged with the iterates")
        assert SHOWN.sub("", out) == plain.result()[1], "a line left among the iterates"
        status, err = analysed.result()
        lines = re.findall(r"\ranalysing [^\r\n]*", err)
        assert lines and all(re.fullmatch(r"\ranalysing [^:]+: \d+ s *", line) for line in lines)
        assert re.sub(r"(\ranalysing [^\r\n]*)+\r +\r", "", err) == analysed_piped.result()[2]
        assert (status, open(os.path.join(work, "c.out")).read()) == analysed_piped.result()[:2]
        print("the progress line: at a terminal and forced, never in a pipe or forbidden")


if __name__ == "__main__":
    main()
