#!/usr/bin/env python3
"""Checks the include lines of src/ against the layout's rules and prints what breaks them.

A module is a header and its source file together (src/console/keyboard.h and .cpp). The rules:
only src/platform/ includes the terminal libraries' headers; flow/ includes nothing of platform/
and platform/ nothing of flow/; and no module reaches itself through the includes of others.
Exits 1 when a rule is broken."""
import pathlib
import re
import sys

TERMINAL_LIBRARIES = ("unibilium", "vterm")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)


def module_of(path):
    return str(path.with_suffix(""))


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    problems = []
    graph = {}
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        name = path.relative_to(src)
        folder = name.parts[0] if len(name.parts) > 1 else ""
        node = graph.setdefault(module_of(name), set())
        for kind, target in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if kind == "<":
                if folder != "platform" and target.split("/")[0].split(".")[0] in TERMINAL_LIBRARIES:
                    problems.append(f"{name}: includes <{target}> outside platform/")
                continue
            included = pathlib.Path(target)
            if not (src / included).exists():
                continue  # a test or fuzz helper beside the sources
            if folder == "flow" and included.parts[0] == "platform":
                problems.append(f"{name}: flow/ includes {target}")
            if folder == "platform" and included.parts[0] == "flow":
                problems.append(f"{name}: platform/ includes {target}")
            if module_of(included) != module_of(name):
                node.add(module_of(included))

    # Depth-first search; a module met again on the path being walked closes a circle.
    state = {}
    path = []

    def visit(module):
        state[module] = "open"
        path.append(module)
        for target in sorted(graph.get(module, ())):
            if state.get(target) == "open":
                circle = path[path.index(target):] + [target]
                problems.append("include circle: " + " -> ".join(circle))
            elif target not in state:
                visit(target)
        path.pop()
        state[module] = "done"

    for module in sorted(graph):
        if module not in state:
            visit(module)

    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
