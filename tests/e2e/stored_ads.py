"""A node's advertisement files as the end-to-end tests make and check them: a node directory
with a drop file, and the stored files read back block by block, each checked whole."""

import os
import tempfile

STARS = " " + "*" * 53
WHITE = "\x1b[1;37m"
LABELS = ("BBS Name          : ", "Sysop Name        : ", "Phone Numbers     : ",
          "Hours             : ", "Baud Rates        : ", "Other Information : ")
SAUCE = "\x1aSAUCE00" + "s" * 121  # what an ANSI editor leaves after a drawing
STORED = ("ALLADS.ASC", "ALLADS.ANS", "VEKBBS.LOG", "LASTAD.ASC", "LASTAD.ANS")


def make_node(root, paths=None, config=""):
    lines = [""] * 21
    lines[1], lines[5], lines[10], lines[15], lines[19], lines[20] = (
        "COM1:", "19200", "Joe Caller", "100", "60", "GR")
    paths = paths or {name: name for name in STORED}
    settings = [".\\", paths["VEKBBS.LOG"], paths["ALLADS.ANS"], paths["ALLADS.ASC"],
                paths["LASTAD.ANS"], paths["LASTAD.ASC"]]
    node = tempfile.mkdtemp(prefix="node-", dir=root)
    files = {
        "VEK1.CTL": "BBSTYPE DOORSYS\r\n" + config,
        "DOOR.SYS": "".join(line + "\r\n" for line in lines[1:]),
        "VEKBBS.DAT": "".join(line + "\r\n" for line in settings),
    }
    for name, text in files.items():
        write(node, name, text)
    return node


def write(node, name, text):
    with open(os.path.join(node, name), "w", newline="", encoding="latin-1") as f:
        f.write(text)


def read(node, name):
    path = os.path.join(node, name)
    if not os.path.exists(path):
        return None
    with open(path, newline="", encoding="latin-1") as f:
        return f.read()


def empty_files(node, where=""):
    for name in ("VEKBBS.LOG", "ALLADS.ASC"):
        write(node, where + name, "")
    write(node, where + "ALLADS.ANS", SAUCE)


def block(name, ansi):
    """An advertisement of these plain texts as the door stores it."""
    lines = [" ", STARS, " "] + [(WHITE if ansi else "") + label + name for label in LABELS]
    return "".join(line + "\r\n" for line in lines)


def stored_files(node, names):
    """The files as the door leaves them after storing these advertisements in turn."""
    write(node, "ALLADS.ASC", "".join(block(name, False) for name in names))
    write(node, "ALLADS.ANS", "".join(block(name, True) for name in names) + SAUCE)
    write(node, "VEKBBS.LOG", "".join(f"JOE CALLER : {name}\r\n" * 2 for name in names))
    write(node, "LASTAD.ASC", block(names[-1], False))
    write(node, "LASTAD.ANS", block(names[-1], True))


def blocks(text, ansi):
    """The BBS names of a file of advertisements, every block checked whole."""
    if text is None:
        return []
    assert text == "" or text.endswith("\r\n"), f"a line is cut: {text[-40:]!r}"
    lines = text.split("\r\n")[:-1]
    assert len(lines) % 9 == 0, f"{len(lines)} lines is no number of blocks"
    names = []
    for start in range(0, len(lines), 9):
        block_lines = lines[start:start + 9]
        assert block_lines[:3] == [" ", STARS, " "], f"block head {block_lines[:3]!r}"
        for line, label in zip(block_lines[3:], LABELS):
            assert line.startswith((WHITE if ansi else "") + label), f"line {line!r}"
        names.append(block_lines[3][len((WHITE if ansi else "") + LABELS[0]):])
    return names


def whole(node, where="", newest_coded=False):
    """Checks the stored files whole; gives the advertisements' names in order. With
    newest_coded the newest one may hold colour codes, which only its ANSI copies and its
    first log line keep: those are checked for their place, not their text."""
    ansi = read(node, where + "ALLADS.ANS")
    mark = ansi.find("\x1a")
    assert mark >= 0 and ansi[mark:] == SAUCE, f"the drawing's end lost: {ansi[-20:]!r}"
    names = blocks(read(node, where + "ALLADS.ASC"), False)
    ansi_names = blocks(ansi[:mark], True)
    log = read(node, where + "VEKBBS.LOG")
    last = [blocks(read(node, where + name), name.endswith(".ANS"))
            for name in ("LASTAD.ASC", "LASTAD.ANS")]
    kept = names[:-1] if newest_coded else names
    assert len(ansi_names) == len(names) and ansi_names[:len(kept)] == kept, \
        "the two files of all advertisements differ"
    expected_log = "".join(f"JOE CALLER : {name}\r\n" * 2 for name in kept)
    assert log.startswith(expected_log), f"log {log!r}"
    if newest_coded:
        rest = log[len(expected_log):].split("\r\n")
        assert len(rest) == 3 and rest[0].startswith("JOE CALLER : ") and \
            rest[1] == f"JOE CALLER : {names[-1]}" and rest[2] == "", f"log ends {rest!r}"
        assert last[0] == names[-1:] and len(last[1]) == 1, f"last advertisement {last}"
    else:
        if log != expected_log:
            at = next((n for n, (a, b) in enumerate(zip(log, expected_log)) if a != b),
                      min(len(log), len(expected_log)))
            raise AssertionError(f"log {log[at - 40:at + 80]!r} at byte {at}, not "
                                 f"{expected_log[at - 40:at + 80]!r}")
        assert last[0] == last[1] == names[-1:], f"last advertisement {last} of {names}"
    return names


def untouched(node, before, where=""):
    for name in STORED:
        assert read(node, where + name) == before[name], f"{name} changed"


def snapshot(node, where=""):
    return {name: read(node, where + name) for name in STORED}
