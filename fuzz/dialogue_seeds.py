#!/usr/bin/env python3
"""Writes the dialogue target's seeds into fuzz/corpus/dialogue: each a run named for what it
reaches, its options put into the input's first 16 bytes as dialogue_fuzzer.cpp draws them.
Usage: fuzz/dialogue_seeds.py"""
import bz2
import gzip
import lzma
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus", "dialogue")

# As the target lists them: the registry's names, auto, the menu's numbers and one past them.
METHODS = ["jacobi", "gauss-seidel", "sor", "weighted-jacobi", "ssor", "cg", "chebyshev",
           "direct", "amg", "bicgstab", "auto", "0", "1", "2"]
PARAMETERS = {"--omega": ("sor", "ssor"), "--weight": ("weighted-jacobi",)}
PRECONDITIONERS = ["none", "jacobi", "weighted-jacobi", "ssor", "sor"]
ACCELERATED = ["jacobi", "ssor", "sor"]
FACTORS = ["1.25", "0.9", "1.5", "2", "x", "auto", "auto"]
PRECISIONS = ["1e-3", "1e-6", "1e-9", "1e-12", "0", "-1"]
TESTS = ["change", "residual", "error", "other"]
TOLERANCES = {"--rtol": ["1e-6", "1e-12", "0"], "--atol": ["1e-9", "0", "-1"],
              "--dtol": ["1e3", "1", "0.5"]}
KEPT_ITERATES = ["none", "every=3", "all"]
BUDGETS = ["4G", "64M", "1M", "64K", "1K", "0", "16EiB", "5x"]
SPECIALS = ["none", "help", "version", "unknown", "twice", "no-value", "bad-size", "dashes",
            "words"]


class Number:
    """The choices, in the order the target takes them, as one number."""

    def __init__(self):
        self.choices = []

    def take(self, count, value):
        assert 0 <= value < count
        self.choices.append((count, value))

    def value(self):
        number = 0
        for count, value in reversed(self.choices):
            number = number * count + value
        assert number < 1 << 64
        return number


def method_number(method=None, factors=None, precision=None, digits=None, until=None,
                  tolerances=None, sweeps=None):
    bits = Number()
    bits.take(4, 0 if method is None else 1)
    if method is not None:
        bits.take(len(METHODS), METHODS.index(method))
    precondition = (factors or {}).get("--precondition")
    takes_preconditioner = method in ("cg", "bicgstab")
    bits.take(4, 1 if (precondition is not None) == takes_preconditioner else 0)
    if precondition is not None:
        bits.take(len(PRECONDITIONERS), PRECONDITIONERS.index(precondition))
    over = (factors or {}).get("--over")
    if method == "chebyshev":
        bits.take(2, 0 if over is None else 1)
        if over is not None:
            bits.take(len(ACCELERATED), ACCELERATED.index(over))
    factors = {k: v for k, v in (factors or {}).items() if k not in ("--precondition", "--over")}
    for option, takers in PARAMETERS.items():
        taken = method in takers or precondition in takers or over in takers
        given = option in factors
        # The target gives a parameter where "taken" equals "the draw is not 0".
        bits.take(8, (1 if given else 0) if taken else (0 if given else 1))
        if given:
            bits.take(len(FACTORS), FACTORS.index(factors[option]))
    bits.take(4, 0 if precision is None else 1)
    if precision is not None:
        bits.take(len(PRECISIONS), PRECISIONS.index(precision))
    bits.take(2, 0 if digits is None else 1)
    if digits is not None:
        bits.take(17, digits - 1)
    bits.take(2, 0 if until is None else 1)
    if until is not None:
        bits.take(len(TESTS), TESTS.index(until))
    for option, values in TOLERANCES.items():
        given = option in (tolerances or {})
        bits.take(8, 0 if given else 1)
        if given:
            bits.take(len(values), values.index(tolerances[option]))
    bits.take(4, 1 if sweeps is None else 0)
    if sweeps is not None:
        bits.take(300, sweeps - 1)
    return bits.value()


