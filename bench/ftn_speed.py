#!/usr/bin/env python3
"""Measures vekads ftn export and import of many advertisements in one packet, each figure
beside a reference measured in the same run.

  ftn_speed.py VEKADS [ADS] [RUNS]

Export: a node whose files hold ADS advertisements (10 000 by default), none exported yet,
writes them all into one packet; beside it `vekads list` over the same files, which reads
what export reads. Import: an empty node takes that packet; beside it Debian's crashmail
tossing the same packet at a hub that passes the area on (when crashmail is installed). Each
figure is the best of RUNS (3) wall times, each run on a fresh copy.
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)

from stored_ads import empty_files, make_node  # noqa: E402
from vekads_speed import node_with  # noqa: E402

LIMIT = 2.0  # seconds, for each of export and import


def ftn_config(node, board, hub, inbound, outbound):
    with open(os.path.join(node, "vekads.ftn"), "w") as f:
        f.write(f"ADDRESS {board}\nHUB {hub}\nPASSWORD PK\nINBOUND {inbound}\n"
                f"OUTBOUND {outbound}\n")


def timed(command, cwd, prepare=None):
    if prepare:
        prepare()
    start = time.perf_counter()
    done = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    took = time.perf_counter() - start
    assert done.returncode == 0, f"{command}: {done.stdout.decode()[-500:]}"
    return took


def main():
    vekads = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    root = tempfile.mkdtemp(prefix="vek-ftn-bench-")
    try:
        source = node_with(root, count)
        box = os.path.join(root, "box")
        export_best = list_best = None
        for run in range(runs):
            node = shutil.copytree(source, os.path.join(root, f"export{run}"))
            os.makedirs(box, exist_ok=True)
            ftn_config(node, "21:1/101", "21:1/100", box, box)
            took = timed([vekads, "ftn", "export"], node)
            export_best = took if export_best is None else min(export_best, took)
            listed = timed([vekads, "list"], node)
            list_best = listed if list_best is None else min(list_best, listed)
            packets = glob.glob(os.path.join(box, "*.pkt"))
            packet = open(packets[0], "rb").read()
            shutil.rmtree(box)
            shutil.rmtree(node)
        print(f"export of {count} advertisements: {export_best:.3f} s "
              f"(vekads list of the same files: {list_best:.3f} s; limit {LIMIT} s)")

        import_best = toss_best = None
        for run in range(runs):
            # The packet as the hub passes it on to board 21:1/102.
            inbound = os.path.join(root, f"in{run}")
            os.makedirs(inbound)
            node = make_node(root)
            empty_files(node)
            ftn_config(node, "21:1/102", "21:1/100", inbound, inbound)
            readdressed = bytearray(packet)
            readdressed[0:4] = (100).to_bytes(2, "little") + (102).to_bytes(2, "little")
            with open(os.path.join(inbound, "0badcafe.pkt"), "wb") as f:
                f.write(readdressed)
            took = timed([vekads, "ftn", "import"], node)
            import_best = took if import_best is None else min(import_best, took)
            shutil.rmtree(node)
            shutil.rmtree(inbound)
            if shutil.which("crashmail"):
                tossed = toss(root, run, packet)
                toss_best = tossed if toss_best is None else min(toss_best, tossed)
        reference = (f"crashmail tossing the same packet: {toss_best:.3f} s"
                     if toss_best is not None else "crashmail not installed")
        print(f"import of {count} advertisements: {import_best:.3f} s ({reference}; "
              f"limit {LIMIT} s)")
        return 0 if export_best <= LIMIT and import_best <= LIMIT else 1
    finally:
        shutil.rmtree(root, ignore_errors=True)


def toss(root, run, packet):
    hub = os.path.join(root, f"hub{run}")
    for sub in ("inbound", "outbound", "tmp", "packets", "db", "bad", "netmail"):
        os.makedirs(os.path.join(hub, sub))
    prefs = os.path.join(hub, "crashmail.prefs")
    with open(prefs, "w") as f:
        f.write(f'SYSOP "Hub"\nLOGFILE "{hub}/crashmail.log"\nDUPEFILE "{hub}/db/dupes" 20000\nDUPEMODE KILL\n'
                f'DEFAULTZONE 21\nINBOUND "{hub}/inbound"\nOUTBOUND "{hub}/outbound"\n'
                f'TEMPDIR "{hub}/tmp"\nCREATEPKTDIR "{hub}/tmp"\nPACKETDIR "{hub}/packets"\n'
                f'AKA 21:1/100\nDOMAIN "fidonet"\nNODE 21:1/101 "" "PK"\nNODE 21:1/102 "" "PK"\n'
                f'NETMAIL "NETMAIL" 21:1/100 MSG "{hub}/netmail"\n'
                f'AREA "BAD" 21:1/100 MSG "{hub}/bad"\nAREA "VEKADS" 21:1/100\n'
                f'EXPORT 21:1/101 21:1/102\n')
    with open(os.path.join(hub, "inbound", "0badcafe.pkt"), "wb") as f:
        f.write(packet)
    took = timed(["crashmail", "SETTINGS", prefs, "TOSS", "SCAN"], hub)
    assert os.listdir(os.path.join(hub, "packets")), "crashmail passed nothing on"
    return took


if __name__ == "__main__":
    sys.exit(main())
