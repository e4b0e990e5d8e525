#!/usr/bin/env python3
"""The command lines of the built programs, and `vekbbs --check` on good and broken nodes.

    command_line_test.py VEKBBS VEKINST VEK_LAUNCHER

Each program answers --help and --version on standard output with exit code 0, refuses an
unknown option or a bad value with one line on standard error naming it and exit code 2, and
takes --opt=value and --opt value alike; the door's DOS switches reach the door untouched.
vekinst without a terminal ends at once. The check passes the example node, names the fault of
each broken node with exit code 1, and leaves every file as it was, times included.
"""

import fcntl
import os
import pty
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import check, summary  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXAMPLE = os.path.join(SOURCE, "examples", "node")
TIMEOUT = 10
results = []


def run(program, *args, cwd=None, stdin=subprocess.DEVNULL):
    try:
        return subprocess.run([program, *args], capture_output=True, text=True, cwd=cwd,
                              stdin=stdin, timeout=TIMEOUT)
    except subprocess.TimeoutExpired as late:
        said = late.stdout or b""  # bytes, even for a text run
        return subprocess.CompletedProcess(late.cmd, "no end", said.decode(errors="replace"),
                                           f"still running after {TIMEOUT} s")


def on_terminal(program, *args):
    """Runs with a pty as standard input, so vekinst gets past its terminal test."""
    ours, theirs = pty.openpty()
    try:
        return run(program, *args, stdin=theirs)
    finally:
        os.close(ours)
        os.close(theirs)


def expect(case, result, code, stdout=None, stderr=None, one_line_error=False):
    """One check: the exit code, and what each stream must hold."""
    wrong = []
    if result.returncode != code:
        wrong.append(f"exit code {result.returncode}, expected {code}")
    if stdout is not None and stdout not in result.stdout:
        wrong.append(f"{stdout!r} not on standard output: {result.stdout!r}")
    if stderr is not None and stderr not in result.stderr:
        wrong.append(f"{stderr!r} not on standard error")
    if one_line_error and result.stderr.count("\n") != 1:
        wrong.append("not one line on standard error")
    if wrong:
        wrong.append(f"standard error {result.stderr!r}")
    check(results, case, not wrong, "; ".join(wrong))


def option_table(vekbbs, vekinst, launcher):
    missing = "/nonexistent-i21"
    for name, program in (("vekbbs", vekbbs), ("vekinst", vekinst), ("vek_launcher", launcher)):
        help_run = run(program, "--help")
        expect(f"{name} --help", help_run, 0, stdout="usage: " + name)
        check(results, f"{name} --help: nothing on standard error", not help_run.stderr,
              help_run.stderr)
        expect(f"{name} --version", run(program, "--version"), 0,
               stdout=f"{name} (Vek-BBS) 2.00")
        for bad in ("--bogus", "--bogus=1", "--help=1", "--version=yes", "-x"):
            expect(f"{name} {bad}", run(program, bad), 2, stderr=bad, one_line_error=True)

    # Bad values, each named, in both forms where the option has a value.
    bad_values = [
        (vekbbs, ["--com1=pipe:x"], "--com1=pipe:x"),
        (vekbbs, ["--com1", "pipe:x"], "pipe:x"),
        (vekbbs, ["--com5=stdio"], "--com5"),
        (vekbbs, ["--drive=CC:/tmp"], "--drive"),
        (vekbbs, ["--drive", "CC:/tmp"], "--drive"),
        (vekbbs, ["--dir"], "--dir"),
        (vekbbs, ["--screen-log="], "--screen-log"),
        (launcher, ["--port=http"], "--port=http"),
        (launcher, ["--port", "http"], "--port=http"),
        (launcher, ["--nodes=0"], "--nodes=0"),
        (launcher, ["--wire=serial"], "--wire=serial"),
        (launcher, ["--minutes"], "--minutes"),
        (vekinst, ["--dir"], "--dir"),
        (vekinst, ["--dir="], "--dir"),
    ]
    for program, args, named in bad_values:
        case = f"{os.path.basename(program)} {' '.join(args)}"
        expect(case, run(program, *args), 2, stderr=named, one_line_error=True)

    # The two forms of a value do the same.
    for form in (["--dir=" + missing], ["--dir", missing]):
        expect(f"vekbbs {' '.join(form)}", run(vekbbs, *form), 1, stderr=missing)
        expect(f"vekinst {' '.join(form)}", on_terminal(vekinst, *form), 1, stderr=missing)

    # vekinst with no terminal to answer it: one line, exit code 1, at once.
    for stdin in (subprocess.DEVNULL, subprocess.PIPE):
        started = time.monotonic()
        result = run(vekinst, stdin=stdin)
        took = time.monotonic() - started
        case = f"vekinst with {'/dev/null' if stdin == subprocess.DEVNULL else 'a pipe'}"
        check(results, f"{case} ends at once", took < 2, f"took {took:.1f} s")
        expect(f"{case} ends with exit code 1", result, 1)
        check(results, f"{case} says it needs a terminal",
              result.stderr == "vekinst needs a terminal\n", repr(result.stderr))

    # The door's DOS switches and other words stay the door's, wherever they stand: /M7 makes
    # the check look for VEK7.CTL.
    node = tempfile.mkdtemp(prefix="vek-switches-")
    try:
        for args in (["--check", "/M7"], ["/m7", "--check"], ["/M7", "--dir", node, "--check"],
                     ["--check", "-", "/M7"], ["--check", "--", "/M7"]):
            result = run(vekbbs, *args, cwd=node)
            check(results, f"vekbbs {' '.join(args)}: /M7 reaches the door",
                  "VEK7.CTL" in result.stdout, repr(result.stdout))
    finally:
        shutil.rmtree(node)


