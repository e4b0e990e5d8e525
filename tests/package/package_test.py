#!/usr/bin/env python3
"""The Debian package as a sysop gets it, in three steps that share OUT_DIR:

    package_test.py build OUT_DIR
    package_test.py lintian OUT_DIR
    package_test.py install OUT_DIR PROGRAM...

build: dpkg-buildpackage in a clean copy of the tree (scripts/package.sh), without the tests
(DEB_BUILD_OPTIONS=nocheck: this suite runs them already), prints no warning; the .deb holds
the programs, hardened, their manual pages compressed, the licence as the copyright file.

lintian: no error and no warning on the .deb and its .changes; the info and pedantic tags are
shown, with the reason of each that debian/vekbbs.lintian-overrides overrides.

install (as root): dpkg -i; every PROGRAM on the PATH with its manual page; the board's unit
not enabled; the unit's start lines, read from the installed unit with its environment file,
run as systemd would run them for an unprivileged user; a telnet caller sees the door's menu
and quits; then dpkg --purge leaves nothing behind.

Exit code 77 skips a step that this machine cannot take (no debhelper, no lintian, not root,
a vekbbs package already installed).
"""

import fcntl
import glob
import gzip
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
from checks import check, summary  # noqa: E402
from tmux_panes import Panes  # noqa: E402

SKIP = 77
PACKAGE = "vekbbs"
UNIT = "vekbbs.service"
STATE = "/var/lib/vekbbs"
# What DynamicUser= gives the service, played by the user nobody.
SERVICE_UID = SERVICE_GID = 65534
SERVICE_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
# Two runs of the suite on one machine take turns with the system's package; the lock file
# says when this test has the package installed, so a run killed part way is mended by the
# next.
LOCK = "/tmp/vekbbs-package-test.lock"
LOCK_WAIT = 240.0
CALL_TIMEOUT = 30.0


def skip(why):
    print(f"skipped: {why}")
    return SKIP


def built_package(out_dir):
    found = glob.glob(os.path.join(out_dir, f"{PACKAGE}_*_*.deb"))
    return found[0] if len(found) == 1 else None


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


def build(out_dir, results):
    # No package from an earlier run is left for the steps after this one.
    shutil.rmtree(out_dir, ignore_errors=True)
    if not shutil.which("dpkg-buildpackage") or not shutil.which("dh"):
        return skip("dpkg-buildpackage and debhelper are not installed")
    os.makedirs(out_dir)
    environment = dict(os.environ)
    environment["DEB_BUILD_OPTIONS"] = " ".join(
        [environment.get("DEB_BUILD_OPTIONS", ""), "nocheck"]).strip()
    started = time.monotonic()
    made = run([os.path.join(SOURCE, "scripts", "package.sh"), out_dir, "-j4"],
               env=environment, stdin=subprocess.DEVNULL)
    log = made.stdout + made.stderr
    with open(os.path.join(out_dir, "build.log"), "w") as f:
        f.write(log)
    print(f"dpkg-buildpackage: exit code {made.returncode} in {time.monotonic() - started:.0f} s")
    if not check(results, "dpkg-buildpackage builds the package", made.returncode == 0,
                 log[-4000:]):
        return
    # A packager's build is quiet: any warning (compiler, CMake, dpkg-shlibdeps) is a fault.
    warned = [line for line in log.splitlines()
              if re.search(r"\bwarning\b\s*[:(]", line, re.I)]
    check(results, "the build prints no warning", not warned, "\n".join(warned[:20]))
    deb = built_package(out_dir)
    if check(results, f"one {PACKAGE}_*.deb", deb, f"{os.listdir(out_dir)}"):
        check_contents(deb, results)


