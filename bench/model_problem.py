#!/usr/bin/env python3
"""Writes the 2-D model problem, the five-point Laplacian on an m x m grid (4 on the diagonal,
-1 for each neighbour, rows numbered along the grid's rows), as a Matrix Market coordinate file
with the lower half given, column by column, as a collection ships a symmetric matrix.

Usage: model_problem.py M OUTPUT.mtx"""
import sys


def main():
    m, path = int(sys.argv[1]), sys.argv[2]
    n = m * m
    with open(path, "w") as out:
        out.write("%%MatrixMarket matrix coordinate real symmetric\n")
        out.write(f"% the 2-D model problem on a {m} x {m} grid\n")
        out.write(f"{n} {n} {n + 2 * m * (m - 1)}\n")
        for j in range(n):  # column j: its diagonal, then the neighbours below it
            out.write(f"{j + 1} {j + 1} 4\n")
            if (j + 1) % m != 0:
                out.write(f"{j + 2} {j + 1} -1\n")
            if j + m < n:
                out.write(f"{j + m + 1} {j + 1} -1\n")


if __name__ == "__main__":
    main()
