#!/usr/bin/env python3
"""tools/check-layers.py on small trees made for each case: a forbidden include fails naming
its file and line, includes allowed directly or through other units pass, and a table that
goes round in a circle or names no unit fails before any file is read."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "check-layers.py")

TABLE = """\
# low <- middle <- high; 'middle/inner' is a unit of its own inside middle.
low:
middle: low
middle/inner: middle
high: middle/inner
tests: *
"""


def run(files, table=TABLE):
    """Writes `files` (path: text) and the table into a fresh tree; the script's exit status
    and output."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        table_path = os.path.join(root, "layers.txt")
        with open(table_path, "w", encoding="utf-8") as f:
            f.write(table)
        done = subprocess.run([sys.executable, SCRIPT, root, "--table", table_path], capture_output=True,
                              text=True, check=False)
        return done.returncode, done.stdout


class CheckLayersTest(unittest.TestCase):
    def test_includes(self):
        cases = [
            # (what, files, expected status, texts the output must hold)
            ("down one layer", {"middle/M.cpp": '#include "low/L.h"\n', "low/L.h": ""}, 0, []),
            ("down through another unit", {"high/H.cpp": '#include "low/L.h"\n', "low/L.h": ""}, 0, []),
            ("beside the including file", {"high/H.cpp": '#include "H.h"\n', "high/H.h": ""}, 0, []),
            ("headers of the system and of libraries",
             {"low/L.cpp": "#include <vector>\n#include \"gtest/gtest.h\"\n"}, 0, []),
            ("the tests may include everything", {"tests/t.cpp": '#include "high/H.h"\n', "high/H.h": ""}, 0, []),
            ("up one layer",
             {"low/L.cpp": '// a comment\n#include <cstdint>\n  #  include "middle/M.h"\n', "middle/M.h": ""}, 1,
             ["low/L.cpp:3:", "'low' may not include middle/M.h ('middle')"]),
            ("a folder back up to the unit it lies in",
             {"middle/M.cpp": '#include "middle/inner/I.h"\n', "middle/inner/I.h": '#include "middle/M.h"\n',
              "middle/M.h": ""}, 1,
             ["middle/M.cpp:1:", "'middle' may not include middle/inner/I.h ('middle/inner')"]),
            ("a subfolder belongs to its unit", {"low/deep/D.cpp": '#include "middle/M.h"\n', "middle/M.h": ""},
             1, ["low/deep/D.cpp:1: 'low' may not include middle/M.h"]),
            ("a folder of no unit", {"stray/S.cpp": ""}, 1, ["stray/S.cpp:1: its folder belongs to no unit"]),
        ]
        for what, files, status, texts in cases:
            with self.subTest(what):
                code, out = run(files)
                self.assertEqual(code, status, out)
                for text in texts:
                    self.assertIn(text, out)

    def test_tables(self):
        cases = [
            ("a circle", "a: b\nb: c\nc: a\n", "units build on each other in a circle: a -> b -> c -> a"),
            ("a unit on itself", "a: a\n", "a -> a"),
            ("an unknown unit", "a: nowhere\n", "layers.txt:1: unit 'a' builds on 'nowhere', which is no unit"),
            ("a unit named twice", "a:\nb: a\na: b\n", "layers.txt:3: unit 'a' is named twice"),
        ]
        for what, table, text in cases:
            with self.subTest(what):
                code, out = run({"a/A.cpp": ""}, table)
                self.assertEqual(code, 1, out)
                self.assertIn(text, out)

    def test_the_tree_itself_follows_its_map(self):
        top = os.path.join(os.path.dirname(SCRIPT), "..")
        done = subprocess.run([sys.executable, SCRIPT, top], capture_output=True, text=True, check=False)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)


if __name__ == "__main__":
    unittest.main()