def rest_number(quiet=False, analyze=False, report=None, plot=False, output=False, keep=None,
                rhs=False, guess=False, budget=None, dominant=False, channel=False,
                special="none", progress=None):
    bits = Number()
    bits.take(4, 0 if quiet else 1)
    bits.take(4, 0 if analyze else 1)
    bits.take(2, 0 if report is None else 1)
    if report is not None:
        bits.take(2, 1 if report == "csv" else 0)
    bits.take(2, 1 if plot else 0)
    bits.take(2, 1 if output else 0)
    if report is not None or plot:
        bits.take(4, 1 if keep is None else 0)
        if keep is not None:
            bits.take(len(KEPT_ITERATES), KEPT_ITERATES.index(keep))
    bits.take(2, 1 if rhs else 0)
    bits.take(2, 1 if guess else 0)
    bits.take(4, 1 if budget is None else 0)
    if budget is not None:
        bits.take(len(BUDGETS), BUDGETS.index(budget))
    bits.take(8, 1 if dominant else 0)
    bits.take(2, 1 if channel else 0)
    bits.take(32, SPECIALS.index(special) if special != "none" else 31)
    bits.take(8, {"shown": 0, "never": 1, None: 2}[progress])
    return bits.value()


def seed(system, stdin="", rhs="", guess="", **options):
    options.setdefault("rhs", bool(rhs))
    options.setdefault("guess", bool(guess))
    method_options = {k: options.pop(k) for k in list(options)
                      if k in ("method", "factors", "precision", "digits", "until", "tolerances",
                               "sweeps")}
    header = struct.pack("<QQ", method_number(**method_options), rest_number(**options))
    texts = [text if isinstance(text, bytes) else text.encode() for text in (system, rhs, guess)]
    # A backslash ends a text; two stand for one within it.
    return header + b"".join(text.replace(b"\\", b"\\\\") + b"\\\n" for text in texts) + \
        stdin.encode()


def market(n, entries, kind="general", field="real"):
    lines = [f"%%MatrixMarket matrix coordinate {field} {kind}", f"{n} {n} {len(entries)}"]
    lines += [f"{i} {j} {v}" for i, j, v in entries]
    return "\n".join(lines) + "\n"


def tridiagonal(n, below=-1, above=-1, diagonal=4, kind="general"):
    entries = []
    for k in range(1, n + 1):
        if k > 1:
            entries.append((k, k - 1, below))
        entries.append((k, k, diagonal))
        if k < n and kind == "general":
            entries.append((k, k + 1, above))
    return market(n, entries, kind)


def old_system(name):
    """A shipped seed's system text and standard input (the layout before the header)."""
    with open(os.path.join(CORPUS, name), "rb") as f:
        data = f.read()
    if data[:1].isdigit() or data[:1] in b"-\n":  # written before the options' header
        end = data.index(b"\\")
        return data[:end].decode(), data[end + 2:].decode()
    texts = data[16:].decode().split("\\\n", 3)
    return texts[0], texts[3]


