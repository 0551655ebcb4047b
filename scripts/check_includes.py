#!/usr/bin/env python3
"""Checks the includes and the calls between the files of src/ against the layout and prints what
breaks it.

A module is a header and its source file together (src/console/keyboard.h and .cpp); a unit is
a folder of src/, each folder of src/platform/ a unit of its own, and main.cpp one more. A module
depends on every module whose header it includes, and on the module that defines each operation
it uses from a header that does not define it itself (a header without a source file of its own,
say): the include alone would hide that dependency. The rules:
- only src/platform/ includes the terminal libraries' headers;
- an arrow from one unit to another is one that ALLOWED lists;
- no module reaches itself through the modules it depends on.
Exits 1 when a rule is broken. With --edges, also prints every dependency and why it is one."""
import pathlib
import re
import sys

TERMINAL_LIBRARIES = ("unibilium", "vterm")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
NAME = re.compile(r"\b([A-Za-z_]\w*)\s*\(")
WORD = re.compile(r"\b[A-Za-z_]\w*\b")

# What each unit may include and call, by unit, or by one header of a unit where only that header
# is meant. The session (platform/terminal) sits on top of the drawing and the keys; the console
# reaches the terminal only through the session; files/ reaches the host; the common ending in
# errors/ uses the console's end-of-run action and the channels' close-all, nothing of platform/.
ALLOWED = {
    "main": {"flow", "console", "errors", "values", "platform/terminal", "platform/host"},
    "flow": {"console", "files", "values", "errors"},
    "console": {"values", "errors", "platform/terminal", "files/channel_errors.h"},
    "files": {"values", "errors", "platform/host"},
    "errors": {"console", "files"},
    "values": {"errors"},
    "platform/terminal": {
        "platform/drawing",
        "platform/keys",
        "platform/host",
        "console/keys.h",
        "console/screen_record.h",
    },
    "platform/drawing": {"console/screen_record.h", "values"},
    "platform/keys": {"console/keys.h", "values"},
    "platform/host": {"values"},
}


def module_of(name):
    return str(name.with_suffix(""))


def unit_of(name):
    parts = pathlib.PurePath(name).parts
    if len(parts) == 1:
        return "main"
    return "/".join(parts[:2]) if parts[0] == "platform" else parts[0]


def arrow_allowed(source, target_header):
    source_unit, target_unit = unit_of(source), unit_of(target_header)
    if source_unit == target_unit:
        return True
    allowed = ALLOWED.get(source_unit, set())
    return target_unit in allowed or str(target_header) in allowed


def code_of(text):
    """The text without comments, string and character literals and preprocessor lines."""
    text = re.sub(r"//[^\n]*|/\*.*?\*/", " ", text, flags=re.DOTALL)
    text = re.sub(r'"(\\.|[^"\\\n])*"|\'(\\.|[^\'\\\n])*\'', '""', text)
    return re.sub(r"^\s*#[^\n]*", "", text, flags=re.MULTILINE)


def top_level_statements(code):
    """Yields (text, ending, private) for each statement at namespace level: a declaration ending
    in ';', or the head of a braced body ending in '{'. `private`: inside an anonymous
    namespace."""
    stack = []  # per open brace: "transparent" (a namespace, extern "C") or "body"
    start = 0
    for at, char in enumerate(code):
        if char not in "{};":
            continue
        head = code[start:at].strip()
        top = all(kind != "body" for kind, _ in stack)
        private = any(anonymous for _, anonymous in stack)
        if char == "{":
            if re.match(r"^(inline\s+)?namespace\b", head) or re.match(r"^extern\b", head):
                stack.append(("transparent", re.match(r"^namespace\s*$", head) is not None))
            else:
                if top:
                    yield head, "{", private
                stack.append(("body", False))
        elif char == "}":
            if stack:
                stack.pop()
        elif top:
            yield head, ";", private
        start = at + 1


def operation_name(head):
    """The name of the function that a statement declares or defines, or None."""
    if re.match(r"^(using|typedef|struct|class|enum|union|template|static_assert)\b", head):
        return None
    match = NAME.search(head)
    if match is None or "=" in head[: match.start()]:
        return None
    return match.group(1)


