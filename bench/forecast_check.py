#!/usr/bin/env python3
"""The analysis's forecasts past 100 equations against the runs: generated systems of seven kinds
(0 dense random, 1 banded, 2 symmetric banded, 3 SPD grids as Matrix Market files with and
without long-range couplings, 4 upwind convection-diffusion tridiagonals of 200-2,000 equations,
5 the same of 502-20,000 equations up to gamma = 0.999, far from normal, 6 their 2-D form on
grids of 23 x 23 to 100 x 100 up to gamma = 0.95 in each direction), each analysed at a
random precision and each method then run to 10^5 sweeps with a report; prints every forecast
beside the run's sweeps, then per method how many converging runs had a forecast within
max(2, 10 %), how many forecasts were made and how many of those were outside that band, how
many were off by more than 2x and how many were called divergent. Where the analysis
forecasts conjugate gradients (a symmetric matrix with a positive diagonal), cg runs too, plain
and preconditioned by Jacobi, to --rtol at the precision, and its forecast lands within
max(2, 20 %) of the steps, or not.

Usage: forecast_check.py ITERSOLVE SEED COUNT [KINDS]   (KINDS: the kinds' digits, in turn;
01234 when not given; systems are written to /tmp/forecast_check)"""
import json, os, random, re, subprocess, sys
BIN = sys.argv[1]
OUT = "/tmp/forecast_check"
os.makedirs(OUT, exist_ok=True)
rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 1)

def plain(rows):
    return "".join(" ".join("%.17g" % v for v in r) + "\n" for r in rows)

def market(n, ent):
    s = "%%%%MatrixMarket matrix coordinate real general\n%d %d %d\n" % (n, n, len(ent))
    return s + "".join("%d %d %.17g\n" % (i + 1, j + 1, v) for (i, j), v in sorted(ent.items()))

def gen_dense(n, f, band=None, sym=False):
    A = [[0.0] * n for _ in range(n)]
    for i in range(n):
        js = range(max(0, i - band), min(n, i + band + 1)) if band else range(n)
        for j in js:
            if j != i and (band or rng.random() < 0.2):
                A[i][j] = rng.uniform(-1, 1)
    if sym:
        for i in range(n):
            for j in range(i):
                A[i][j] = A[j][i]
    for i in range(n):
        A[i][i] = f * sum(abs(A[i][j]) for j in range(n) if j != i) + 1e-3
    b = [rng.uniform(-1, 1) for _ in range(n)]
    return plain([A[i] + [b[i]] for i in range(n)]), ".txt"

def gen_grid(m, f, extra):
    n = m * m
    ent = {}
    for k in range(n):
        ent[(k, k)] = 0.0
    for i in range(m):
        for j in range(m):
            k = i * m + j
            for di, dj in ((0, 1), (1, 0)):
                if i + di < m and j + dj < m:
                    l = (i + di) * m + j + dj
                    w = rng.uniform(0.5, 1.5)
                    ent[(k, l)] = -w; ent[(l, k)] = -w
                    ent[(k, k)] += w; ent[(l, l)] += w
            if extra and rng.random() < 0.1:
                l = rng.randrange(n)
                if l != k and (k, l) not in ent:
                    w = 0.3
                    ent[(k, l)] = -w; ent[(l, k)] = -w; ent[(k, k)] += w; ent[(l, l)] += w
    for k in range(n):
        ent[(k, k)] = ent[(k, k)] * f + 0.05
    return market(n, ent), ".mtx"

def gen_convection(n, g):
    ent = {}
    for k in range(n):
        ent[(k, k)] = 2.0
        if k: ent[(k, k - 1)] = -(1 + g)
        if k + 1 < n: ent[(k, k + 1)] = -(1 - g)
    return market(n, ent), ".mtx"

def gen_upwind_grid(m, gx, gy):
    n = m * m
    ent = {}
    for k in range(n):
        ent[(k, k)] = 4.0
        if k % m: ent[(k, k - 1)] = -(1 + gx)
        if (k + 1) % m: ent[(k, k + 1)] = -(1 - gx)
        if k >= m: ent[(k, k - m)] = -(1 + gy)
        if k + m < n: ent[(k, k + m)] = -(1 - gy)
    return market(n, ent), ".mtx"

def run(args):
    return subprocess.run([BIN] + args, capture_output=True, text=True, timeout=600)

def sweeps_of(path, method_args, precision, test="--precision"):
    rep = OUT + "/r.json"
    if os.path.exists(rep): os.unlink(rep)
    r = run(method_args + ["%s=%g" % (test, precision), "--max-sweeps=100000", "--quiet",
                           "--keep-iterates=none", "--report=" + rep, path])
    if not os.path.exists(rep): return None, r.returncode
    d = json.load(open(rep))
    return (d["sweeps"] if r.returncode == 0 else None), r.returncode

