#!/usr/bin/env python3
"""--method=auto against every method of the family it chooses from: generated systems (dense
random of 10 to 100 equations, symmetric and not, and SPD grids as Matrix Market files), each at
a random precision; every method is run to the change test (SOR at the analysis's best factor; conjugate gradients, plain and preconditioned by Jacobi,
where the matrix suits them) and its cost counted as the choice counts it (sweeps times the multiplications of one); prints
each system's choice beside the cheapest run, then how often the choice cost at most 1.2 times
the cheapest.

Usage: auto_check.py ITERSOLVE SEED COUNT   (systems are written to /tmp/auto_check)"""
import json, os, random, re, subprocess, sys

BIN = sys.argv[1]
OUT = "/tmp/auto_check"
os.makedirs(OUT, exist_ok=True)
rng = random.Random(int(sys.argv[2]))
COUNT = int(sys.argv[3])
LIMIT = 100000


def dense(n, factor, symmetric):
    A = [[rng.uniform(-1, 1) if rng.random() < 0.3 else 0.0 for _ in range(n)] for _ in range(n)]
    if symmetric:
        for i in range(n):
            for j in range(i):
                A[i][j] = A[j][i]
    for i in range(n):
        A[i][i] = factor * sum(abs(A[i][j]) for j in range(n) if j != i) + 1e-3
    b = [rng.uniform(-1, 1) for _ in range(n)]
    text = "".join(" ".join("%.17g" % v for v in A[i] + [b[i]]) + "\n" for i in range(n))
    return text, ".txt", n * n


def grid(m, shift):
    n = m * m
    entries = {}
    for i in range(m):
        for j in range(m):
            k = i * m + j
            entries[(k, k)] = 4.0 + shift
            if j + 1 < m:
                entries[(k, k + 1)] = entries[(k + 1, k)] = -1.0
            if i + 1 < m:
                entries[(k, k + m)] = entries[(k + m, k)] = -1.0
    text = "%%%%MatrixMarket matrix coordinate real general\n%d %d %d\n" % (n, n, len(entries))
    text += "".join("%d %d %.17g\n" % (i + 1, j + 1, v) for (i, j), v in sorted(entries.items()))
    return text, ".mtx", len(entries)


def sweeps_of(args, path):
    result = subprocess.run([BIN, "--quiet", "--max-sweeps=%d" % LIMIT, "--keep-iterates=none",
                             "--report=%s/run.json" % OUT] + args + [path],
                            capture_output=True, text=True)
    if result.returncode != 0:
        return None
    with open("%s/run.json" % OUT) as report:
        return len(json.load(report)["iterations"]) - 1


def check(index):
    kind = rng.choice(["dense", "symmetric", "grid"])
    if kind == "grid":
        text, suffix, entries = grid(rng.randint(4, 9), rng.choice([0.0, 0.05, 0.5]))
    else:
        text, suffix, entries = dense(rng.randint(10, 100), rng.uniform(0.6, 1.5),
                                      kind == "symmetric")
    path = "%s/system%d%s" % (OUT, index, suffix)
    with open(path, "w") as f:
        f.write(text)
    precision = "%.0e" % 10 ** rng.uniform(-12, -4)
    auto = subprocess.run([BIN, "--method=auto", "--precision=" + precision, "--quiet",
                           "--max-sweeps=%d" % LIMIT, path], capture_output=True, text=True)
    chosen = re.search(r"Method chosen by the analysis: ([^,]+)", auto.stderr)
    analysis = subprocess.run([BIN, "--analyze", "--digits=17", "--quiet",
                               "--precision=" + precision, path], capture_output=True, text=True)
    best = re.search(r"Best \u03c9: ([0-9.e+-]+)", analysis.stdout)
    runs = {"Jacobi": ["--method=jacobi"], "Gauss\u2013Seidel": ["--method=gauss-seidel"]}
    if best:
        runs["SOR"] = ["--method=sor", "--omega=" + best.group(1)]
    runs["conjugate gradients"] = ["--method=cg"]
    runs["conjugate gradients preconditioned by Jacobi"] = ["--method=cg", "--precondition=jacobi"]
    n = int(text.split("\n")[1].split()[0]) if suffix == ".mtx" else text.count("\n")
    per_step = {"conjugate gradients": entries + 5 * n,
                "conjugate gradients preconditioned by Jacobi": 2 * entries + 5 * n}
    costs = {}
    for name, args in runs.items():
        sweeps = sweeps_of(args + ["--precision=" + precision], path)
        if sweeps is not None:
            costs[name] = sweeps * per_step.get(name, entries)
    if not costs:
        return None
    cheapest = min(costs, key=costs.get)
    name = chosen.group(1).split(" at ")[0] if chosen else None
    ratio = costs[name] / costs[cheapest] if name in costs else float("inf")
    print("%-16s %-7s %-10s chose %-44s cheapest %-44s ratio %.3f" %
          (os.path.basename(path), precision, kind, name, cheapest, ratio))
    return ratio


ratios = [r for r in (check(i) for i in range(COUNT)) if r is not None]
within = sum(1 for r in ratios if r <= 1.2)
print("%d of %d systems: the choice within 1.2 x of the cheapest run (%.0f %%)" %
      (within, len(ratios), 100.0 * within / max(1, len(ratios))))
