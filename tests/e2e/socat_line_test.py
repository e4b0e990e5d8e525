#!/usr/bin/env python3
"""A caller on a socat pty pair, the door's COM1 on the other end.

    socat_line_test.py VEKBBS

socat links two ptys as a null-modem cable would; the door opens one (--com1=tty:PATH), the
caller the other. On each driver, the emulated UART programmed by the door and the FOSSIL
service, the caller adds an advertisement; then socat goes away, which is the line dropping:
the door must end by itself with exit code 0 and keep what was stored.
"""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import check, summary  # noqa: E402
from launcher_node import TerminalCaller, make_door_dir, read_stored, wait_for  # noqa: E402

TIMEOUT = 20.0
DOOR_SYS = ["COM1:", "19200", "8", "1", "19200", "Y", "Y", "Y", "Y", "Sue Serial", "Modem",
            "", "", "", "100", "1", "01/01/26", "3600", "60", "GR"]


def call(vekbbs, driver, config, results):
    door_dir = make_door_dir(1)
    with open(os.path.join(door_dir, "VEK1.CTL"), "ab") as f:
        f.write(config.encode())
    with open(os.path.join(door_dir, "DOOR.SYS"), "wb") as f:
        f.write("".join(line + "\r\n" for line in DOOR_SYS).encode())
    door_side, caller_side = (os.path.join(door_dir, name) for name in ("com1", "caller"))
    cable = subprocess.Popen(["socat", f"pty,raw,echo=0,link={door_side}",
                              f"pty,raw,echo=0,link={caller_side}"], stderr=subprocess.DEVNULL)
    door = None
    try:
        wait_for(lambda: os.path.exists(door_side) and os.path.exists(caller_side),
                 "socat's ptys", TIMEOUT)
        caller = TerminalCaller(caller_side)
        door = subprocess.Popen([vekbbs, "/M1", "--headless", f"--com1=tty:{door_side}"],
                                cwd=door_dir, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        caller.answer_all(driver)
        caller.store()
        cable.kill()  # the line drops
        cable.wait()
        code = door.wait(timeout=10)
        check(results, f"{driver}: the line dropping ends the door with exit code 0", code == 0,
              f"exit code {code}")
        log = read_stored(door_dir, "VEKBBS.LOG")
        check(results, f"{driver}: what was stored is kept",
              log == f"SUE SERIAL : Harbour {driver}\r\n".encode() * 2, f"the log holds {log!r}")
        caller.hang_up()
    except (AssertionError, OSError, subprocess.TimeoutExpired) as failure:
        check(results, f"{driver}: a call on socat's line, then it drops", False, str(failure))
    finally:
        for process in (cable, door):
            if process and process.poll() is None:
                process.kill()
                process.wait()
        shutil.rmtree(door_dir, ignore_errors=True)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    results = []
    if shutil.which("socat") is None:
        check(results, "socat (scripts/install-deps.sh)", False)
        return summary(results)
    vekbbs = os.path.abspath(sys.argv[1])
    for driver, config in (("uart", ""), ("fossil", "FOSSIL\r\n")):
        call(vekbbs, driver, config, results)
    return summary(results)


if __name__ == "__main__":
    sys.exit(main())
