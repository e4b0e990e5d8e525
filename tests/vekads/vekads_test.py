#!/usr/bin/env python3
"""The built vekads on a node's advertisement files, beside the built door.

    vekads_test.py VEKADS VEKBBS CASE

fixture: list, search, show and delete on files with colour codes, CP437 art, a drawing's end
mark and SAUCE record, LF-only lines and a block cut short in one file; read commands change
no byte. bad_input: each mistake gives one line on standard error, a non-zero exit code and
no change. race: 25 doors store while vekads deletes, again and again; afterwards every file is
whole, the deleted advertisements are gone and every other one is stored once. kills: vekads
delete killed (SIGKILL) at random moments; the next door store, or the next vekads delete,
puts back what it left, and a listing meanwhile changes nothing.
"""

import json
import os
import pty
import random
import select
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

from checks import check, summary  # noqa: E402
from store_faults_test import FIELDS, Door  # noqa: E402
from stored_ads import (LABELS, SAUCE, STARS, STORED, WHITE, make_node, read,  # noqa: E402
                        snapshot, untouched, write)

CODES = {"1": "0;34", "2": "0;32", "3": "0;36", "4": "0;31", "5": "0;35", "6": "0;33",
         "7": "0;37", "8": "1;30", "9": "1;34", "0": "1;32", "!": "1;36", "@": "1;31",
         "#": "1;35", "$": "1;33", "%": "1;37"}
JOURNAL = "ALLADS.UND"
TIMEOUT = 20


def ansi_of(coded):
    """A coded text's ANSI form, as the door writes it into the ANSI files."""
    out, i = "", 0
    while i < len(coded):
        if coded[i] == "`" and i + 1 < len(coded) and coded[i + 1] in CODES:
            out += f"\x1b[{CODES[coded[i + 1]]}m"
            i += 2
        else:
            out += coded[i]
            i += 1
    return out


def strip(coded):
    out, i = "", 0
    while i < len(coded):
        if coded[i] == "`":
            i += 2
        else:
            out += coded[i]
            i += 1
    return out


def ad_block(fields, ansi, end="\r\n", other_as_typed=False):
    """The block the door stores for these typed fields."""
    values = list(fields)
    if ansi:
        values = [ansi_of(v) for v in values[:5]] + [
            ansi_of(values[5]) if other_as_typed else strip(values[5])]
    else:
        values = [strip(v) for v in values]
    lines = [" ", STARS, " "] + [(WHITE if ansi else "") + label + value
                                 for label, value in zip(LABELS, values)]
    return "".join(line + end for line in lines)


def run(vekads, node, *args, stdin=subprocess.DEVNULL):
    done = subprocess.run([vekads, *args], cwd=node, stdin=stdin, capture_output=True,
                          timeout=TIMEOUT)
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")


def names_in(text, ansi):
    """The BBS names of a file of advertisements the door wrote, every block checked whole."""
    assert text == "" or text.endswith("\r\n"), f"a line is cut: {text[-60:]!r}"
    lines = text.split("\r\n")[:-1]
    assert len(lines) % 9 == 0, f"{len(lines)} lines is no number of blocks"
    names = []
    for start in range(0, len(lines), 9):
        block = lines[start:start + 9]
        assert block[:3] == [" ", STARS, " "], f"block head {block[:3]!r}"
        for line, label in zip(block[3:], LABELS):
            assert line.startswith((WHITE if ansi else "") + label), f"line {line!r}"
        names.append(block[3][len((WHITE if ansi else "") + LABELS[0]):])
    return names


def stored(node):
    """The advertisements' names in both files of all advertisements, which must agree, and
    the last advertisement, which must be the newest one (or none)."""
    ansi = read(node, "ALLADS.ANS")
    mark = ansi.find("\x1a")
    assert mark >= 0 and ansi[mark:] == SAUCE, f"the drawing's end lost: {ansi[-20:]!r}"
    names = names_in(read(node, "ALLADS.ASC"), False)
    assert names_in(ansi[:mark], True) == names, "the two files of all advertisements differ"
    for name in ("LASTAD.ASC", "LASTAD.ANS"):
        assert names_in(read(node, name), name.endswith("ANS")) == names[-1:], \
            f"{name} is not the newest of {names[-3:]}"
    return names


