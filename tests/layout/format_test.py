#!/usr/bin/env python3
"""Fails when a C++ source of the project is not as clang-format lays it out by .clang-format
(clang-format --dry-run -Werror), naming each place; skipped when clang-format is missing.

Usage: format_test.py SOURCE_ROOT
"""
import pathlib
import shutil
import subprocess
import sys

SKIPPED = 77  # ctest's SKIP_RETURN_CODE for this test


def misformatted(clang_format, root, files, text=None):
    """clang-format's complaints about files (paths relative to root), or about text as if it
    were the one file given; empty when none."""
    arguments = files if text is None else [f"--assume-filename={root / files[0]}"]
    result = subprocess.run([clang_format, "--dry-run", "-Werror", *arguments], cwd=root,
                            input=text, capture_output=True, text=True)
    if result.returncode != 0 and not result.stderr:
        sys.exit(f"{clang_format} failed without a word (exit code {result.returncode})")
    return result.stderr if result.returncode != 0 else ""


# A source laid out as .clang-format says, though not as clang-format's own defaults would (a
# line of 95 columns), and the same misformatted.
LAID_OUT = ("int Sum(int* a, int b) {\n"
            "  return *a + b + kSomeLongConstantName + kAnotherLongConstantName + "
            "kAThirdConstantName;\n"
            "}\n")
MISFORMATTED = LAID_OUT.replace("int* a", "int *a").replace("  return", "    return")


def self_check(clang_format, root):
    """The check must tell a laid-out source from a misformatted one, with this clang-format
    and the project's .clang-format."""
    good = misformatted(clang_format, root, ["format_check.cpp"], LAID_OUT)
    bad = misformatted(clang_format, root, ["format_check.cpp"], MISFORMATTED)
    if good or not bad:
        sys.exit("the format check itself is broken: "
                 + (f"a laid-out source is refused: {good}" if good
                    else "a misformatted source passes"))


def sources(root):
    """Every .cpp and .h under the project's folders; build trees and hidden folders left out."""
    found = []
    for folder in sorted(root.iterdir()):
        if not folder.is_dir() or folder.name.startswith("."):
            continue
        if (folder / "CMakeCache.txt").exists() or folder.name.startswith("build"):
            continue
        found += sorted(str(p.relative_to(root)) for p in folder.rglob("*")
                        if p.suffix in (".cpp", ".h") and p.is_file())
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    clang_format = shutil.which("clang-format")
    if clang_format is None:
        print("clang-format is missing (scripts/install-deps.sh installs it): skipped")
        return SKIPPED
    self_check(clang_format, root)
    files = sources(root)
    complaints = misformatted(clang_format, root, files)
    if complaints:
        print(complaints, end="")
        print("clang-format -i FILE lays a file out as .clang-format says")
        return 1
    print(f"{len(files)} files laid out as .clang-format says")
    return 0


if __name__ == "__main__":
    sys.exit(main())
