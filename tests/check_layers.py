#!/usr/bin/env python3
"""The README's list of layers is the one the sources keep: every file of src/ stands in exactly
one layer, a file includes only files of its own layer or of those below it, and no files
include each other in a circle. Fails with what differs.

Usage: check_layers.py SOURCE_DIR"""
import pathlib
import re
import sys


def layers_in_readme(readme):
    """[(layer name, [module, ...]), ...] bottom up, from the numbered list under the line that
    starts the layers."""
    lines = readme.splitlines()
    start = next(i for i, line in enumerate(lines) if "The layers, bottom up" in line)
    layers = []
    for line in lines[start + 1:]:
        item = re.match(r"^\s+\d+\. ([^:]+): (.*)$", line)
        if item:
            layers.append((item.group(1), re.findall(r"`([a-z_]+)`", item.group(2))))
        elif layers and re.match(r"^\s{5,}\S", line):  # a continued item
            layers[-1][1].extend(re.findall(r"`([a-z_]+)`", line))
        elif layers:
            break
    return layers


def includes_by_module(src):
    """{module: {module it includes, ...}} for the .h, .cpp and .h.in files of src/."""
    graph = {}
    for path in sorted(src.iterdir()):
        module = path.name.split(".")[0]
        included = re.findall(r'^#include "([a-z_]+)\.h"', path.read_text(), re.MULTILINE)
        graph.setdefault(module, set()).update(m for m in included if m != module)
    return graph


def circle_through(graph):
    """A list of modules that include each other in a circle, or None."""
    state = {}

    def visit(module, path):
        state[module] = "open"
        for target in sorted(graph.get(module, ())):
            if state.get(target) == "open":
                return path + [module, target]
            if target not in state:
                found = visit(target, path + [module])
                if found:
                    return found
        state[module] = "done"
        return None

    for module in sorted(graph):
        if module not in state:
            found = visit(module, [])
            if found:
                return found
    return None


def main():
    source_dir = pathlib.Path(sys.argv[1])
    layers = layers_in_readme((source_dir / "README.md").read_text())
    graph = includes_by_module(source_dir / "src")
    problems = []
    level = {}
    for number, (name, modules) in enumerate(layers):
        for module in modules:
            if module in level:
                problems.append(f"{module} stands in two layers")
            level[module] = number
    for module in sorted(graph):
        if module not in level:
            problems.append(f"src/{module} stands in no layer of the README")
    for module in sorted(level):
        if module not in graph:
            problems.append(f"the README names {module}, which src/ does not have")
    for module, targets in sorted(graph.items()):
        for target in sorted(targets):
            if module in level and target in level and level[target] > level[module]:
                problems.append(f"{module} ({layers[level[module]][0]}) includes {target}, "
                                f"a layer above it ({layers[level[target]][0]})")
    circle = circle_through(graph)
    if circle:
        problems.append("a circle of includes: " + " -> ".join(circle))
    if not layers:
        problems.append("the README has no list of layers")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