def main():
    arguments = [argument for argument in sys.argv[1:] if argument != "--edges"]
    src = pathlib.Path(arguments[0] if arguments else "src")
    problems = []
    files = {}
    for path in sorted(src.rglob("*")):
        if path.suffix in (".h", ".cpp"):
            files[path.relative_to(src)] = path.read_text(encoding="utf-8")

    # Where each operation is defined (a function body outside an anonymous namespace), and what
    # each header declares.
    defined_in = {}
    declared = {}
    for name, text in files.items():
        for head, ending, private in top_level_statements(code_of(text)):
            operation = operation_name(head)
            if operation is None:
                continue
            if ending == "{" and not private:
                defined_in.setdefault(operation, set()).add(module_of(name))
            if ending == ";" and name.suffix == ".h":
                declared.setdefault(name, set()).add(operation)

    graph = {}
    words = {}
    for name, text in files.items():
        module = module_of(name)
        words.setdefault(module, set()).update(WORD.findall(code_of(text)))
    for name, text in files.items():
        module = module_of(name)
        node = graph.setdefault(module, {})
        # A fuzz target is a program of its own beside the code it feeds: it may build its input
        # with any module, and nothing depends on it.
        fuzz_target = name.stem.endswith("_fuzzer")
        for kind, target in INCLUDE.findall(text):
            if kind == "<":
                library = target.split("/")[0].split(".")[0]
                if library in TERMINAL_LIBRARIES and not str(name).startswith("platform/"):
                    problems.append(f"{name}: includes <{target}> outside platform/")
                continue
            header = pathlib.Path(target)
            if header not in files:
                continue  # a test or fuzz helper beside the sources
            if not fuzz_target and not arrow_allowed(name, header):
                problems.append(f"{name}: {unit_of(name)}/ includes {target}")
            if module_of(header) != module:
                node.setdefault(module_of(header), f"includes {target}")
            # The operations of the header that another module defines count against that one.
            for operation in sorted(declared.get(header, ())):
                if operation not in words[module]:
                    continue
                for definer in sorted(defined_in.get(operation, ())):
                    if definer in (module, module_of(header)):
                        continue
                    if not fuzz_target and not arrow_allowed(name, pathlib.Path(definer + ".cpp")):
                        problems.append(
                            f"{name}: {unit_of(name)}/ calls {operation} of {definer}.cpp"
                            f" (declared in {target})"
                        )
                    node.setdefault(definer, f"calls {operation}")

    # Every group of modules that reach each other (Tarjan's strongly connected components) is
    # reported once, with one circle through it.
    index, low, on_stack, stack, groups = {}, {}, set(), [], []

    def connect(module):
        index[module] = low[module] = len(index)
        stack.append(module)
        on_stack.add(module)
        for target in sorted(graph.get(module, {})):
            if target not in index:
                connect(target)
                low[module] = min(low[module], low[target])
            elif target in on_stack:
                low[module] = min(low[module], index[target])
        if low[module] == index[module]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == module:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for module in sorted(graph):
        if module not in index:
            connect(module)

    for group in sorted(groups):
        members = set(group)
        # A shortest way back from the group's first module to itself, by breadth-first search.
        first = group[0]
        came_from = {}
        frontier = [first]
        while frontier and first not in came_from:
            following = []
            for module in frontier:
                for target in sorted(graph[module]):
                    if target in members and target not in came_from:
                        came_from[target] = module
                        following.append(target)
            frontier = following
        circle = [first]
        while len(circle) == 1 or circle[-1] != first:
            circle.append(came_from[circle[-1]])
        circle.reverse()
        steps = [circle[0]]
        for before, after in zip(circle, circle[1:]):
            steps.append(f"({graph[before][after]}) {after}")
        problems.append(f"circle among {', '.join(group)}; one: " + " -> ".join(steps))

    if "--edges" in sys.argv:
        for module in sorted(graph):
            for target, why in sorted(graph[module].items()):
                print(f"{module} -> {target} ({why})")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
