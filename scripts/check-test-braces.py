#!/usr/bin/env python3
"""Finds GoogleTest assertions that are the whole body of an unbraced if.

EXPECT_* and ASSERT_* expand to an if/else of their own, so
`if (c) EXPECT_EQ(a, b);` with no else of its own makes GCC warn about an
ambiguous else (-Wdangling-else) while clang stays silent; with an else on
the next line GCC is content. The test command builds the
tests with clang only, so such a line would pass it and still break the
rule that a GCC build of everything gives no warning. This check runs with
the other source checks, before anything is built.

  scripts/check-test-braces.py     (exit 1, a line per finding)
"""
import pathlib
import re
import subprocess
import sys

# `if (...)` (or `else if (...)`) with balanced parentheses, then an
# assertion macro on the same line, not opened by a brace.
CONDITION = r"if\s*\((?:[^()]|\((?:[^()]|\((?:[^()]|\([^()]*\))*\))*\))*\)"
PATTERN = re.compile(r"^\s*(?:else\s+)?" + CONDITION + r"\s*(?:EXPECT|ASSERT)_[A-Z_]+\s*\(")
ELSE = re.compile(r"^\s*else\b")


def main() -> int:
    top = pathlib.Path(__file__).resolve().parent.parent
    files = subprocess.run(["git", "ls-files", "-z", "--", "tests/*.cpp", "tests/*.h"], cwd=top,
                           capture_output=True, check=True).stdout.decode().split("\0")
    findings = 0
    for name in filter(None, files):
        path = top / name
        if not path.exists():
            continue
        lines = path.read_text(errors="replace").splitlines()
        for number, line in enumerate(lines, 1):
            if PATTERN.match(line) and not (number < len(lines) and ELSE.match(lines[number])):
                print(f"{name}:{number}: an assertion as an unbraced if's body (GCC -Wdangling-else): brace it")
                findings += 1
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
