#!/usr/bin/env python3
"""The include-circle check on small trees written into a temporary folder."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "include_circles.py")


def run(files, *args):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.write(text)
        done = subprocess.run([sys.executable, SCRIPT, "--root", root, *args],
                              capture_output=True, text=True)
        return done.returncode, done.stdout


class IncludeCircles(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("headers that include each other",
             {"lib/a.h": '#include "b.h"\n', "lib/b.h": '#include "a.h"\n'},
             ["lib"], 1, "lib: lib/a -> lib/b -> lib/a\n"),
            ("sources that include each other's headers",
             {"lib/a.h": "", "lib/a.cpp": '#include "b.h"\n',
              "lib/b.h": "", "lib/b.cpp": '#include "a.h"\n'},
             ["lib"], 1, "lib: lib/a -> lib/b -> lib/a\n"),
            ("a folder path below the folder, and a source including its own header",
             {"lib/x/a.h": '#include "y/b.h"\n', "lib/x/a.cpp": '#include "x/a.h"\n',
              "lib/y/b.h": '#include "x/a.h"\n'},
             ["lib"], 1, "lib: lib/x/a -> lib/y/b -> lib/x/a\n"),
            ("a chain, system includes and a header outside the folder",
             {"lib/a.h": '#include "b.h"\n#include <c.h>\n', "lib/b.h": '#include "other/c.h"\n',
              "other/c.h": '#include "../lib/a.h"\n'},
             ["lib"], 0, ""),
            ("a left-out subfolder",
             {"lib/a.h": "", "lib/skip/a.h": '#include "b.h"\n', "lib/skip/b.h": '#include "a.h"\n'},
             ["--except", "lib/skip", "lib"], 0, ""),
            ("every top-level folder when none is named",
             {"one/a.h": '#include "b.h"\n', "one/b.h": '#include "a.h"\n', "two/c.h": ""},
             [], 1, "one: one/a -> one/b -> one/a\n"),
        ]
        for name, files, args, code, printed in cases:
            with self.subTest(name):
                self.assertEqual(run(files, *args), (code, printed))

    def test_names_the_other_members_of_a_longer_circle(self):
        code, printed = run({"lib/a.h": '#include "b.h"\n#include "c.h"\n', "lib/b.h": '#include "a.h"\n',
                             "lib/c.h": '#include "a.h"\n'}, "lib")
        self.assertEqual((code, printed), (1, "lib: lib/a -> lib/b -> lib/a (and 1 more units in the same circle)\n"))

    def test_refuses_a_missing_folder(self):
        self.assertEqual(run({"lib/a.h": ""}, "nowhere")[0], 2)


if __name__ == "__main__":
    unittest.main()