def check_contents(deb, results):
    unpacked = tempfile.mkdtemp(prefix="vek-deb-")
    try:
        subprocess.run(["dpkg-deb", "-x", deb, unpacked], check=True)
        bin_dir = os.path.join(unpacked, "usr/bin")
        for program in sorted(os.listdir(bin_dir)):
            path = os.path.join(bin_dir, program)
            elf = run(["readelf", "-d", "-h", "-l", path]).stdout
            # hardening=+all: position independent, bound at load time, read-only relocations.
            lacking = [mark for mark in ("DYN (Position-Independent Executable file)",
                                         "BIND_NOW", "PIE", "GNU_RELRO") if mark not in elf]
            check(results, f"usr/bin/{program} is hardened", not lacking, f"lacks {lacking}")
            page = os.path.join(unpacked, f"usr/share/man/man1/{program}.1.gz")
            check(results, f"usr/bin/{program} has its manual page compressed",
                  os.path.exists(page))
        documents = os.path.join(unpacked, "usr/share/doc", PACKAGE)
        with open(os.path.join(SOURCE, "LICENSE")) as f:
            licence = f.read().split("\n\n", 2)[2]  # the terms, after the title and copyright
        with open(os.path.join(documents, "copyright")) as f:
            copyright_file = f.read()
        # DEP-5 folds the terms into a field: one leading space, "." for an empty line.
        folded = "\n".join(" " + line if line else " ." for line in licence.rstrip().split("\n"))
        check(results, "the copyright file is DEP-5 with the terms of LICENSE",
              copyright_file.startswith("Format: https://www.debian.org/doc/packaging-manuals/"
                                        "copyright-format/1.0/") and folded in copyright_file)
        check(results, "the copyright file names the holder",
              "Copyright: 2026 Vek-BBS developers" in copyright_file)
        with gzip.open(os.path.join(documents, "changelog.gz"), "rt") as f:
            version = re.match(r"vekbbs \(([^)]+)\)", f.read())
        with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
            project = re.search(r"project\(vekbbs VERSION (\S+)", f.read())
        check(results, "the changelog's version is the project's",
              version and project and version.group(1) == project.group(1),
              f"{version and version.group(1)} against {project and project.group(1)}")
    finally:
        shutil.rmtree(unpacked, ignore_errors=True)


def lintian(out_dir, results):
    if not shutil.which("lintian"):
        return skip("lintian is not installed")
    deb = built_package(out_dir)
    if deb is None:
        return skip("no package was built")
    changes = glob.glob(os.path.join(out_dir, f"{PACKAGE}_*.changes"))
    checked = run(["lintian", "--fail-on", "error,warning", "--display-info", "--pedantic",
                   "--display-experimental", "--show-overrides", deb, *changes])
    # Root is told not to run lintian as root; that is no finding about the package.
    said = checked.stdout + checked.stderr.replace("running with root privileges is not "
                                                   "recommended!", "")
    if said.strip():
        print(said.strip())
    check(results, "lintian finds no error and no warning", checked.returncode == 0,
          f"exit code {checked.returncode}")


def dpkg(*arguments):
    """dpkg, waiting while apt or another dpkg holds its lock."""
    deadline = time.monotonic() + 180
    while True:
        done = run(["dpkg", *arguments])
        if done.returncode == 0 or "lock" not in done.stderr or time.monotonic() > deadline:
            return done
        time.sleep(2)


def installed():
    status = run(["dpkg-query", "-W", "-f=${db:Status-Status}", PACKAGE]).stdout
    return status not in ("", "not-installed")


def unit_lines(path):
    """The [Service] settings of a unit file: name -> every value given, in order."""
    settings = {}
    section = None
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line or line[0] in "#;":
                continue
            if line.startswith("["):
                section = line
            elif section == "[Service]":
                name, _, value = line.partition("=")
                settings.setdefault(name.strip(), []).append(value.strip())
    return settings


def environment_file(path):
    values = {}
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line and line[0] not in "#;":
                name, _, value = line.partition("=")
                values[name.strip()] = " ".join(shlex.split(value))
    return values


def command_line(line, values, results):
    """A unit's command line as systemd expands it: ${NAME} inside a word, a word $NAME split
    into words on whitespace (none when empty)."""
    words = []
    unset = []
    for word in shlex.split(line):
        whole = re.fullmatch(r"\$([A-Za-z_][A-Za-z0-9_]*)", word)
        if whole:
            if whole.group(1) not in values:
                unset.append(word)
            words += values.get(whole.group(1), "").split()
            continue
        expanded = re.sub(r"\$\{([A-Za-z_][A-Za-z0-9_]*)\}",
                          lambda m: values.get(m.group(1), m.group(0)), word)
        if "$" in expanded:
            unset.append(word)
        words.append(expanded)
    check(results, f"{words[0]}: each variable set by the environment file", not unset,
          f"{unset} unset")
    return words


def as_service_user():
    os.setgroups([])
    os.setgid(SERVICE_GID)
    os.setuid(SERVICE_UID)
    os.umask(0o022)


