#!/usr/bin/env python3
"""The Debian package as a sysop gets it, in three steps that share OUT_DIR:

    package_test.py build OUT_DIR
    package_test.py lintian OUT_DIR
    package_test.py install OUT_DIR PROGRAM...

build: dpkg-buildpackage in a clean copy of the tree (scripts/package.sh), without the tests
(DEB_BUILD_OPTIONS=nocheck: this suite runs them already), prints no warning; the .deb holds
the programs, hardened, their manual pages compressed, the licence as the copyright file.

lintian: no error and no warning on the .deb and its .changes.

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
from launcher_node import SocketCaller  # noqa: E402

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


def build(out_dir, failures):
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
    if made.returncode != 0:
        failures.append("dpkg-buildpackage failed:\n" + log[-4000:])
        return 1
    # A packager's build is quiet: any warning (compiler, CMake, dpkg-shlibdeps) is a fault.
    warned = [line for line in log.splitlines()
              if re.search(r"\bwarning\b\s*[:(]", line, re.I)]
    if warned:
        failures.append("the build printed warnings:\n" + "\n".join(warned[:20]))
    deb = built_package(out_dir)
    if deb is None:
        failures.append(f"no {PACKAGE}_*.deb in {os.listdir(out_dir)}")
        return 1
    check_contents(deb, failures)
    return 0


def check_contents(deb, failures):
    unpacked = tempfile.mkdtemp(prefix="vek-deb-")
    try:
        subprocess.run(["dpkg-deb", "-x", deb, unpacked], check=True)
        bin_dir = os.path.join(unpacked, "usr/bin")
        for program in sorted(os.listdir(bin_dir)):
            path = os.path.join(bin_dir, program)
            dynamic = run(["readelf", "-d", "-h", path]).stdout
            # hardening=+all: position independent, bound at load time, read-only relocations.
            for mark in ("DYN (Position-Independent Executable file)", "BIND_NOW", "PIE"):
                if mark not in dynamic:
                    failures.append(f"usr/bin/{program} lacks {mark}")
            if "GNU_RELRO" not in run(["readelf", "-l", path]).stdout:
                failures.append(f"usr/bin/{program} lacks RELRO")
            page = os.path.join(unpacked, f"usr/share/man/man1/{program}.1.gz")
            if not os.path.exists(page):
                failures.append(f"usr/bin/{program} has no compressed manual page")
        documents = os.path.join(unpacked, "usr/share/doc", PACKAGE)
        with open(os.path.join(SOURCE, "LICENSE")) as f:
            licence = f.read().split("\n\n", 2)[2]  # the terms, after the title and copyright
        with open(os.path.join(documents, "copyright")) as f:
            copyright_file = f.read()
        # DEP-5 folds the terms into a field: one leading space, "." for an empty line.
        folded = "\n".join(" " + line if line else " ." for line in licence.rstrip().split("\n"))
        if not copyright_file.startswith("Format: https://www.debian.org/doc/packaging-manuals/"
                                          "copyright-format/1.0/") or folded not in copyright_file:
            failures.append("the copyright file is not DEP-5 with the terms of LICENSE")
        if "Copyright: 2026 Vek-BBS developers" not in copyright_file:
            failures.append("the copyright file does not name the copyright holder")
        with gzip.open(os.path.join(documents, "changelog.gz"), "rt") as f:
            version = re.match(r"vekbbs \(([^)]+)\)", f.read())
        with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
            project = re.search(r"project\(vekbbs VERSION (\S+)", f.read())
        if not version or not project or version.group(1) != project.group(1):
            failures.append(f"the changelog's version {version and version.group(1)} is not "
                            f"the project's {project and project.group(1)}")
    finally:
        shutil.rmtree(unpacked, ignore_errors=True)


def lintian(out_dir, failures):
    if not shutil.which("lintian"):
        return skip("lintian is not installed")
    deb = built_package(out_dir)
    if deb is None:
        return skip("no package was built")
    changes = glob.glob(os.path.join(out_dir, f"{PACKAGE}_*.changes"))
    checked = run(["lintian", "--fail-on", "error,warning", "--info", "--pedantic",
                   "--display-experimental", "--show-overrides", deb, *changes])
    # Root is told not to run lintian as root; that is no finding about the package.
    print(checked.stdout, checked.stderr.replace("running with root privileges is not "
                                                 "recommended!", "").strip(), sep="")
    if checked.returncode != 0:
        failures.append(f"lintian: exit code {checked.returncode}")
    return 0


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


def command_line(line, values, failures):
    """A unit's command line as systemd expands it: ${NAME} inside a word, a word $NAME split
    into words on whitespace (none when empty)."""
    words = []
    for word in shlex.split(line):
        whole = re.fullmatch(r"\$([A-Za-z_][A-Za-z0-9_]*)", word)
        if whole:
            words += values.get(whole.group(1), "").split()
            continue
        expanded = re.sub(r"\$\{([A-Za-z_][A-Za-z0-9_]*)\}",
                          lambda m: values.get(m.group(1), m.group(0)), word)
        if "$" in expanded:
            failures.append(f"{word!r} names a variable the environment file does not set")
        words.append(expanded)
    return words


def as_service_user():
    os.setgroups([])
    os.setgid(SERVICE_GID)
    os.setuid(SERVICE_UID)
    os.umask(0o022)


def start_lines(unit, failures):
    """The unit's ExecStartPre and ExecStart command lines with its environment file, as the
    service's environment."""
    settings = unit_lines(unit)
    for name, wanted in (("DynamicUser", "yes"), ("StateDirectory", "vekbbs")):
        if settings.get(name) != [wanted]:
            failures.append(f"{UNIT}: {name}={settings.get(name)}, expected {wanted}")
    files = settings.get("EnvironmentFile", [])
    if files != ["/etc/default/vekbbs"]:
        failures.append(f"{UNIT}: EnvironmentFile={files}")
    values = {}
    for path in files:
        values.update(environment_file(path.lstrip("-")))
    # Any free port, for a machine whose port 2323 is taken; the launcher names it.
    values["VEKBBS_PORT"] = "0"
    environment = {"PATH": SERVICE_PATH, "LANG": "C.UTF-8", "STATE_DIRECTORY": STATE, **values}
    before = [command_line(line, values, failures) for line in settings.get("ExecStartPre", [])]
    starts = settings.get("ExecStart", [])
    if len(starts) != 1:
        failures.append(f"{UNIT}: ExecStart={starts}")
        return before, None, environment, values
    return before, command_line(starts[0], values, failures), environment, values


