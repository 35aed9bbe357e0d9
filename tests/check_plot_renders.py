#!/usr/bin/env python3
"""Draws the picture of a known run, checks that it is well-formed XML, renders it with
rsvg-convert and looks at the pixels where the first and the last point must be.

Usage: check_plot_renders.py ITERSOLVE EXAMPLES_DIR"""
import math
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zlib


def png_pixels(path):
    """The rows of an 8-bit RGB or RGBA PNG, as rsvg-convert writes it, and the bytes a pixel."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), "8-bit RGB or RGBA expected"
            size = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * size
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - size] if i >= size else 0
            up = previous[i]
            up_left = previous[i - size] if i >= size else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - up_left
                best = min((abs(p - left), 0, left), (abs(p - up), 1, up), (abs(p - up_left), 2, up_left))
                line[i] = (line[i] + best[2]) & 255
        rows.append(line)
        previous = line
    return rows, size


def is_blue(image, x, y):
    rows, size = image
    r, g, b = rows[y][x * size:x * size + 3]
    return b > 150 and r < 60 and 80 < g < 150  # the marker colour #0072B2


def main():
    itersolve, examples = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        svg, png = work + "/plot.svg", work + "/plot.png"
        # Gauss-Seidel on the 2x2 example: 5 sweeps, the first changing a value by 7/12, the
        # last by |0.09091676 - 0.09100116|.
        subprocess.run([itersolve, "--plot", svg, examples + "/plain_2x2.txt"], input=b"1\n0.001\n",
                       stdout=subprocess.DEVNULL, check=True)
        root = ElementTree.parse(svg).getroot()
        assert root.tag == "{http://www.w3.org/2000/svg}svg", root.tag
        assert not any(e.tag.endswith("script") for e in root.iter()), "no scripts"
        assert not any("href" in a for e in root.iter() for a in e.attrib), "no references"
        subprocess.run(["rsvg-convert", "-o", png, svg], check=True)
        image = png_pixels(png)
        assert (len(image[0][0]) // image[1], len(image[0])) == (800, 600)
        # Decades 10^-5 to 10^0 between y = 304 and y = 76; sweeps 0 to 5 between x = 90 and 690.
        def y_of(change):
            return round(304 - (math.log10(change) + 5) / 5 * 228)
        first = (210, y_of(7 / 12))
        last = (687, y_of(0.09100116 - 0.09091676))
        # x1's values from the initial guess 0 on: the line from sweep 0 (x = 90, y = 550, under
        # x2's marker) to sweep 1 (x = 210, y = 494) passes through (150, 521).
        guess = (150, 521)
        for name, (x, y) in (("first", first), ("last", last), ("initial guess's", guess)):
            assert is_blue(image, x, y), f"no point at the {name} sweep ({x}, {y})"
        assert not is_blue(image, 450, 300), "no point where none belongs"
    print("the picture parses, renders and shows its first and last points")


main()
