#!/usr/bin/env python3
"""The layers are the folders of src/: every module lives in the folder of its layer, the README
lists those folders bottom up with exactly the modules each holds, a file includes only files
of its own layer or of those below it, and no files include each other in a circle. Fails with
what differs.

Usage: check_layers.py SOURCE_DIR"""
import pathlib
import re
import sys


def layers_in_readme(readme):
    """[(folder, [module, ...]), ...] bottom up, from the numbered list under the line that
    starts the layers; each item names its folder as (`src/FOLDER/`)."""
    lines = readme.splitlines()
    start = next(i for i, line in enumerate(lines) if "The layers, bottom up" in line)
    layers = []
    for line in lines[start + 1:]:
        item = re.match(r"^\s+\d+\. [^(]*\(`src/([a-z_]+)/`\): (.*)$", line)
        if item:
            layers.append((item.group(1), re.findall(r"`([a-z0-9_]+)`", item.group(2))))
        elif layers and re.match(r"^\s{5,}\S", line):  # a continued item
            layers[-1][1].extend(re.findall(r"`([a-z0-9_]+)`", line))
        elif layers:
            break
    return layers


def modules_by_folder(src):
    """{folder: {module, ...}} for the .h, .cpp and .h.in files of src/'s folders."""
    folders = {}
    for folder in sorted(p for p in src.iterdir() if p.is_dir()):
        folders[folder.name] = {path.name.split(".")[0] for path in folder.iterdir()}
    return folders


def includes_by_module(src):
    """{(folder, module): {(folder, module) it includes, ...}}."""
    graph = {}
    for path in sorted(src.glob("*/*")):
        module = (path.parent.name, path.name.split(".")[0])
        included = re.findall(r'^#include "([a-z_]+)/([a-z_]+)\.h"', path.read_text(),
                              re.MULTILINE)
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


def name(module):
    return f"{module[0]}/{module[1]}"


def main():
    source_dir = pathlib.Path(sys.argv[1])
    src = source_dir / "src"
    layers = layers_in_readme((source_dir / "README.md").read_text())
    folders = modules_by_folder(src)
    graph = includes_by_module(src)
    problems = []
    level = {}
    for number, (folder, modules) in enumerate(layers):
        if folder in level:
            problems.append(f"the README lists src/{folder}/ twice")
        level[folder] = number
        if folder not in folders:
            problems.append(f"the README lists src/{folder}/, which does not exist")
            continue
        for module in sorted(set(modules) - folders[folder]):
            problems.append(f"the README names {module} in src/{folder}/, which does not hold it")
        for module in sorted(folders[folder] - set(modules)):
            problems.append(f"src/{folder}/{module} is not named in the README's list")
    for folder in sorted(set(folders) - set(level)):
        problems.append(f"src/{folder}/ is no layer of the README's list")
    for module, targets in sorted(graph.items()):
        for target in sorted(targets):
            if target not in graph:
                problems.append(f"{name(module)} includes {name(target)}, which src/ does not have")
            elif module[0] in level and target[0] in level and level[target[0]] > level[module[0]]:
                problems.append(f"{name(module)} includes {name(target)}, a layer above it")
    circle = circle_through(graph)
    if circle:
        problems.append("a circle of includes: " + " -> ".join(map(name, circle)))
    if not layers:
        problems.append("the README has no list of layers")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
