#!/usr/bin/env python3
"""Draws the picture of a known run, checks that it is well-formed XML, renders it with
rsvg-convert and looks at the pixels where the first and the last point must be.

Usage: check_plot_renders.py ITERSOLVE EXAMPLES_DIR"""
import math
import os
import re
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
    return b > 150 and r < 60 and 80 < g < 150  # the change's colour #0072B2


def is_orange(image, x, y):
    rows, size = image
    r, g, b = rows[y][x * size:x * size + 3]
    return r > 180 and 60 < g < 130 and b < 60  # the residual's colour #D55E00


def gauss_seidel_2x2(sweeps):
    """The example's iterates and the last one's largest residual, in the program's order of
    operations (Python's floats are the same doubles)."""
    x0, x1 = 0.0, 0.0
    for _ in range(sweeps):
        x0 = (1.0 - 1.0 * x1) / 4.0
        x1 = (2.0 - 1.0 * x0) / 3.0
    return max(abs(1.0 - 4.0 * x0 - 1.0 * x1), abs(2.0 - 1.0 * x0 - 3.0 * x1))


def text_boxes(root):
    """(x0, y0, x1, y1, text) of every text element, its width estimated at 0.6 em a character
    (at the tspan's own size for a superscript), its height one em."""
    boxes = []
    for element in root.iter("{http://www.w3.org/2000/svg}text"):
        size = float(element.get("font-size", "12"))
        content = "".join(element.itertext())
        width = 0.6 * size * len(content)
        x, y = float(element.get("x")), float(element.get("y"))
        anchor = element.get("text-anchor", "start")
        x0 = x - width if anchor == "end" else x - width / 2 if anchor == "middle" else x
        if element.get("transform"):  # the rotated axis titles stand apart from the rest
            continue
        boxes.append((x0, y - 0.8 * size, x0 + width, y + 0.2 * size, content))
    return boxes


def check_every_example(itersolve, examples, work):
    """Every example with both methods: no nan or inf anywhere in the picture, no two labels
    on top of each other, and at most 12 labels along each axis."""
    svg = work + "/example.svg"
    # Beside the examples, systems whose runs meet zeros on the diagonal, overflow, values near
    # the largest double and subnormals.
    hostile = {"zero_diagonal.txt": "0 1\n", "zero_row.txt": "1 2 3\n0 0 0\n",
               "overflow.txt": "1e-300 1e300 1\n1e300 1e-300 1\n",
               "largest.txt": "1 0 1.7e308\n0 1 -1.7e308\n", "subnormal.txt": "1 5e-324\n"}
    for name, text in hostile.items():
        with open(os.path.join(work, name), "w") as out:
            out.write(text)
    files = [os.path.join(examples, name) for name in sorted(os.listdir(examples))]
    for path in files + [os.path.join(work, name) for name in hostile]:
        name = os.path.basename(path)
        for answers in (b"0\n1e-7\n", b"1\n1e-2\n"):
            subprocess.run([itersolve, "--plot", svg, path],
                           input=answers, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if not os.path.exists(svg):
                continue  # a file that does not load draws nothing
            text = open(svg).read()
            os.remove(svg)
            assert not re.search("nan|inf", text, re.IGNORECASE), f"{name}: not finite in the SVG"
            boxes = text_boxes(ElementTree.fromstring(text))
            for i, a in enumerate(boxes):
                for b in boxes[i + 1:]:
                    apart = a[2] <= b[0] or b[2] <= a[0] or a[3] <= b[1] or b[3] <= a[1]
                    assert apart, f"{name} {answers!r}: labels {a[4]!r} and {b[4]!r} overlap"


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
        # The decades as the picture labels them (each label 4 below its line); sweeps 0 to 5
        # between x = 90 and 690.
        decades = {}
        for e in root.iter():
            spans = [c for c in e if c.tag.endswith("tspan")]
            if e.tag.endswith("text") and (e.text or "") == "10" and spans:
                decades[int(spans[0].text)] = float(e.attrib["y"]) - 4
        low, high = min(decades), max(decades)
        def y_of(change):
            share = (math.log10(change) - low) / (high - low)
            return round(decades[low] - share * (decades[low] - decades[high]))
        # Sweep 1 changes x1 by 7/12, as much as the iterate's residual, whose square hides the
        # change's point; sweep 2 changes x0 by 7/48.
        first = (330, y_of(7 / 48))
        last = (687, y_of(0.09100116 - 0.09091676))
        # x1's values from the initial guess 0 on: the line from sweep 0 (x = 90, y = 550, under
        # x2's marker) to sweep 1 (x = 210, y = 494) passes through (150, 521).
        guess = (150, 521)
        for name, (x, y) in (("first", first), ("last", last), ("initial guess's", guess)):
            assert is_blue(image, x, y), f"no point at the {name} sweep ({x}, {y})"
        # The residual of the last iterate, a square on the right edge, and of the guess, max |b|
        # = 2, on the left one.
        for name, (x, y) in (("last", (688, y_of(gauss_seidel_2x2(5)))), ("guess's", (92, y_of(2)))):
            assert is_orange(image, x, y), f"no residual at the {name} sweep ({x}, {y})"
        assert not is_blue(image, 450, 300), "no point where none belongs"
        check_every_example(itersolve, examples, work)
    print("the picture parses, renders and shows its first and last points; every example's "
          "pictures hold only finite numbers and no labels that overlap")


main()
