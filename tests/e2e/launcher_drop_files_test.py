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
from checks import check, summary  # noqa: E402
from launcher_node import Launcher, SocketCaller, make_door_dir, read_stored  # noqa: E402

TYPES = ["DOORSYS", "WC30", "DOOR32", "QUICK", "RBBS", "WWIV", "TRIBBS", "SPITFIRE", "2AM",
         "CALLINFO", "PHOENIX"]


def call(launcher_path, vekbbs, bbs_type, found):
    """One caller on a node of bbs_type; found[bbs_type] is what was wrong, or None."""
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
        found[bbs_type] = None if log == wanted else f"the log holds {log!r}"
    except (AssertionError, OSError) as failure:
        found[bbs_type] = str(failure)
    finally:
        launcher.stop()
        shutil.rmtree(door_dir, ignore_errors=True)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    launcher, vekbbs = (os.path.abspath(path) for path in sys.argv[1:])
    found = {}
    threads = [threading.Thread(target=call, args=(launcher, vekbbs, bbs_type, found))
               for bbs_type in TYPES]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    results = []
    for bbs_type in TYPES:
        wrong = found.get(bbs_type, "the call broke off")
        check(results, f"{bbs_type}: a call, the caller named by the drop file", wrong is None,
              wrong)
    return summary(results)


if __name__ == "__main__":
    sys.exit(main())
