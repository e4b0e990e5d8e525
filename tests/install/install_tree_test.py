#!/usr/bin/env python3
"""`cmake --install` of a build into a scratch prefix.

    install_tree_test.py BUILD_DIR PROGRAM...

The programs (as CMake installs them) land in bin/ and run from there, their manual pages in
share/man/man1/, the guides and the example node in share/doc/vekbbs/, the node exactly as the
source tree has it.
"""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DOCUMENTS = [
    "share/doc/vekbbs/README.md", "share/doc/vekbbs/sysop-guide.md",
] + [f"share/doc/vekbbs/examples/node/{name}"
     for name in sorted(os.listdir(os.path.join(SOURCE, "examples", "node")))]


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    programs = sys.argv[2:]
    expected = DOCUMENTS + [f"bin/{program}" for program in programs] + [
        f"share/man/man1/{program}.1" for program in programs]
    prefix = tempfile.mkdtemp(prefix="vek-install-")
    failures = []
    try:
        subprocess.run(["cmake", "--install", sys.argv[1], "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        installed = sorted(os.path.relpath(os.path.join(folder, name), prefix)
                           for folder, _, names in os.walk(prefix) for name in names)
        if installed != sorted(expected):
            failures.append(f"installed {installed}, expected {sorted(expected)}")
        for program in programs:
            path = os.path.join(prefix, "bin", program)
            if not os.access(path, os.X_OK):
                failures.append(f"{program} is not executable")
                continue
            # An option it does not know (for the door and vekinst a malformed host option)
            # is refused with exit code 2 before anything starts: the installed program
            # loads and runs.
            run = subprocess.run([path, "--com9=stdio"], capture_output=True, text=True,
                                 stdin=subprocess.DEVNULL, timeout=10)
            if run.returncode != 2 or "--com9=stdio" not in run.stderr:
                failures.append(f"{program} --com9=stdio: {run.returncode} {run.stderr!r}")
        for program in programs:
            path = os.path.join(prefix, "share/man/man1", program + ".1")
            if os.path.exists(path) and ".SH EXIT STATUS" not in open(path).read():
                failures.append(f"{program}.1 has no exit status section")
        node = os.path.join(prefix, "share/doc/vekbbs/examples/node")
        if os.path.isdir(node):
            same = filecmp.dircmp(os.path.join(SOURCE, "examples", "node"), node)
            if same.diff_files:
                failures.append(f"example node files differ: {same.diff_files}")
    finally:
        shutil.rmtree(prefix, ignore_errors=True)
    for failure in failures:
        print("FAIL", failure)
    print("ok" if not failures else f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