KINDS = [int(k) for k in (sys.argv[4] if len(sys.argv) > 4 else "01234")]
cases = []
for c in range(int(sys.argv[3]) if len(sys.argv) > 3 else 30):
    kind = KINDS[c % len(KINDS)]
    if kind == 0: text, suf = gen_dense(rng.randrange(101, 402), rng.uniform(0.7, 1.3))
    elif kind == 1: text, suf = gen_dense(rng.randrange(101, 502), rng.uniform(0.6, 1.2), band=rng.randrange(1, 5))
    elif kind == 2: text, suf = gen_dense(rng.randrange(101, 302), rng.uniform(0.6, 1.1), band=rng.randrange(1, 4), sym=True)
    elif kind == 3: text, suf = gen_grid(rng.randrange(25, 80), rng.uniform(1.0, 1.3), rng.random() < 0.5)
    elif kind == 4: text, suf = gen_convection(rng.randrange(200, 2000), rng.uniform(0.0, 0.95))
    elif kind == 5: text, suf = gen_convection(rng.randrange(502, 20001), rng.uniform(0.0, 0.999))
    else: text, suf = gen_upwind_grid(rng.randrange(23, 101), rng.uniform(0.0, 0.95), rng.uniform(0.0, 0.95))
    path = "%s/c%d%s" % (OUT, c, suf)
    open(path, "w").write(text)
    precision = 10 ** -rng.randrange(4, 11)
    a = run(["--analyze", "--quiet", "--precision=%g" % precision, "--max-sweeps=100000", path])
    lines = a.stdout.splitlines()
    best = None
    for line in lines:
        m = re.match(r"Best ω: ([0-9.e+-]+)", line)
        if m: best = m.group(1)
    for line in lines:
        m = re.match(r"(Jacobi|Gauss–Seidel|SOR at the best ω): (.*)", line)
        if not m: continue
        name, rest = m.groups()
        fm = re.search(r"(more than )?(\d+) sweeps? forecast", rest)
        diverges = "diverges" in rest
        margs = {"Jacobi": ["--method=jacobi"], "Gauss–Seidel": ["--method=gauss-seidel"]}.get(name, ["--method=sor", "--omega=" + (best or "1")])
        actual, status = sweeps_of(path, margs, precision)
        forecast = int(fm.group(2)) if fm and not fm.group(1) else None
        cases.append(dict(case=c, kind=kind, n=len(text), method=name, forecast=forecast, more=bool(fm and fm.group(1)), actual=actual, diverges=diverges))
        print(c, kind, name, "forecast", forecast, "more" if fm and fm.group(1) else "", "actual", actual, "DIVERGES" if diverges else "", flush=True)
    for line in lines:
        m = re.match(r"Conjugate gradients(, preconditioned by Jacobi)?: condition number ([0-9.e+-]+)(, (\d+) steps? forecast)?", line)
        if not m: continue
        name = "cg" + (" by Jacobi" if m.group(1) else "")
        margs = ["--method=cg"] + (["--precondition=jacobi"] if m.group(1) else [])
        actual, status = sweeps_of(path, margs, precision, "--rtol")
        forecast = int(m.group(4)) if m.group(4) else None
        cases.append(dict(case=c, kind=kind, n=len(text), method=name, forecast=forecast, more=False, actual=actual, diverges=False, condition=float(m.group(2))))
        print(c, kind, name, "condition", m.group(2), "forecast", forecast, "actual", actual, flush=True)
for name in ("Jacobi", "Gauss–Seidel", "SOR at the best ω"):
    conv = [x for x in cases if x["method"] == name and x["actual"] is not None]
    band = [x for x in conv if x["forecast"] is not None and abs(x["forecast"] - x["actual"]) <= max(2, 0.1 * x["actual"])]
    off2 = [x for x in conv if x["forecast"] is not None and not (0.5 <= x["forecast"] / max(1, x["actual"]) <= 2)]
    wrongdiv = [x for x in conv if x["diverges"]]
    given = [x for x in cases if x["method"] == name and x["forecast"] is not None]
    missed = [x for x in given if x["actual"] is None or abs(x["forecast"] - x["actual"]) > max(2, 0.1 * x["actual"])]
    print(name, "converging", len(conv), "in band", len(band), "forecasts made", len(given), "of them outside the band", len(missed), "off by >2x", len(off2), "called divergent", len(wrongdiv))
for name in ("cg", "cg by Jacobi"):
    conv = [x for x in cases if x["method"] == name and x["actual"] is not None]
    band = [x for x in conv if x["forecast"] is not None and abs(x["forecast"] - x["actual"]) <= max(2, 0.2 * x["actual"])]
    over = [x for x in conv if x["forecast"] is not None and x["forecast"] > x["actual"]]
    ratios = sorted(x["forecast"] / x["actual"] for x in conv if x["forecast"] is not None and x["actual"])
    print(name, "runs", len(conv), "within max(2, 20 %)", len(band), "forecast above the run", len(over),
          "forecast/run from %.2f to %.2f, median %.2f" % (ratios[0], ratios[-1], ratios[len(ratios) // 2]) if ratios else "")
