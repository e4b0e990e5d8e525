#!/usr/bin/env python3
"""`vekads export` of a node whose files hold colour codes, CP437 art, a block cut short and a
SAUCE record: the web page in a real browser (Debian's chromium, headless), the pictures
pixel by pixel against the PC's colours, the text list, and bad targets.

    export_test.py VEKADS

Without chromium on PATH the browser's checks are skipped (exit code 77); the rest still run.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_pixels  # noqa: E402

SKIPPED = 77
WHITE = "\x1b[1;37m"
LABELS = ("BBS Name          : ", "Sysop Name        : ", "Phone Numbers     : ",
          "Hours             : ", "Baud Rates        : ", "Other Information : ")
HEAD = " \r\n " + "*" * 53 + "\r\n \r\n"
SAUCE = "\x1aSAUCE00" + "s" * 121

# The PC's colours as libansilove draws them and the page shows them.
BLACK, RED, LIGHT_BLUE, YELLOW, WHITE_RGB = (
    (0, 0, 0), (170, 0, 0), (85, 85, 255), (255, 255, 85), (255, 255, 255))
CELL_WIDTH, CELL_HEIGHT, BLOCK_ROWS = 8, 16, 9

# Each advertisement: its fields plain, and the BBS name as the ANSI file holds it.
ADS = [
    {"plain": ["\xdb\xdb\xdb Red Board", "Joe Sysop", "555-0100", "24h", "33600", "Files"],
     "name_ansi": "\x1b[0;31m\xdb\xdb\xdb\x1b[1;37m Red Board"},
    {"plain": ["Art Board", "Ann", "555-0101", "nights", "14400",
               "\xc9\xcd\xcd\xbb \xb0\xb1\xb2\xdb"],
     "name_ansi": "\x1b[1;33mArt Board"},
    {"plain": ["\xdb\xdb\xdb\xdb Blue <Board> & Co", "Bob", "555-0102", "24h", "2400",
               "Doors"],
     "name_ansi": "\x1b[1;34m\xdb\xdb\xdb\xdb\x1b[1;37m Blue <Board> & Co"},
]


def ascii_block(ad):
    return HEAD + "".join(label + value + "\r\n" for label, value in zip(LABELS, ad["plain"]))


def ansi_block(ad):
    values = [ad["name_ansi"]] + ad["plain"][1:]
    return HEAD + "".join(WHITE + label + value + "\r\n" for label, value in zip(LABELS, values))


def write(path, text):
    with open(path, "w", encoding="latin-1", newline="") as f:
        f.write(text)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def make_node(root):
    node = os.path.join(root, "node")
    os.mkdir(node)
    write(os.path.join(node, "VEKBBS.DAT"), ".\\\r\nVEKBBS.LOG\r\nALLADS.ANS\r\nALLADS.ASC\r\n"
          "LASTAD.ANS\r\nLASTAD.ASC\r\n")
    cut_short = HEAD + WHITE + LABELS[0] + "Half a Board\r\n"
    write(os.path.join(node, "ALLADS.ANS"),
          ansi_block(ADS[0]) + ansi_block(ADS[1]) + cut_short + ansi_block(ADS[2]) + SAUCE)
    write(os.path.join(node, "ALLADS.ASC"), "".join(ascii_block(ad) for ad in ADS))
    write(os.path.join(node, "VEKBBS.LOG"), "")
    return node


def check(results, name, condition, detail=""):
    results.append((name, condition))
    print(f"{'ok  ' if condition else 'FAIL'} {name}" + (f": {detail}" if detail and not condition
                                                          else ""))


def run(vekads, node, *arguments):
    return subprocess.run([vekads, "--dir=" + node, "export", *arguments], capture_output=True,
                          timeout=120)


def node_files(node):
    return {name: read_bytes(os.path.join(node, name)) for name in sorted(os.listdir(node))}


def check_pictures(results, directory):
    names = sorted(os.listdir(directory))
    check(results, "a picture per advertisement and the list, named after them",
          names == ["ad-00001-red-board.png", "ad-00002-art-board.png",
                    "ad-00003-blue-board-co.png", "all.png"], str(names))
    first = png_pixels.read(os.path.join(directory, "ad-00001-red-board.png"))
    check(results, "a picture is 80 columns of 8 pixels and 9 rows of 16",
          (first.width, first.height) == (80 * CELL_WIDTH, BLOCK_ROWS * CELL_HEIGHT),
          f"{first.width} x {first.height}")

    def cell_middle(png, column, row, top=0):
        return png.pixel(column * CELL_WIDTH + CELL_WIDTH // 2,
                         top + row * CELL_HEIGHT + CELL_HEIGHT // 2)

    # Row 4 of the block (index 3): the label from column 1, the name from column 21.
    check(results, "the red blocks of the first advertisement are the PC's red",
          [cell_middle(first, column, 3) for column in (20, 21, 22)] == [RED] * 3,
          str([cell_middle(first, column, 3) for column in (20, 21, 22)]))
    label = {first.pixel(x, 3 * CELL_HEIGHT + y) for x in range(0, 8 * CELL_WIDTH)
             for y in range(CELL_HEIGHT)}
    check(results, "its label is white on black", label == {WHITE_RGB, BLACK}, str(label))
    check(results, "the screen right of the text is black",
          cell_middle(first, 79, 3) == BLACK and cell_middle(first, 70, 1) == BLACK)
    art = png_pixels.read(os.path.join(directory, "ad-00002-art-board.png"))
    name = {art.pixel(x, 3 * CELL_HEIGHT + y) for x in range(20 * CELL_WIDTH, 29 * CELL_WIDTH)
            for y in range(CELL_HEIGHT)}
    check(results, "a yellow name is the PC's yellow", name == {YELLOW, BLACK}, str(name))
    check(results, "the full block of the CP437 art fills its cell in white",
          {art.pixel(28 * CELL_WIDTH + x, 8 * CELL_HEIGHT + y) for x in range(CELL_WIDTH)
           for y in range(CELL_HEIGHT)} == {WHITE_RGB})
    listed = png_pixels.read(os.path.join(directory, "all.png"))
    check(results, "the list picture holds the three, newest first",
          (listed.width, listed.height) == (640, 3 * BLOCK_ROWS * CELL_HEIGHT)
          and cell_middle(listed, 20, 3) == LIGHT_BLUE
          and cell_middle(listed, 20, 3, top=2 * BLOCK_ROWS * CELL_HEIGHT) == RED,
          f"{listed.width} x {listed.height}")


def chromium():
    for name in ("chromium", "chromium-browser"):
        if shutil.which(name):
            return shutil.which(name)
    return None


def browse(browser, root, page, *what):
    profile = tempfile.mkdtemp(prefix="profile-", dir=root)
    command = [browser, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--user-data-dir=" + profile, "--window-size=900,1400",
               *what, "file://" + page]
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")
    return subprocess.run(command, capture_output=True, timeout=120, cwd=root)


def check_in_browser(results, browser, root, page):
    dom = browse(browser, root, page, "--dump-dom").stdout.decode("utf-8", "replace")
    sections = re.findall(r"<section id=\"ad-(\d+)\">(.*?)</section>", dom, re.S)
    check(results, "the browser finds the three advertisements, newest first",
          [number for number, _ in sections] == ["3", "2", "1"], dom[:300])
    first = re.sub(r"<[^>]+>", "", sections[0][1]) if sections else ""
    check(results, "the first one's text is in the page as a caller sees it",
          "BBS Name          : ████ Blue &lt;Board&gt; &amp; Co" in first
          and "Other Information : Doors" in first, first)
    check(results, "CP437 art reaches the browser as its glyphs", "╔══╗ ░▒▓█" in dom)
    check(results, "no script in the page the browser built", "<script" not in dom)
    check(results, "neither the part cut short nor the SAUCE record is shown",
          "Half a Board" not in dom and "SAUCE" not in dom)

    shot_path = os.path.join(root, "shot.png")
    browse(browser, root, page, "--screenshot=" + shot_path, "--hide-scrollbars")
    shot = png_pixels.read(shot_path)
    rows = {}
    for y in range(shot.height):
        for x in range(shot.width):
            rows.setdefault(shot.pixel(x, y), []).append((x, y))
    check(results, "the screen is black", shot.pixel(2, 2) == BLACK
          and len(rows.get(BLACK, [])) > shot.width * shot.height // 2)
    blue, red = rows.get(LIGHT_BLUE, []), rows.get(RED, [])
    check(results, "the newest one's blocks are the PC's light blue, a solid run",
          len(blue) > 200, f"{len(blue)} light blue pixels")
    check(results, "the oldest one's blocks are the PC's red, further down",
          len(red) > 150 and blue and min(y for _, y in red) > max(y for _, y in blue),
          f"{len(red)} red pixels")
    if blue:
        left, top = min(x for x, _ in blue), min(y for _, y in blue)
        bottom = max(y for _, y in blue)
        labels = [x for x, y in rows.get(WHITE_RGB, []) if top <= y <= bottom]
        check(results, "white label left of the blocks and the white name right of them",
              labels and min(labels) < left and max(labels) > max(x for x, _ in blue))
    yellow = rows.get(YELLOW, [])
    check(results, "the yellow name lies between them",
          yellow and blue and red and max(y for _, y in blue) < min(y for _, y in yellow)
          and max(y for _, y in yellow) < min(y for _, y in red))


def check_bad_targets(results, vekads, root, node):
    before = node_files(node)
    directory = os.path.join(root, "a-directory")
    os.mkdir(directory)
    missing = os.path.join(root, "missing", "ads.html")
    cases = [
        ("the target's directory missing", ["--html=" + missing],
         f"vekads: {missing}: No such file or directory"),
        ("a picture directory missing", ["--png=" + os.path.join(root, "missing")],
         f"vekads: {os.path.join(root, 'missing')}: No such file or directory"),
        ("a directory as the page", ["--html=" + directory],
         f"vekads: {directory}: a directory, not a file"),
        ("a device as the list", ["--text=/dev/null"], "vekads: /dev/null: not a regular file"),
        ("a target nobody may write", ["--html=/sys/vekads-export.html"],
         "vekads: /sys/vekads-export.html: Permission denied"),
        ("one bad target among good ones", ["--html=" + os.path.join(directory, "ads.html"),
                                            "--text=" + missing],
         f"vekads: {missing}: No such file or directory"),
        ("no target", [], "vekads: export: say what to write: --html=FILE, --png=DIR or "
                          "--text=FILE"),
    ]
    for name, arguments, line in cases:
        done = run(vekads, node, *arguments)
        said = done.stderr.decode("utf-8", "replace")
        check(results, name + ": one line, a non-zero exit code",
              done.returncode != 0 and said == line + "\n", f"{done.returncode}: {said!r}")
    check(results, "nothing written beside the bad targets", os.listdir(directory) == []
          and not os.path.exists(os.path.dirname(missing)))
    check(results, "the node's files unchanged", node_files(node) == before)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    vekads = os.path.abspath(sys.argv[1])
    root = tempfile.mkdtemp(prefix="vek-export-")
    results = []
    browser = chromium()
    try:
        node = make_node(root)
        out = os.path.join(root, "out")
        os.makedirs(os.path.join(out, "pictures"))
        page, text = os.path.join(out, "ads.html"), os.path.join(out, "ads.txt")
        done = run(vekads, node, "--html=" + page, "--png=" + os.path.join(out, "pictures"),
                   "--text=" + text)
        check(results, "export ends with exit code 0", done.returncode == 0,
              done.stderr.decode("utf-8", "replace"))
        check(results, "it says the two parts that are no advertisement are left out",
              "2 parts of the files are no advertisement" in done.stderr.decode())
        check(results, "only the three files are written",
              sorted(os.listdir(out)) == ["ads.html", "ads.txt", "pictures"])
        html = read_bytes(page).decode("utf-8")
        check(results, "the page says when it was made",
              re.search(r"3 advertisements, newest first\. Generated \d{4}-\d\d-\d\d \d\d:\d\d "
                        r"UTC\.", html) is not None)
        listed = read_bytes(text).decode("latin-1")
        check(results, "the text list is the ASCII blocks, newest first",
              listed.split("\r\n", 1)[1] == "".join(ascii_block(ad) for ad in reversed(ADS)))
        check_pictures(results, os.path.join(out, "pictures"))
        if browser:
            check_in_browser(results, browser, root, page)
        check_bad_targets(results, vekads, root, node)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    failed = sum(1 for _, passed in results if not passed)
    print(f"{len(results) - failed} passed, {failed} failed")
    if failed:
        return 1
    if not browser:
        print("skipped: the browser's checks, no chromium on PATH")
        return SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main())
