#!/usr/bin/env python3
"""Times the whole program on the largest systems, as a person would run it, against the builds
named in bench/BASELINE and against the plain C program of plain_stdio.c, the fixed yardstick:
each baseline is built from its commit, all run in turn on the same input, and all must write
the same bytes. Prints medians, each build's ratio to this one, the phases (start,
loading, showing) taken as differences within each round, and peak memory.

Usage: run_end_to_end.py BUILD_DIR [--runs N]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
JACOBI_100 = "0\n-1\n"  # a negative precision: all 100 sweeps
GAUSS_SEIDEL_100 = "1\n-1\n"
GAUSS_SEIDEL_30 = "1\n0\n"  # on the slow systems the 30th sweep is the first to change nothing
YARDSTICK = "stdio C"


def baselines():
    """(commit, label) for every build named in bench/BASELINE."""
    builds = []
    for line in open(os.path.join(ROOT, "bench", "BASELINE")):
        if line.strip() and not line.startswith("#"):
            commit, label = line.split(maxsplit=1)
            builds.append((commit, label.strip()))
    return builds


def build_commit(commit, tree):
    subprocess.run(["git", "-C", ROOT, "worktree", "add", "--detach", "-f", tree, commit],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    build = os.path.join(tree, "build")
    subprocess.run(["cmake", "-S", tree, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                    "-DITERSOLVE_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", "itersolve", "-j"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build, "itersolve")


def make_files(tools, work_dir):
    """The largest system in both layouts, and one whose last row is short, so that loading
    reads the whole file and then fails."""
    files = {}
    for name, arguments in (("plain", ["501", "--slow"]), ("guess", ["500", "--guess", "--slow"])):
        files[name] = os.path.join(work_dir, name + ".txt")
        with open(files[name], "w") as out:
            subprocess.run([os.path.join(tools, "make_system")] + arguments, stdout=out,
                           check=True)
    lines = open(files["plain"]).read().splitlines(keepends=True)
    files["broken"] = os.path.join(work_dir, "broken.txt")
    with open(files["broken"], "w") as out:
        out.writelines(lines[:-1] + ["1 2\n"])
    files["missing"] = os.path.join(work_dir, "no such file")
    return files


def cases(files):
    """(label, system file, answers, output to a file rather than /dev/null)."""
    whole = []
    for method, answers in (("Jacobi, 100", JACOBI_100), ("Gauss-Seidel, 30", GAUSS_SEIDEL_30),
                            ("Gauss-Seidel, 100", GAUSS_SEIDEL_100)):
        for layout in ("plain", "guess"):
            for to_file in (False, True):
                label = f"{method} sweeps, {layout}, to {'a file' if to_file else '/dev/null'}"
                whole.append((label, files[layout], answers, to_file))
    phases = [("start", files["missing"], "", False),
              ("start and loading", files["broken"], "", False),
              ("start, loading and showing", files["plain"], "", False)]
    return whole, phases


def run(tools, binary, case, work_dir):
    """Runs once; answers (microseconds, peak KiB, output bytes, status)."""
    _, system, answers, to_file = case
    result = os.path.join(work_dir, "result")
    output = os.path.join(work_dir, "output") if to_file else os.devnull
    with open(output, "wb") as out:
        child = subprocess.run([os.path.join(tools, "measure_run"), result, binary, system],
                               input=answers.encode(), stdout=out, stderr=subprocess.PIPE)
    micros, peak = (int(field) for field in open(result).read().split())
    text = open(output, "rb").read() if to_file else b""
    return micros, peak, text + child.stderr, child.returncode


def measure(tools, builds, case, runs, work_dir):
    """Median microseconds and peak KiB for each build, all run in turn."""
    times = {name: [] for name, _ in builds}
    peaks = {name: 0 for name, _ in builds}
    outputs = {}
    for _ in range(runs):
        for name, binary in builds:
            micros, peak, text, status = run(tools, binary, case, work_dir)
            times[name].append(micros)
            peaks[name] = max(peaks[name], peak)
            outputs[name] = (text, status)
    if len(set(outputs.values())) != 1:
        sys.exit(f"{case[0]}: the builds' outputs differ")
    return {name: statistics.median(times[name]) for name, _ in builds}, peaks


def measure_phases(tools, builds, phases, runs, work_dir):
    """Start, loading and showing for each build. In each round every build runs the three
    cases back to back, and a phase is the difference of two of them within the round, so that
    the machine's drift between rounds cancels; the figures are medians over the rounds."""
    names = [name for name, _ in builds]
    rounds = {name: [] for name in names}
    for _ in range(runs):
        for name, binary in builds:
            rounds[name].append([run(tools, binary, case, work_dir)[0] for case in phases])
    labels = ["start (a file that is not there)", "loading (501 rows, the last one short)",
              "showing A, b and x (ends at the menu)"]
    result = []
    for phase, label in enumerate(labels):
        medians = {}
        for name in names:
            values = [times[phase] - (times[phase - 1] if phase else 0) for times in rounds[name]]
            medians[name] = statistics.median(values)
        result.append((label, medians))
    return result


def print_row(label, medians, builds, extra=""):
    now = medians["now"]
    cells = [f"{medians[name] / 1e3:8.2f}" for name, _ in builds]
    ratios = [f"{now / medians[name]:11.2f}" for name, _ in builds[1:]]
    print(f"{label:44} " + " ".join(cells) + "   " + " ".join(ratios) + extra)


