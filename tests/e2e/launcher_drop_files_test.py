#!/usr/bin/env python3
"""Every drop file the launcher writes, read by the door.

    launcher_drop_files_test.py VEK_LAUNCHER VEKBBS

For each BBS type with a text drop file, a node of that type behind its own launcher, all at
once: a telnet caller adds an advertisement and quits. The door must have read the caller's
name from the drop file (the log names the caller), taken the caller as remote, and ended
with exit code 0.
"""

import os
import shutil
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from launcher_node import Launcher, SocketCaller, make_door_dir, read_stored  # noqa: E402

TYPES = ["DOORSYS", "WC30", "DOOR32", "QUICK", "RBBS", "WWIV", "TRIBBS", "SPITFIRE", "2AM",
         "CALLINFO", "PHOENIX"]


def call(launcher_path, vekbbs, bbs_type, failures):
    door_dir = make_door_dir(1, bbs_type)
    launcher = Launcher(launcher_path, vekbbs, door_dir, 1, f"--dropfile={bbs_type}",
                        "--caller=Dora Dropfile")
    try:
        caller = SocketCaller(launcher.port)
        caller.answer_all(bbs_type)
        caller.store()
        caller.quit()
        caller.hang_up()
        log = read_stored(door_dir, "VEKBBS.LOG").upper()
        wanted = f"DORA DROPFILE : HARBOUR {bbs_type}\r\n".encode() * 2
        if log != wanted:
            failures.append(f"{bbs_type}: the log holds {log!r}")
    except (AssertionError, OSError) as failure:
        failures.append(f"{bbs_type}: {failure}")
    finally:
        launcher.stop()
        shutil.rmtree(door_dir, ignore_errors=True)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    launcher, vekbbs = (os.path.abspath(path) for path in sys.argv[1:])
    failures = []
    threads = [threading.Thread(target=call, args=(launcher, vekbbs, bbs_type, failures))
               for bbs_type in TYPES]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for failure in sorted(failures):
        print("FAIL", failure)
    print(f"{len(TYPES) - len(failures)} of {len(TYPES)} drop files read")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
