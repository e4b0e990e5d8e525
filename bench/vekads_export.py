#!/usr/bin/env python3
"""Measures `vekads export` of a large node from outside, beside `grep -c` over the same
ANSI file in the same run.

  vekads_export.py VEKADS [ADS] [RUNS]

A scratch node holds ADS advertisements (100 000 unless given), each with colour codes in its
BBS name and CP437 art in its other information, as the door stores them; the page, the text
list and the pictures each take the best of RUNS runs (3 unless given), with the run's peak
memory (GNU time, Debian's package time). The pictures are measured on a tenth of the
advertisements: one file each, the first export of them into an empty directory.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

WHITE = "\x1b[1;37m"
LABELS = ("BBS Name          : ", "Sysop Name        : ", "Phone Numbers     : ",
          "Hours             : ", "Baud Rates        : ", "Other Information : ")
HEAD = " \r\n " + "*" * 53 + "\r\n \r\n"


def make_node(root, ads):
    node = os.path.join(root, "node")
    os.mkdir(node)
    ansi, ascii_ = [], []
    for number in range(1, ads + 1):
        name = f"Board {number} <Online> & Co"
        values = ["Joe Sysop", f"555-{number % 10000:04d}", "24 hours", "33600 V.34",
                  "\xc9\xcd\xcd\xbb Files \xb0\xb1\xb2\xdb doors"]
        ascii_.append(HEAD + "".join(label + value + "\r\n"
                                     for label, value in zip(LABELS, ["\xdb\xdb " + name] + values)))
        typed = ["\x1b[0;31m\xdb\xdb\x1b[1;36m " + name] + values
        ansi.append(HEAD + "".join(WHITE + label + value + "\r\n"
                                   for label, value in zip(LABELS, typed)))
    files = {"VEKBBS.DAT": ".\\\r\nVEKBBS.LOG\r\nALLADS.ANS\r\nALLADS.ASC\r\nLASTAD.ANS\r\n"
                           "LASTAD.ASC\r\n",
             "ALLADS.ANS": "".join(ansi), "ALLADS.ASC": "".join(ascii_), "VEKBBS.LOG": ""}
    for name, text in files.items():
        with open(os.path.join(node, name), "w", encoding="latin-1", newline="") as f:
            f.write(text)
    return node


def timed(command):
    """Seconds and peak resident kilobytes of one run, the peak as GNU time reads it (a child
    of this script would start from the script's own peak); the run must succeed."""
    with tempfile.NamedTemporaryFile("r") as peak:
        start = time.perf_counter()
        done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak.name, *command],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        seconds = time.perf_counter() - start
        if done.returncode != 0:
            sys.exit(f"{command[0]} failed: {done.stderr.decode(errors='replace')}")
        return seconds, int(peak.read().split()[-1])


def best(command, runs):
    results = [timed(command) for _ in range(runs)]
    return min(seconds for seconds, _ in results), max(kb for _, kb in results)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    vekads = os.path.abspath(sys.argv[1])
    ads = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    root = tempfile.mkdtemp(prefix="vek-bench-export-")
    try:
        node = make_node(root, ads)
        ansi = os.path.join(node, "ALLADS.ANS")
        megabytes = os.path.getsize(ansi) / 1e6
        grep, _ = best(["grep", "-c", "BBS Name", ansi], runs)
        print(f"{ads} advertisements, ALLADS.ANS {megabytes:.1f} MB; reference: grep -c over it "
              f"{grep:.3f} s")
        for what, option in (("--html", "--html=" + os.path.join(root, "ads.html")),
                             ("--text", "--text=" + os.path.join(root, "ads.txt"))):
            seconds, kb = best([vekads, "--dir=" + node, "export", option], runs)
            print(f"export {what}: {seconds:.3f} s ({seconds / grep:.0f} x grep -c), "
                  f"peak {kb / 1024:.0f} MB")
        print(f"  page {os.path.getsize(os.path.join(root, 'ads.html')) / 1e6:.1f} MB")
        small = make_node(tempfile.mkdtemp(dir=root), max(1, ads // 10))
        pictures = os.path.join(root, "pictures")
        os.mkdir(pictures)
        grep_small, _ = best(["grep", "-c", "BBS Name", os.path.join(small, "ALLADS.ANS")], runs)
        seconds, kb = best([vekads, "--dir=" + small, "export", "--png=" + pictures], 1)
        print(f"export --png of {max(1, ads // 10)}: {seconds:.3f} s, peak {kb / 1024:.0f} MB; "
              f"reference: grep -c over its ANSI file {grep_small:.3f} s")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