def farm_ratio(a, b, runs=31):
    """farm-bench's median A/B of wall time, shell commands A and B run in turn, their output
    through farm-bench's pipe; None without farm-bench."""
    result = subprocess.run(["farm-bench", "-n", str(runs), "--vs", f"sh -c '{b}'", "--",
                             "sh", "-c", a], capture_output=True, text=True).stdout
    for line in result.splitlines():
        if line.startswith("A/B wall"):
            return float(line.split()[3])
    return None


def fourth_round_targets(itersolve, tools, files, work_dir):
    """The whole program against the yardstick and the machine's floor (plain_floor.cpp: the
    file's bytes read, the matrix streamed 100 times, the same output written), and each option
    against the same run without it, with farm-bench's alternated pairs."""
    if not shutil.which("farm-bench"):
        print("the fourth round's targets: skipped, farm-bench is missing on this machine")
        return
    answers = {}
    for name, text in (("j100", JACOBI_100), ("gs30", GAUSS_SEIDEL_30),
                       ("gs100", GAUSS_SEIDEL_100), ("sor100", "-1\n")):
        answers[name] = os.path.join(work_dir, name + ".answers")
        with open(answers[name], "w") as out:
            out.write(text)
    plain = files["plain"]
    output = os.path.join(work_dir, "jacobi_output")
    with open(output, "wb") as out:
        subprocess.run([itersolve, plain], input=JACOBI_100.encode(), stdout=out,
                       stderr=subprocess.DEVNULL)
    yardstick = os.path.join(tools, "plain_stdio")
    floor = os.path.join(tools, "plain_floor")
    run = lambda options, case: f"exec {itersolve} {options} {plain} < {answers[case]}"
    rows = [
        ("Jacobi 100 / yardstick", run("", "j100"), f"exec {yardstick} {plain} < {answers['j100']}", 0.10),
        ("Gauss-Seidel 30 / yardstick", run("", "gs30"), f"exec {yardstick} {plain} < {answers['gs30']}", 0.11),
        ("Gauss-Seidel 100 / yardstick", run("", "gs100"), f"exec {yardstick} {plain} < {answers['gs100']}", 0.16),
        ("SOR 1.2, 100 / yardstick's Gauss-Seidel 100", run("--method=sor --omega=1.2", "sor100"),
         f"exec {yardstick} {plain} < {answers['gs100']}", 0.16),
        ("Jacobi 100 / the floor", run("", "j100"), f"exec {floor} {plain} {output} 100", 1.5),
    ]
    picture = os.path.join(work_dir, "picture.svg")
    report = os.path.join(work_dir, "report.json")
    for case, label in (("j100", "Jacobi 100"), ("gs100", "Gauss-Seidel 100")):
        for option, name, target in ((f"--report={report}", "--report", 1.25),
                                     (f"--plot={picture}", "--plot", 1.15),
                                     (f"--plot={picture} --report={report}", "both", 1.35),
                                     ("--digits=17", "--digits=17", 1.2)):
            rows.append((f"{label}, {name} / without", run(option, case), run("", case), target))
    print("The fourth round's targets (farm-bench, 31 alternated pairs, median A/B of wall time):")
    for label, a, b, target in rows:
        ratio = farm_ratio(a, b)
        shown = "failed" if ratio is None else f"{ratio:.3f}"
        print(f"  {label:52} {shown:>7}   target {target}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--runs", type=int, default=21)
    args = parser.parse_args()
    tools = os.path.join(os.path.abspath(args.build_dir), "bench")
    builds = [("now", os.path.join(os.path.abspath(args.build_dir), "itersolve"))]

    with tempfile.TemporaryDirectory() as work_dir:
        trees = []
        try:
            for i, (commit, label) in enumerate(baselines()):
                trees.append(os.path.join(work_dir, f"baseline{i}"))
                builds.append((commit[:7], build_commit(commit, trees[-1])))
                print(f"{commit[:7]}: {label}")
            builds.append((YARDSTICK, os.path.join(tools, "plain_stdio")))
            files = make_files(tools, work_dir)
            whole, phases = cases(files)
            print(f"Largest systems: 501 equations ({os.path.getsize(files['plain'])} bytes) and "
                  f"500 with an initial guess; {os.cpu_count()} cores; {args.runs} runs each, "
                  "the builds in turn; medians in ms")
            names = [name for name, _ in builds]
            print(f"{'case':44} " + " ".join(f"{name:>8}" for name in names) + "   " +
                  " ".join(f"{'now/' + name:>11}" for name in names[1:]) + "   peak MB of each build")
            for case in whole:
                medians, peaks = measure(tools, builds, case, args.runs, work_dir)
                print_row(case[0], medians, builds,
                          "   " + " ".join(f"{peaks[name] / 1024:.1f}" for name in names))
            # The yardstick reads sound files only, so it has no phases of its own.
            programs = [build for build in builds if build[0] != YARDSTICK]
            phases_of = measure_phases(tools, programs, phases, args.runs * 2, work_dir)
            print(f"{'phase':44} " + " ".join(f"{name:>8}" for name, _ in programs))
            for label, medians in phases_of:
                print_row(label, medians, programs)
            fourth_round_targets(builds[0][1], tools, files, work_dir)
        finally:
            for tree in trees:
                subprocess.run(["git", "-C", ROOT, "worktree", "remove", "--force", tree],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