def main():
    seeds = {}
    # The shipped runs, now with the options their names call for.
    interactive = ["digit_then_precision", "first_line_502_values", "first_line_503_values",
                   "gauss_seidel", "jacobi_default", "long_numbers", "method_quirks",
                   "nan_precision", "no_convergence", "retry_paths", "system_16_specials",
                   "system_17_guess_specials", "system_32_specials", "zero_diagonal"]
    dominant = ["system_8", "system_9_guess", "system_24", "system_33_guess", "system_64",
                "system_65_guess"]
    old = {name: old_system(name) for name in interactive + dominant +
           ["analysis_first_sweep_overflows", "cg_refused_not_symmetric"]}
    for name in interactive:
        system, stdin = old[name]
        seeds[name] = seed(system, stdin)
    for name in dominant:
        system, stdin = old[name]
        seeds[name] = seed(system, stdin, dominant=True)
    system, stdin = old["analysis_first_sweep_overflows"]
    seeds["analysis_first_sweep_overflows"] = seed(system, stdin, analyze=True)
    # Jacobi's lanes form the residuals beside their products, which the report then keeps.
    system, _ = old["system_24"]
    seeds["system_24_jacobi_report"] = seed(system, method="jacobi", precision="1e-9",
                                            report="json", dominant=True, quiet=True)
    # The system and answers of an early seed whose CSV report first showed the reason's row.
    system, stdin = ("645.99000322493737 0x1.4adfeeb6bfc1p+5 1\n53 3 2\n",
                     "ab1\nabc\n1e-abc\n1e6\n")
    seeds["csv_report_every_third_iterate"] = seed(system, "0\n1e-9\n", report="csv",
                                                   keep="every=3", dominant=True)
    seeds["picture_without_iterates"] = seed(system, "1\n1e-9\n", plot=True, keep="none",
                                             dominant=True)
    system, _ = old["cg_refused_not_symmetric"]
    seeds["cg_refused_not_symmetric"] = seed(system, method="cg", precision="1e-6")

    small = tridiagonal(4)
    ones = "".join("1\n" for _ in range(4))
    seeds.update({
        # Matrix Market systems: dense and shared by a team of threads from 256 equations,
        # sparse past 501, with the analysis's Lanczos and Arnoldi paths past 100 (and its
        # sparse tests past 501).
        "market_tridiagonal_260_threads": seed(
            tridiagonal(260), method="gauss-seidel", precision="1e-9", report="json",
            digits=3, channel=True),
        "market_symmetric_130_analyze_omega_auto": seed(
            tridiagonal(130, kind="symmetric"), method="sor", factors={"--omega": "auto"},
            precision="1e-6", analyze=True, quiet=True, report="json", progress="shown"),
        "market_general_120_analyze": seed(tridiagonal(120, below=-2), analyze=True,
                                           quiet=True, report="csv"),
        "market_tridiagonal_600_sparse": seed(
            tridiagonal(600, below=-2), method="jacobi", precision="1e-6", report="csv",
            plot=True, output=True, digits=2, quiet=True),
        "market_symmetric_600_sparse_cg": seed(
            tridiagonal(600, kind="symmetric"), method="cg", precision="1e-9", until="residual",
            quiet=True, progress="never"),
        # Sparse Gauss-Seidel and SOR form the residuals their tests read in their sweeps.
        "market_600_gauss_seidel_until_residual": seed(
            tridiagonal(600, below=-2), method="gauss-seidel", precision="1e-9",
            until="residual", quiet=True),
        "market_600_sor_residual_norm": seed(
            tridiagonal(600, kind="symmetric"), method="sor", factors={"--omega": "1.25"},
            tolerances={"--rtol": "1e-12", "--dtol": "1e3"}, quiet=True),
        "market_symmetric_300_cg_ssor_preconditioned": seed(
            tridiagonal(300, kind="symmetric"), method="cg",
            factors={"--precondition": "ssor", "--omega": "1.5"}, precision="1e-9",
            report="json", quiet=True),
        "chebyshev_over_jacobi": seed(
            "4 1 0 1\n1 4 1 2\n0 1 4 3\n", method="chebyshev", precision="1e-12",
            report="json", plot=True),
        "chebyshev_refused_not_symmetric": seed(
            "4 1 1\n2 3 2\n", method="chebyshev", precision="1e-6"),
        "market_symmetric_130_chebyshev_over_ssor_analyze": seed(
            tridiagonal(130, kind="symmetric"), method="chebyshev",
            factors={"--over": "ssor", "--omega": "auto"}, analyze=True, precision="1e-9",
            quiet=True),
        # The method whose forecast costs least, chosen by the analysis; one forecast by none.
        "auto_chooses_sor_report": seed(
            tridiagonal(12), method="auto", precision="1e-9", report="json", quiet=True),
        "market_symmetric_130_auto_analyze": seed(
            tridiagonal(130, kind="symmetric"), method="auto", analyze=True, precision="1e-6",
            quiet=True),
        "auto_nothing_converges": seed("1 2 1\n2 1 1\n", method="auto", precision="1e-6"),
        "direct_plain_with_picture": seed(
            "4 1 0 1\n1 4 1 2\n0 1 4 3\n", method="direct", report="json", plot=True),
        "cg_preconditioned_by_jacobi": seed(
            "4 1 0 1\n1 4 1 2\n0 1 4 3\n", method="cg", factors={"--precondition": "jacobi"},
            precision="1e-12", report="csv", plot=True),
        # Upwind convection past 501: the tridiagonal's exact radii, similar to a symmetric one.
        "market_upwind_600_analyze_omega_auto": seed(
            tridiagonal(600, below=-1.95, above=-0.05, diagonal=2), method="sor",
            factors={"--omega": "auto"}, precision="1e-6", analyze=True, quiet=True),
        # BiCGStab on a system that is not symmetric, sparse and preconditioned, and its
        # breakdown on a rotation (r0 . A r0 = 0).
        "market_600_bicgstab_ssor_preconditioned": seed(
            tridiagonal(600, below=-2), method="bicgstab",
            factors={"--precondition": "ssor", "--omega": "1.25"}, precision="1e-9",
            report="json", quiet=True),
        "bicgstab_by_jacobi_residual_norm": seed(
            "4 1 0 1\n2 5 1 2\n0 3 6 3\n", method="bicgstab",
            factors={"--precondition": "jacobi"}, tolerances={"--rtol": "1e-12"}, report="csv",
            plot=True),
        "bicgstab_breaks_down": seed("0 1 1\n-1 0 0\n", method="bicgstab", precision="1e-6"),
        # A picture of a run that broke down before its first sweep: no change to judge a rate by.
        "bicgstab_breaks_down_pictured": seed("0 1 1\n-1 0 0\n", method="bicgstab",
                                              precision="1e-6", plot=True, report="json"),
        "market_diagonal_2000_analyze": seed(
            market(2000, [(k, k, 2 + k % 3) for k in range(1, 2001)]), analyze=True,
            method="ssor", factors={"--omega": "1.25"}, precision="1e-9", quiet=True),
        "market_rhs_and_guess": seed(
            small, rhs="%%MatrixMarket matrix array real general\n4 1\n1\n2\n3\n4\n",
            guess=ones, method="1", precision="1e-12"),
        "market_rhs_too_short": seed(small, rhs="1\n2\n", method="jacobi", precision="1e-3"),
        "market_over_budget": seed(tridiagonal(100), method="jacobi", precision="1e-3",
                                   budget="1K"),
        "history_over_budget": seed(small, method="jacobi", precision="0", sweeps=300,
                                    report="json", budget="64K"),
        "plain_with_rhs_refused": seed("4 1 1\n1 3 2\n", "\n", rhs="1\n2\n"),
        "omega_auto_plain": seed("4 1 1 1\n1 4 1 2\n1 1 4 3\n", method="sor",
                                 factors={"--omega": "auto"}, precision="1e-9", plot=True),
        "residual_norm_diverging": seed(
            "1 2 1\n3 1 1\n", method="jacobi", tolerances={"--rtol": "1e-12", "--dtol": "1"},
            report="csv", sweeps=20),
        "market_residual_norm_met": seed(
            tridiagonal(30), method="gauss-seidel", tolerances={"--rtol": "1e-6", "--atol": "0"},
            report="json", plot=True),
        # Compressed files, told by their first bytes.
        "market_gzip_with_xz_rhs": seed(
            gzip.compress(small.encode(), mtime=0), rhs=lzma.compress(ones.encode()),
            method="jacobi", precision="1e-6"),
        "plain_bzip2": seed(bz2.compress(b"4 1 1\n1 3 2\n"), "0\n1e-6\n"),
        "gzip_cut_short": seed(gzip.compress(small.encode(), mtime=0)[:40], method="jacobi",
                               precision="1e-6"),
        "help": seed(small, special="help"),
        "version": seed(small, special="version"),
        "unknown_option": seed(small, special="unknown"),
        "option_twice": seed(small, special="twice"),
        "option_without_value": seed(small, special="no-value"),
        "memory_size_refused": seed(small, special="bad-size"),
        "file_after_dashes": seed(small, "0\n1e-6\n", special="dashes", channel=True),
        "words_as_options": seed(small, "--method=ssor --omega=1.9 --precision=1e-6 --quiet\n",
                                 special="words"),
    })
    for name, data in seeds.items():
        with open(os.path.join(CORPUS, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