# --- the node check ---------------------------------------------------------------------

DOOR_SYS = ["COM1:", "38400", "N", "1", "38400", "Y", "Y", "Y", "Y", "John Smith", "Anywhere",
            "555", "555", "secret", "100", "1", "01/01/95", "3600", "60", "GR"]


def write(node, name, lines):
    with open(os.path.join(node, name), "wb") as f:
        f.write(b"".join(line.encode() + b"\r\n" for line in lines))


def good_node():
    """The example node, with a node 2 that a BBS starts with DOOR.SYS."""
    node = tempfile.mkdtemp(prefix="vek-check-")
    shutil.rmtree(node)
    shutil.copytree(EXAMPLE, node)
    write(node, "VEK2.CTL", ["BBSTYPE DOORSYS", "SYSOPFIRST Demo", "SYSOPLAST Sysop"])
    write(node, "DOOR.SYS", DOOR_SYS)
    return node


def snapshot(node):
    """Every entry under the node: its kind, bytes and modification time."""
    found = {}
    for folder, folders, names in os.walk(node):
        for name in folders + names:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            data = None
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as f:
                    data = f.read()
            found[os.path.relpath(path, node)] = (info.st_mode, info.st_mtime_ns, data)
    return found


def remove(name):
    return lambda node: os.remove(os.path.join(node, name))


def replace(name, lines):
    return lambda node: write(node, name, lines)


def door_sys_line(number, text):
    lines = list(DOOR_SYS)
    lines[number - 1] = text
    return replace("DOOR.SYS", lines)


def settings_line(number, text):
    def change(node):
        with open(os.path.join(node, "VEKBBS.DAT"), "rb") as f:
            lines = f.read().decode().split("\r\n")[:6]
        lines[number - 1] = text
        write(node, "VEKBBS.DAT", lines)
    return change


def make_directory(name):
    def change(node):
        os.remove(os.path.join(node, name))
        os.mkdir(os.path.join(node, name))
    return change


def make_fifo(name):
    def change(node):
        os.remove(os.path.join(node, name))
        os.mkfifo(os.path.join(node, name))
    return change


def read_only(name):
    return lambda node: os.chmod(os.path.join(node, name), 0o444)


NODE2 = ["/M2", "--com1=stdio"]