def call_board(unit, failures):
    """The unit's start lines run in a fresh state directory; one telnet caller."""
    before, start, environment, values = start_lines(unit, failures)
    if start is None or failures:
        return
    os.makedirs(STATE, mode=0o755)
    os.chown(STATE, SERVICE_UID, SERVICE_GID)
    for command in before:
        done = run(command, env=environment, cwd="/", preexec_fn=as_service_user,
                   stdin=subprocess.DEVNULL, timeout=30)
        if done.returncode != 0:
            failures.append(f"{command}: exit code {done.returncode} {done.stderr!r}")
            return
    node_dir = os.path.join(STATE, "node")
    nodes = int(values.get("VEKBBS_NODES", "0"))
    made = sorted(os.listdir(node_dir)) if os.path.isdir(node_dir) else []
    wanted = sorted({"VEKBBS.DAT", "VEKBBS.HLP", "VEKBBS.LOG", "ALLADS.ANS", "ALLADS.ASC",
                     "LASTAD.ANS", "LASTAD.ASC"} | {f"VEK{n}.CTL" for n in range(1, nodes + 1)})
    if nodes < 1 or made != wanted:
        failures.append(f"the node directory holds {made}, expected {wanted}")
    launcher = subprocess.Popen(start, env=environment, cwd="/", preexec_fn=as_service_user,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
    try:
        first = launcher.stdout.readline().split()
        if first[:2] != ["telnet", "127.0.0.1"]:
            failures.append(f"the unit's launcher said {first}")
            return
        caller = SocketCaller(int(first[2]))
        caller.shows("What would you like to do?")
        caller.type("Q")
        caller.shows("The door ended with exit code 0.")
        caller.hang_up()
    except AssertionError as failure:
        failures.append(f"the telnet call: {failure}")
    finally:
        launcher.terminate()
        try:
            rest, _ = launcher.communicate(timeout=15)
        except subprocess.TimeoutExpired:
            launcher.kill()
            rest, _ = launcher.communicate()
        print("the launcher:", rest.strip().replace("\n", "; "))
        if launcher.returncode != 0:
            failures.append(f"the unit's launcher ended with {launcher.returncode}")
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
        if f.read() != edited:
            failures.append("a second start rewrote the sysop's VEK1.CTL")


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


def install(out_dir, programs, failures):
    if os.geteuid() != 0:
        return skip("dpkg -i needs root")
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
                    failures.append(f"another run held {LOCK} for {LOCK_WAIT:.0f} s")
                    return 1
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
            if done.returncode != 0:
                failures.append(f"dpkg -i: {done.stdout}{done.stderr}")
                return 1
            files = run(["dpkg", "-L", PACKAGE]).stdout.split()
            check_installed(programs, files, failures)
            units = [path for path in files if path.endswith("/" + UNIT)]
            if len(units) != 1:
                failures.append(f"the package holds {units} for {UNIT}")
            else:
                verify_unit(units[0], failures)
                call_board(units[0], failures)
        finally:
            done = dpkg("--purge", PACKAGE)
            if done.returncode != 0:
                failures.append(f"dpkg --purge: {done.stdout}{done.stderr}")
            if installed():
                failures.append(f"{PACKAGE} is still installed after the purge")
            left = leftovers(files)
            if left:
                failures.append(f"left after the purge: {left}")
            # Nothing of this test stays on the machine, whatever failed.
            shutil.rmtree(STATE, ignore_errors=True)
            if not installed():
                mark(lock, "")
    return 0


def mark(lock, text):
    lock.seek(0)
    lock.truncate()
    lock.write(text)
    lock.flush()


def verify_unit(unit, failures):
    """systemd's own reading of the unit, where systemd is installed: every setting known,
    every command there. (The manual pages are checked apart, man-db being optional.)"""
    if not shutil.which("systemd-analyze"):
        print("systemd-analyze is not installed: the unit is read by this test alone")
        return
    verified = run(["systemd-analyze", "verify", "--man=no", unit], timeout=60)
    said = (verified.stdout + verified.stderr).strip()
    if verified.returncode != 0 or said:
        failures.append(f"systemd-analyze verify {unit}: {verified.returncode} {said!r}")


def check_installed(programs, files, failures):
    for program in programs:
        if shutil.which(program, path=SERVICE_PATH) != f"/usr/bin/{program}":
            failures.append(f"{program} is not /usr/bin/{program} on the PATH")
        page = f"/usr/share/man/man1/{program}.1.gz"
        try:
            with gzip.open(page, "rt") as f:
                if not f.read().startswith(f".TH {program.upper()} 1"):
                    failures.append(f"{page} is not {program}'s manual page")
        except OSError as error:
            failures.append(f"{page}: {error}")
    extra = sorted(set(os.path.basename(path) for path in files if path.startswith("/usr/bin/"))
                   - set(programs))
    if extra:
        failures.append(f"/usr/bin holds programs the build does not name: {extra}")
    # Shipped, not enabled, not started.
    if shutil.which("systemctl"):
        enabled = run(["systemctl", "is-enabled", UNIT]).stdout.strip()
        if enabled != "disabled":
            failures.append(f"systemctl is-enabled {UNIT}: {enabled!r} after the install")
    if glob.glob(f"/etc/systemd/system/*.wants/{UNIT}"):
        failures.append(f"{UNIT} is enabled after the install")


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("build", "lintian", "install"):
        print(__doc__)
        return 2
    step, out_dir = sys.argv[1], os.path.abspath(sys.argv[2])
    failures = []
    if step == "build":
        code = build(out_dir, failures)
    elif step == "lintian":
        code = lintian(out_dir, failures)
    else:
        code = install(out_dir, sys.argv[3:], failures)
    for failure in failures:
        print("FAIL", failure)
    if code == SKIP:
        return SKIP
    print("ok" if not failures and code == 0 else f"{len(failures)} failed")
    return 1 if failures or code else 0


if __name__ == "__main__":
    sys.exit(main())