def node_of(root, names):
    """A node whose files hold these advertisements, as the door stores FIELDS after each name."""
    node = make_node(root)
    blocks = {ansi: "".join(ad_block((name, *FIELDS), ansi) for name in names) for ansi in (0, 1)}
    write(node, "ALLADS.ASC", blocks[0])
    write(node, "ALLADS.ANS", blocks[1] + SAUCE)
    write(node, "VEKBBS.LOG", "".join(f"JOE CALLER : {name}\r\n" * 2 for name in names))
    write(node, "LASTAD.ASC", ad_block((names[-1], *FIELDS), False) if names else "")
    write(node, "LASTAD.ANS", ad_block((names[-1], *FIELDS), True, other_as_typed=True)
          if names else "")
    return node


# --- fixture ----------------------------------------------------------------------------

GOLD = ("`$Gold `!Mine", "Sam `%Sysop", "555-0101", "24h", "14400", "`4Fido`2net")
ART = ("Art \xb0\xb1\xb2\xdb Board", "Ann", "555-0202", "nights", "2400", "\xc9\xcd\xbb")
LOST = ("Lost BBS", "Lou", "555-0303", "", "", "")
BETA = ("Beta Board", "Bob", "555-0404", "", "9600", "`2Echo`%mail")


def fixture_node(root):
    node = make_node(root)
    cut = "\r\n".join(ad_block(LOST, False).split("\r\n")[:5]) + "\r\n"  # a block cut short
    write(node, "ALLADS.ASC", ad_block(GOLD, False) + ad_block(ART, False) + cut +
          ad_block(BETA, False, end="\n"))
    write(node, "ALLADS.ANS", ad_block(GOLD, True) + ad_block(ART, True) + ad_block(LOST, True) +
          ad_block(BETA, True) + SAUCE)
    write(node, "LASTAD.ASC", ad_block(BETA, False))
    write(node, "LASTAD.ANS", ad_block(BETA, True, other_as_typed=True))
    write(node, "VEKBBS.LOG", "JOE CALLER : `$Gold `!Mine\r\nJOE CALLER : Gold Mine\r\n")
    return node