# Name, what breaks the node, the door's arguments, what the check must say.
BROKEN = [
    ("no node configuration", remove("VEK2.CTL"), NODE2, "VEK2.CTL: missing"),
    ("unknown keyword", replace("VEK2.CTL", ["BBSTYPE DOORSYS", "SYSOPFRIST Demo"]), NODE2,
     "line 2: SYSOPFRIST is no keyword"),
    ("unknown BBS type", replace("VEK2.CTL", ["BBSTYPE WILDCAT"]), NODE2,
     "line 1: BBSTYPE WILDCAT is no BBS type"),
    ("bad STATUS", replace("VEK2.CTL", ["BBSTYPE DOORSYS", "STATUS MAYBE"]), NODE2,
     "STATUS MAYBE is neither ON nor OFF"),
    ("no drop file", remove("DOOR.SYS"), NODE2, "\"Cannot load DOOR.SYS\""),
    ("drop file cut short", replace("DOOR.SYS", DOOR_SYS[:12]), NODE2,
     "DOOR.SYS: has 12 lines, the door reads 20"),
    ("no port with a wire", door_sys_line(1, "COMX:"), NODE2, "names no COM port"),
    ("port out of range", door_sys_line(1, "COM7:"), ["/M2", "--com1=stdio"], "names COM7"),
    ("no minutes left", door_sys_line(19, "0"), NODE2, "gives the caller 0 minutes"),
    ("wire on the wrong port", lambda node: None, ["/M2", "--com2=stdio"],
     "COM2: stdio is wired, but the drop file puts the caller on COM1"),
    ("wire to a missing device", lambda node: None, ["/M2", "--com1=tty:/nonexistent-i21"],
     "COM1: tty:/nonexistent-i21: "),
    ("wire on a closed descriptor", lambda node: None, ["/M2", "--com1=fd:917"],
     "descriptor 917 is not open"),
    ("local node with a wire", lambda node: None, ["--com1=stdio"], "never served"),
    ("no VEKBBS.DAT", remove("VEKBBS.DAT"), [], "\"VEKBBS.DAT not Found\""),
    ("VEKBBS.DAT short", replace("VEKBBS.DAT", [".\\", "VEKBBS.LOG", "ALLADS.ANS"]), [],
     "VEKBBS.DAT: has 3 lines, the door needs six"),
    ("door's directory without backslash", settings_line(1, "."), [],
     "does not end in a backslash"),
    ("door's directory missing", settings_line(1, "NOWHERE\\"), [], "line 1: NOWHERE\\:"),
    ("empty path", settings_line(4, ""), [], "line 4: is empty"),
    ("drive without mapping", settings_line(2, "C:\\BBS\\VEKBBS.LOG"), [], "--drive=C:"),
    ("directory missing", settings_line(3, "ADS\\ALLADS.ANS"), [],
     "line 3: ADS\\ALLADS.ANS: its directory is not found"),
    ("data file missing", remove("ALLADS.ASC"), [], "ALLADS.ASC: missing"),
    ("data file a directory", make_directory("LASTAD.ANS"), [], "LASTAD.ANS: is a directory"),
    ("data file a pipe", make_fifo("VEKBBS.LOG"), [], "VEKBBS.LOG: is no file of the disk"),
    ("data file read-only", read_only("ALLADS.ANS"), [], "ALLADS.ANS: is read-only"),
    ("advertisements cut short", replace("ALLADS.ASC", [" "] * 12), [],
     "ALLADS.ASC: holds 12 lines, not whole pieces of 9"),
    ("two last advertisements", replace("LASTAD.ASC", [" "] * 18), [], "LASTAD.ASC: holds 18"),
    ("log cut short", replace("VEKBBS.LOG", ["A : B"] * 3), [], "VEKBBS.LOG: holds 3 lines"),
    ("no instructions", remove("VEKBBS.HLP"), [], "VEKBBS.HLP: missing"),
]


def check_good(vekbbs):
    node = good_node()
    try:
        for args in ([], ["/M2", "--com1=stdio"], ["/M2", "--com1", "stdio", "--dir", node]):
            result = run(vekbbs, "--check", *args, cwd=node)
            case = f"check of a good node {args}"
            expect(case, result, 0)
            lines = result.stdout.splitlines()
            check(results, f"{case}: every line ok",
                  len(lines) >= 9 and all(": ok" in line for line in lines), repr(result.stdout))
            check(results, f"{case}: nothing on standard error", not result.stderr,
                  repr(result.stderr))
    finally:
        shutil.rmtree(node)


def check_broken(vekbbs):
    for name, change, args, said in BROKEN:
        node = good_node()
        try:
            change(node)
            before = snapshot(node)
            result = run(vekbbs, "--check", *args, cwd=node)
            case = f"check of a node with {name}"
            expect(case, result, 1, stdout=said)
            check(results, f"{case}: nothing changed", snapshot(node) == before)
        finally:
            shutil.rmtree(node)


def check_locked(vekbbs):
    """A data file another node holds locked, as during a store."""
    node = good_node()
    try:
        with open(os.path.join(node, "ALLADS.ASC"), "r+b") as held:
            fcntl.lockf(held, fcntl.LOCK_EX)
            result = run(vekbbs, "--check", cwd=node)
        expect("check of a locked file", result, 1,
               stdout="ALLADS.ASC: is locked by another program")
    finally:
        shutil.rmtree(node)


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    vekbbs, vekinst, launcher = (os.path.abspath(path) for path in sys.argv[1:])
    option_table(vekbbs, vekinst, launcher)
    check_good(vekbbs)
    check_broken(vekbbs)
    check_locked(vekbbs)
    return summary(results)


if __name__ == "__main__":
    sys.exit(main())