def start_lines(unit, results):
    """The unit's ExecStartPre and ExecStart command lines with its environment file, as the
    service's environment."""
    settings = unit_lines(unit)
    for name, wanted in (("DynamicUser", "yes"), ("StateDirectory", "vekbbs"),
                         ("EnvironmentFile", "/etc/default/vekbbs")):
        check(results, f"{UNIT} has {name}={wanted}", settings.get(name) == [wanted],
              f"{settings.get(name)}")
    files = settings.get("EnvironmentFile", [])
    values = {}
    for path in files:
        values.update(environment_file(path.lstrip("-")))
    # Any free port, for a machine whose port 2323 is taken; the launcher names it.
    values["VEKBBS_PORT"] = "0"
    environment = {"PATH": SERVICE_PATH, "LANG": "C.UTF-8", "STATE_DIRECTORY": STATE, **values}
    before = [command_line(line, values, results) for line in settings.get("ExecStartPre", [])]
    starts = settings.get("ExecStart", [])
    if not check(results, f"{UNIT} has one ExecStart", len(starts) == 1, f"{starts}"):
        return before, None, environment, values
    return before, command_line(starts[0], values, results), environment, values


def call_board(unit, results):
    """The unit's start lines run in a fresh state directory; one telnet caller."""
    before, start, environment, values = start_lines(unit, results)
    if start is None:
        return
    os.makedirs(STATE, mode=0o755)
    os.chown(STATE, SERVICE_UID, SERVICE_GID)
    for command in before:
        done = run(command, env=environment, cwd="/", preexec_fn=as_service_user,
                   stdin=subprocess.DEVNULL, timeout=30)
        if not check(results, f"ExecStartPre {command[0]} as the service user",
                     done.returncode == 0, f"exit code {done.returncode} {done.stderr!r}"):
            return
    node_dir = os.path.join(STATE, "node")
    nodes = int(values.get("VEKBBS_NODES", "0"))
    made = sorted(os.listdir(node_dir)) if os.path.isdir(node_dir) else []
    wanted = sorted({"VEKBBS.DAT", "VEKBBS.HLP", "VEKBBS.LOG", "ALLADS.ANS", "ALLADS.ASC",
                     "LASTAD.ANS", "LASTAD.ASC"} | {f"VEK{n}.CTL" for n in range(1, nodes + 1)})
    check(results, f"the node directory holds the example node and {nodes} configurations",
          nodes >= 1 and made == wanted, f"{made}, expected {wanted}")
    launcher = subprocess.Popen(start, env=environment, cwd="/", preexec_fn=as_service_user,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
    try:
        first = launcher.stdout.readline().split()
        if not check(results, "the unit's launcher names its loopback port",
                     first[:2] == ["telnet", "127.0.0.1"], f"{first}"):
            return
        caller = Panes("vek-package", timeout=CALL_TIMEOUT)
        try:
            caller.open("telnet", f"telnet 127.0.0.1 {first[2]}")
            caller.shows("telnet", "What would you like to do?")
            caller.type("telnet", "Q")
            shown = caller.shows("telnet", "telnet ended")
            check(results, "a telnet caller sees the door's menu, quits and hears the exit code",
                  "The door ended with exit code 0." in shown, f"\n{shown}")
        finally:
            caller.close()
    except AssertionError as failure:
        check(results, "a telnet caller sees the door's menu, quits and hears the exit code",
              False, f"{failure}")
    finally:
        launcher.terminate()
        try:
            rest, _ = launcher.communicate(timeout=15)
        except subprocess.TimeoutExpired:
            launcher.kill()
            rest, _ = launcher.communicate()
        print("the launcher:", rest.strip().replace("\n", "; "))
        check(results, "the unit's launcher ends with exit code 0 when stopped",
              launcher.returncode == 0, f"{launcher.returncode}")
    # A second start keeps what the sysop changed.
    changed = os.path.join(node_dir, "VEK1.CTL")
    with open(changed, "ab") as f:
        f.write(b"; the sysop's own line\r\n")
    with open(changed, "rb") as f:
        edited = f.read()
    for command in before:
        run(command, env=environment, cwd="/", preexec_fn=as_service_user,
            stdin=subprocess.DEVNULL, timeout=30)
    with open(changed, "rb") as f:
        check(results, "a second start keeps the sysop's VEK1.CTL", f.read() == edited)


def leftovers(files):
    """What a purge should have taken and did not."""
    left = [path for path in files if os.path.lexists(path) and not os.path.isdir(path)]
    left += [path for path in (STATE, "/var/lib/private/vekbbs", "/usr/share/vekbbs",
                               "/usr/libexec/vekbbs", f"/usr/share/doc/{PACKAGE}")
             if os.path.lexists(path)]
    left += glob.glob(f"/var/lib/dpkg/info/{PACKAGE}.*")
    left += glob.glob(f"/var/lib/systemd/deb-systemd-helper-*/**/{UNIT}*", recursive=True)
    left += glob.glob(f"/etc/systemd/system/*/{UNIT}")
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                command = f.read().split(b"\0")[0]
        except OSError:
            continue
        if command in (b"/usr/bin/vek-launcher", b"/usr/bin/vekbbs"):
            left.append(f"process {pid} {command.decode()}")
    return left


def install(out_dir, programs, results):
    if os.geteuid() != 0:
        return skip("dpkg -i needs root")
    missing = [tool for tool in ("tmux", "telnet") if shutil.which(tool) is None]
    if missing:
        return skip(f"the caller needs {' and '.join(missing)}")
    deb = built_package(out_dir)
    if deb is None:
        return skip("no package was built")
    with open(LOCK, "a+") as lock:
        deadline = time.monotonic() + LOCK_WAIT
        while True:
            try:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                break
            except BlockingIOError:
                if time.monotonic() > deadline:
                    check(results, f"{LOCK} is free within {LOCK_WAIT:.0f} s", False)
                    return None
                time.sleep(1)
        lock.seek(0)
        if lock.read() == "installed\n":
            print(f"a run killed part way may have left {PACKAGE}: purged first")
            if installed():
                dpkg("--purge", PACKAGE)
            shutil.rmtree(STATE, ignore_errors=True)
            mark(lock, "")
        if installed():
            return skip(f"a {PACKAGE} package is installed on this machine; it is left alone")
        if os.path.lexists(STATE):
            return skip(f"{STATE} is here without the package; it is left alone")
        files = []
        try:
            mark(lock, "installed\n")
            done = dpkg("-i", deb)
            if not check(results, "dpkg -i installs the package", done.returncode == 0,
                         done.stdout + done.stderr):
                return None
            files = run(["dpkg", "-L", PACKAGE]).stdout.split()
            check_installed(programs, files, results)
            units = [path for path in files if path.endswith("/" + UNIT)]
            if check(results, f"the package holds {UNIT} once", len(units) == 1, f"{units}"):
                verify_unit(units[0], results)
                call_board(units[0], results)
        finally:
            done = dpkg("--purge", PACKAGE)
            check(results, "dpkg --purge removes the package",
                  done.returncode == 0 and not installed(), done.stdout + done.stderr)
            left = leftovers(files)
            check(results, "nothing is left after the purge", not left, f"{left}")
            # Nothing of this test stays on the machine, whatever failed.
            shutil.rmtree(STATE, ignore_errors=True)
            if not installed():
                mark(lock, "")
    return None


def mark(lock, text):
    lock.seek(0)
    lock.truncate()
    lock.write(text)
    lock.flush()


def verify_unit(unit, results):
    """systemd's own reading of the unit, where systemd is installed: every setting known,
    every command there. (The manual pages are checked apart, man-db being optional.)"""
    if not shutil.which("systemd-analyze"):
        print("systemd-analyze is not installed: the unit is read by this test alone")
        return
    verified = run(["systemd-analyze", "verify", "--man=no", unit], timeout=60)
    said = (verified.stdout + verified.stderr).strip()
    check(results, f"systemd-analyze verify {UNIT} finds nothing",
          verified.returncode == 0 and not said, f"{verified.returncode} {said!r}")


def check_installed(programs, files, results):
    for program in programs:
        check(results, f"{program} is /usr/bin/{program} on the PATH",
              shutil.which(program, path=SERVICE_PATH) == f"/usr/bin/{program}")
        page = f"/usr/share/man/man1/{program}.1.gz"
        try:
            with gzip.open(page, "rt") as f:
                text = f.read()
        except OSError as error:
            text = f"{error}"
        check(results, f"{page} is {program}'s manual page",
              text.startswith(f".TH {program.upper()} 1"), text[:80])
    extra = sorted(set(os.path.basename(path) for path in files if path.startswith("/usr/bin/"))
                   - set(programs))
    check(results, "/usr/bin holds the programs the build names alone", not extra, f"{extra}")
    # Shipped, not enabled, not started.
    if shutil.which("systemctl"):
        enabled = run(["systemctl", "is-enabled", UNIT]).stdout.strip()
        check(results, f"systemctl is-enabled {UNIT}: disabled", enabled == "disabled",
              enabled)
    check(results, f"{UNIT} is wanted by no target",
          not glob.glob(f"/etc/systemd/system/*.wants/{UNIT}"))


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("build", "lintian", "install"):
        print(__doc__)
        return 2
    step, out_dir = sys.argv[1], os.path.abspath(sys.argv[2])
    results = []
    if step == "build":
        code = build(out_dir, results)
    elif step == "lintian":
        code = lintian(out_dir, results)
    else:
        code = install(out_dir, sys.argv[3:], results)
    return SKIP if code == SKIP else summary(results)


if __name__ == "__main__":
    sys.exit(main())