def on_terminal(vekads, node, args, answer):
    """vekads on a pty, answering its question; gives the exit code and all it showed."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(node)
        os.execv(vekads, [vekads, *args])
    shown = b""
    answered = False
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            shown += chunk
        if not answered and shown.endswith(b"[y/N] "):
            os.write(fd, answer.encode())
            answered = True
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    return os.waitstatus_to_exitcode(status), shown.decode("utf-8")


def pad(text, width):
    return text + " " * max(0, width - len(text))


def row(number, name, sysop, phone, note=""):
    return f"{number:5}  {pad(name, 30)}  {pad(sysop, 22)}  {phone}{note}"


def fixture(vekads, vekbbs, root, results):
    node = fixture_node(root)
    before = snapshot(node)
    art = "Art ░▒▓█ Board"

    code, out, err = run(vekads, node, "list")
    assert (code, err) == (0, ""), (code, err)
    assert out.split("\n") == [
        row(1, "Gold Mine", "Sam Sysop", "555-0101"),
        row(2, art, "Ann", "555-0202"),
        "       ALLADS.ASC: not an advertisement (lines 19–23)",
        row(3, "Lost BBS", "Lou", "555-0303", "  [only in ALLADS.ANS]"),
        row(4, "Beta Board", "Bob", "555-0404"),
        "       ALLADS.ANS: not an advertisement (line 37)",
        ""], out

    code, out, err = run(vekads, node, "list", "--json")
    ads = json.loads(out)
    assert code == 0 and [ad["number"] for ad in ads] == [1, 2, 3, 4], out
    assert ads[0]["bbs_name"] == {"typed": "`$Gold `!Mine", "plain": "Gold Mine"}, ads[0]
    assert ads[0]["sysop_name"] == {"typed": "Sam `%Sysop", "plain": "Sam Sysop"}, ads[0]
    # The file of all advertisements keeps the other information without its codes.
    assert ads[0]["other_information"] == {"typed": "Fidonet", "plain": "Fidonet"}, ads[0]
    assert ads[1]["bbs_name"]["plain"] == art and ads[1]["other_information"]["plain"] == "╔═╗"
    assert (ads[2]["in_ascii_file"], ads[2]["in_ansi_file"]) == (False, True), ads[2]
    # The newest one's is as typed in the last-advertisement file.
    assert ads[3]["other_information"] == {"typed": "`2Echo`%mail", "plain": "Echomail"}, ads[3]
    assert err.count("not an advertisement") == 2, err

    code, out, _ = run(vekads, node, "list", "--format=tsv")
    assert code == 0 and out.split("\n")[0] == \
        "1\tGold Mine\tSam Sysop\t555-0101\t24h\t14400\tFidonet", out
    assert len(out.split("\n")) == 5, out

    for text, numbers in (("gold", [1]), ("SYSOP", [1]), ("`$", [1]), ("░▒", [2]),
                          ("555-0", [1, 2, 3, 4]), ("9600", [4]), ("echo`%", [4]), ("nowhere", [])):
        code, out, err = run(vekads, node, "search", text, "--json")
        assert (code, err) == (0, "") and [ad["number"] for ad in json.loads(out)] == numbers, \
            (text, out, err)

    code, out, _ = run(vekads, node, "show", "1")
    assert code == 0 and out == ansi_of(ad_block(GOLD, True)) + "\x1b[0m", repr(out)
    assert "\x1b[1;33mGold \x1b[1;36mMine" in out
    code, out, _ = run(vekads, node, "show", "2", "4")
    assert code == 0 and "BBS Name          : Art ░▒▓█ Board" in out and \
        out.index("Art") < out.index("Beta"), repr(out)
    done = subprocess.run([vekads, "show", "--raw", "2"], cwd=node, capture_output=True)
    assert done.stdout == ad_block(ART, True).encode("latin-1"), done.stdout
    untouched(node, before)
    assert sorted(os.listdir(node)) == sorted(STORED + ("VEK1.CTL", "DOOR.SYS", "VEKBBS.DAT"))

    # On a terminal delete asks, and no deletes nothing.
    code, out = on_terminal(vekads, node, ["delete", "1", "2"], "n\r")
    assert code == 1 and out == "1  Gold Mine  (Sam Sysop)\r\n2  " + art + "  (Ann)\r\n" \
        "Delete these advertisements? [y/N] n\r\nNothing deleted.\r\n", (code, out)
    untouched(node, before)
    # The advertisement found in the ANSI file alone goes from it alone.
    code, out = on_terminal(vekads, node, ["delete", "3"], "y\r")
    assert code == 0 and out.endswith("[y/N] y\r\nDeleted 3  Lost BBS  (Lou)\r\n"), (code, out)
    assert read(node, "ALLADS.ASC") == before["ALLADS.ASC"]
    assert read(node, "ALLADS.ANS") == before["ALLADS.ANS"].replace(ad_block(LOST, True), "")
    # The newest goes: the one before it is the last advertisement now; the log stays.
    code, out, err = run(vekads, node, "delete", "--yes", "3")
    assert (code, out) == (0, "Deleted 3  Beta Board  (Bob)\n"), (code, out, err)
    assert read(node, "LASTAD.ASC") == ad_block(ART, False)
    assert read(node, "LASTAD.ANS") == ad_block(ART, True)
    assert read(node, "VEKBBS.LOG") == before["VEKBBS.LOG"]
    code, out, err = run(vekads, node, "delete", "2", "1", "--yes")
    assert code == 0 and out == "Deleted 2  Art ░▒▓█ Board  (Ann)\nDeleted 1  Gold Mine  (Sam Sysop)\n"
    # What is no advertisement stays, and none is left to be the last.
    cut_part = before["ALLADS.ASC"][len(ad_block(GOLD, False) + ad_block(ART, False)):]
    assert read(node, "ALLADS.ASC") == cut_part[:cut_part.index(" \n")], read(node, "ALLADS.ASC")
    assert read(node, "ALLADS.ANS") == SAUCE
    assert read(node, "LASTAD.ASC") == read(node, "LASTAD.ANS") == ""
    code, out, err = run(vekads, node, "list")
    assert out == "       ALLADS.ASC: not an advertisement (lines 1–5)\n" \
        "       ALLADS.ANS: not an advertisement (line 1)\n", out
    assert sorted(os.listdir(node)) == sorted(STORED + ("VEK1.CTL", "DOOR.SYS", "VEKBBS.DAT"))

    # Stores after the deletions go on as before.
    door = Door(vekbbs, node)
    try:
        door.store("after")
        assert door.quit() == 0
    finally:
        door.close()
    code, out, _ = run(vekads, node, "list", "--format=tsv")
    assert out == "1\tafter\t" + "\t".join(FIELDS) + "\n", out


# --- bad input --------------------------------------------------------------------------

def settings_line(node, index, value):
    lines = read(node, "VEKBBS.DAT").split("\r\n")
    lines[index] = value
    write(node, "VEKBBS.DAT", "\r\n".join(lines))


def bad_input(vekads, vekbbs, root, results):
    empty = tempfile.mkdtemp(prefix="not-a-node-", dir=root)
    cases = [
        # (what, change to the node, arguments, exit code, words of the one line)
        ("a number out of range", None, ["show", "7"], 1, "no advertisement 7"),
        ("numbers out of range", None, ["delete", "--yes", "2", "8", "9"], 1,
         "no advertisements 8, 9: they are numbered 1 to 3"),
        ("no number", None, ["delete", "--yes", "0"], 1, "\"0\" is no advertisement number"),
        ("a word for a number", None, ["show", "two"], 1, "\"two\" is no advertisement number"),
        ("no numbers", None, ["delete", "--yes"], 1, "which advertisements?"),
        ("list with arguments", None, ["list", "1"], 1, "list takes no arguments"),
        ("a missing file", lambda n: os.remove(os.path.join(n, "ALLADS.ANS")), ["list"], 1,
         "ALLADS.ANS (all advertisements, ANSI): no such file"),
        ("a missing file, delete", lambda n: os.remove(os.path.join(n, "ALLADS.ASC")),
         ["delete", "--yes", "1"], 1, "ALLADS.ASC (all advertisements, ASCII): no such file"),
        ("a directory not a node", None, ["list", f"--dir={empty}"], 1, "not a node directory"),
        ("a directory that is not there", None, ["list", f"--dir={empty}/gone"], 1,
         "No such file or directory"),
        ("a path that is a directory",
         lambda n: (os.mkdir(os.path.join(n, "ADSDIR")), settings_line(n, 3, "ADSDIR")),
         ["delete", "--yes", "1"], 1, "ADSDIR (all advertisements, ASCII): a directory, not a file"),
        ("a path that is a device", lambda n: settings_line(n, 2, "\\dev\\zero"), ["list"], 1,
         "\\dev\\zero (all advertisements, ANSI): a device, not a file"),
        ("a drive with no mapping", lambda n: settings_line(n, 3, "D:\\ADS\\ALLADS.ASC"),
         ["list"], 1, "D:\\ADS\\ALLADS.ASC (all advertisements, ASCII): no such directory"),
        ("a malformed drive", None, ["list", "--drive=C"], 2, "--drive=C: a drive is a letter"),
        ("no settings lines", lambda n: write(n, "VEKBBS.DAT", ".\\\r\n"), ["list"], 1,
         "lines 3 and 4 name no files"),
        ("no command", None, [], 2, "which command?"),
        ("no such command", None, ["purge"], 2, "\"purge\" is no command"),
        ("no such option", None, ["list", "--colour"], 2, "--colour: no such option"),
        ("a bad form", None, ["list", "--format=xml"], 2, "text, tsv or json"),
        ("delete with no one to ask", None, ["delete", "1"], 1, "give --yes"),
    ]
    for what, change, args, exit_code, words in cases:
        node = node_of(root, ["one", "two", "three"])
        if change:
            change(node)
        before = {name: read(node, name) for name in os.listdir(node)
                  if os.path.isfile(os.path.join(node, name))}
        code, out, err = run(vekads, node, *args)
        after = {name: read(node, name) for name in os.listdir(node)
                 if os.path.isfile(os.path.join(node, name))}
        check(results, what,
              code == exit_code and err.count("\n") == 1 and err.startswith("vekads: ") and
              words in err and out == "" and after == before,
              f"exit {code} (not {exit_code}), {err!r}, {out!r}" +
              ("" if after == before else ", files changed"))
    # A write that fails part way (a file size limit, as a full disk) is put back at once.
    node = node_of(root, [f"ad {n}" for n in range(50)])
    before = snapshot(node)
    limit = os.path.getsize(os.path.join(node, "ALLADS.ANS")) - 1000

    def limited():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    done = subprocess.run([vekads, "delete", "--yes", "1"], cwd=node, capture_output=True,
                          text=True, preexec_fn=limited, timeout=TIMEOUT)
    journal_left = os.path.exists(os.path.join(node, JOURNAL))
    check(results, "a write that fails part way",
          done.returncode == 1 and "could not be written" in done.stderr and
          snapshot(node) == before and not journal_left,
          f"exit {done.returncode}, {done.stderr!r}, journal left: {journal_left}")
    # Mapped, the drive letter finds the file.
    node = node_of(root, ["one"])
    os.mkdir(os.path.join(node, "ads"))
    shutil.move(os.path.join(node, "ALLADS.ASC"), os.path.join(node, "ads", "allads.asc"))
    settings_line(node, 3, "D:\\ADS\\ALLADS.ASC")
    code, out, err = run(vekads, node, "list", "--format=tsv", f"--drive=d:{node}")
    check(results, "a mapped drive finds the file", (code, out.split("\t")[:2]) == (0, ["1", "one"]),
          f"{code} {out!r} {err!r}")


# --- doors storing while vekads deletes ---------------------------------------------------

DOORS = 25
ROUNDS = 3
OLD = 400


def race(vekads, vekbbs, root, results):
    for round_number in range(ROUNDS):
        old = [f"old {round_number}.{n}" for n in range(OLD)]
        node = node_of(root, old)
        new = [f"new {round_number}.{n}" for n in range(DOORS)]
        failures = []

        def store(name):
            door = Door(vekbbs, node)
            try:
                door.store(name)
                assert door.quit() == 0
            except Exception as failure:  # noqa: BLE001: reported below
                failures.append(f"{name}: {failure}")
            finally:
                door.close()

        doors = [threading.Thread(target=store, args=(name,)) for name in new]
        deleted = []
        # The oldest goes again and again, and some from the middle: one deletion as each door
        # starts to store, then more while any still stores.
        choices = (["1"], ["1"], ["5", "9"], ["1"], ["3"], ["1", "2"])
        turn = 0
        while turn < len(doors) or any(door.is_alive() for door in doors):
            if turn < len(doors):
                doors[turn].start()
            elif len(deleted) >= OLD - 20:
                break
            numbers = choices[turn % len(choices)]
            turn += 1
            listed = run(vekads, node, "list", "--format=tsv")[1].split("\n")
            names = {line.split("\t")[0]: line.split("\t")[1] for line in listed if line}
            code, out, err = run(vekads, node, "delete", "--yes", *numbers)
            assert code == 0, (code, out, err)
            deleted += [names[number] for number in numbers]
            assert all(name.startswith("old") for name in deleted), deleted
        print(f"round {round_number}: {turn} deletions while the doors stored")
        for door in doors:
            door.join(60)
        assert not failures, failures
        names = stored(node)
        assert sorted(names) == sorted(set(old) - set(deleted) | set(new)), names
        assert names[:OLD - len(deleted)] == [name for name in old if name not in deleted]
        assert not os.path.exists(os.path.join(node, JOURNAL))
        # The newest goes: the one before it becomes the last advertisement.
        assert run(vekads, node, "delete", "--yes", str(len(names)))[0] == 0
        assert stored(node) == names[:-1]
        log = read(node, "VEKBBS.LOG")
        assert all(log.count(f" : {name}\r\n") == 2 for name in old + new), "the log lost lines"


# --- vekads killed while it deletes -----------------------------------------------------

KILLS = 40
KILL_ADS = 3000


def kills(vekads, vekbbs, root, results):
    rng = random.Random(22)
    names = [f"ad {n}" for n in range(KILL_ADS)]
    node = node_of(root, names)
    # How long a whole deletion takes here, so that the kills fall across all of it.
    spans = []
    for _ in range(3):
        copy = shutil.copytree(node, node + "-copy")
        start = time.monotonic()
        assert run(vekads, copy, "delete", "--yes", "1")[0] == 0
        spans.append(time.monotonic() - start)
        shutil.rmtree(copy)
    span = sorted(spans)[1]
    killed_mid_change = 0
    for attempt in range(KILLS):
        victim = names[0] if attempt % 3 else names[-1]
        number = "1" if attempt % 3 else str(len(names))
        process = subprocess.Popen([vekads, "delete", "--yes", number], cwd=node,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if attempt % 4 == 3:
            # Some kills wait for the journal, to fall while the files are changed.
            journal = os.path.join(node, JOURNAL)
            deadline = time.monotonic() + span * 3
            while not os.path.exists(journal) and process.poll() is None and \
                    time.monotonic() < deadline:
                pass
            # at once, or a little later, while the change may still go on
            time.sleep(0 if attempt % 8 == 3 else rng.uniform(0.0, span / 50))
        else:
            time.sleep(rng.uniform(0.0, span))
        process.send_signal(signal.SIGKILL)
        process.wait()
        journal_left = os.path.exists(os.path.join(node, JOURNAL))
        if journal_left:
            killed_mid_change += 1
            # A listing reads, says a change was stopped, and changes nothing.
            before = snapshot(node)
            code, _, err = run(vekads, node, "list")
            assert code == 0 and "stopped part way" in err, err
            untouched(node, before)
            assert os.path.exists(os.path.join(node, JOURNAL))
        # The next change puts back what the kill left: a door's store or vekads's deletion
        # of advertisement 2. Either the victim stayed in every file or it went from all.
        stayed, went = names, [name for name in names if name != victim]
        if attempt % 2:
            door = Door(vekbbs, node)
            try:
                door.store(f"stored {attempt}")
                assert door.quit() == 0
            finally:
                door.close()
            stayed, went = stayed + [f"stored {attempt}"], went + [f"stored {attempt}"]
        else:
            code, _, err = run(vekads, node, "delete", "--yes", "2")
            assert code == 0 and ("put back" in err) == journal_left, err
            stayed, went = stayed[:1] + stayed[2:], went[:1] + went[2:]
        now = stored(node)
        assert not os.path.exists(os.path.join(node, JOURNAL))
        assert now in (stayed, went), f"after kill {attempt}: {now[:3]}...{now[-3:]}"
        names = now
    print(f"{KILLS} kills, {killed_mid_change} of them part way through the change")
    assert killed_mid_change > 0, "no kill came while the files were changed"


CASES = {"fixture": fixture, "bad_input": bad_input, "race": race, "kills": kills}


def main():
    vekads, vekbbs, case = (os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]),
                            sys.argv[3])
    root = tempfile.mkdtemp(prefix="vekads-test-")
    results = []
    try:
        CASES[case](vekads, vekbbs, root, results)
        check(results, case, True)
    except AssertionError as failure:
        check(results, case, False, str(failure))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return summary(results)


if __name__ == "__main__":
    sys.exit(main())
