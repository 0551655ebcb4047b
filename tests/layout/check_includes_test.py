#!/usr/bin/env python3
"""scripts/check_includes.py on small trees of its own: what it finds and what it lets pass."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else "scripts/check_includes.py")


def check(files):
    """Runs the checker on a tree of `files` (path: text); gives its exit status and lines."""
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = pathlib.Path(root, name)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        run = subprocess.run(
            [sys.executable, CHECKER, root], capture_output=True, text=True, check=False
        )
    return run.returncode, run.stdout.splitlines()


# Two drawing files that call each other through a header without a source file of its own:
# neither includes the other.
SHARED_HEADER = {
    "platform/drawing/state.h": "#pragma once\nstruct State { int pen; };\n"
    "void Emit(State& state);\nint PenOf(int attribute);\n",
    "platform/drawing/output.cpp": '#include "platform/drawing/state.h"\n'
    "void Emit(State& state) { state.pen = PenOf(1); }\n",
    "platform/drawing/pens.cpp": '#include "platform/drawing/state.h"\n'
    "namespace {\nState scratch;\n}  // namespace\n"
    "int PenOf(int attribute) { Emit(scratch); return attribute; }\n",
}


class CheckIncludes(unittest.TestCase):
    def test_tree_that_keeps_the_rules_passes(self):
        status, lines = check(
            {
                "values/text.h": "#pragma once\nint Length();\n",
                "values/text.cpp": '#include "values/text.h"\nint Length() { return 0; }\n',
                "files/log.cpp": '#include "values/text.h"\nint Log() { return Length(); }\n',
                "platform/terminal/session.cpp": '#include "platform/drawing/state.h"\n'
                "void Present(State& state) { Emit(state); }\n",
                **SHARED_HEADER,
            }
            | {"platform/drawing/pens.cpp": "int PenOf(int attribute) { return attribute; }\n"}
        )
        self.assertEqual(lines, [])
        self.assertEqual(status, 0)

    def test_arrows_against_the_layers_are_each_reported(self):
        status, lines = check(
            {
                "files/log.h": "#pragma once\nint Log();\n",
                "values/text.cpp": '#include "files/log.h"\n',
                "errors/run_end.cpp": '#include "platform/terminal/session.h"\n',
                "platform/terminal/session.h": "#pragma once\n",
                "platform/drawing/rows.cpp": '#include "platform/terminal/session.h"\n',
                "console/screen.cpp": "#include <unibilium.h>\n",
            }
        )
        self.assertEqual(
            sorted(lines),
            [
                "console/screen.cpp: includes <unibilium.h> outside platform/",
                "errors/run_end.cpp: errors/ includes platform/terminal/session.h",
                "platform/drawing/rows.cpp: platform/drawing/ includes platform/terminal/session.h",
                "values/text.cpp: values/ includes files/log.h",
            ],
        )
        self.assertEqual(status, 1)

    def test_calls_through_a_header_without_source_close_a_circle(self):
        status, lines = check(SHARED_HEADER)
        self.assertEqual(
            lines,
            [
                "circle among platform/drawing/output, platform/drawing/pens; one: "
                "platform/drawing/output -> (calls PenOf) platform/drawing/pens -> "
                "(calls Emit) platform/drawing/output"
            ],
        )
        self.assertEqual(status, 1)

    def test_call_upward_through_such_a_header_is_an_arrow_against_the_layers(self):
        status, lines = check(
            {
                "platform/terminal/state.h": "#pragma once\nvoid GiveBack();\n",
                "platform/terminal/start.cpp": "void GiveBack() {}\n",
                "platform/drawing/draw.cpp": '#include "platform/terminal/state.h"\n'
                "void Draw() { GiveBack(); }\n",
            }
        )
        self.assertIn(
            "platform/drawing/draw.cpp: platform/drawing/ calls GiveBack of "
            "platform/terminal/start.cpp (declared in platform/terminal/state.h)",
            lines,
        )
        self.assertEqual(status, 1)


if __name__ == "__main__":
    unittest.main()
