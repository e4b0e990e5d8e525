#!/usr/bin/env python3
"""Three FTN systems on loopback: a hub 21:1/100 tossing with Debian's crashmail, and boards
A 21:1/101 and B 21:1/102, each a node directory of the door with its own binkd.

    ftn_test.py VEKADS VEKBBS

A caller stores an advertisement on A; vekads ftn export on A, binkd's poll, crashmail at the
hub, a poll from B and vekads ftn import on B put it on B once, whole in all five files, shown
by R and L, logged with A's origin. The same from B to A. Every step run again moves nothing.
A damaged packet, one with the wrong packet password, one for another board, one from an
address not configured, and one holding what B already has end in bad/ or done/ and change
no stored file. Exits 77 (skipped) without binkd or crashmail.
"""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

from checks import check, summary  # noqa: E402
from store_faults_test import FIELDS, Door  # noqa: E402
from stored_ads import SAUCE, STORED, blocks, empty_files, make_node, read  # noqa: E402

HUB, A, B = "21:1/100", "21:1/101", "21:1/102"
SESSION = {"a": "SessA", "b": "SessB"}
PACKET_PASSWORD = {"a": "PKA", "b": "PKB"}
ADDRESS = {"a": A, "b": B}
BSO = {"a": "00010065", "b": "00010066", "hub": "00010064"}


def binkd_config(root, name, address, port, links):
    d = os.path.join(root, name)
    lines = [f"domain fidonet {d}/outbound 21", f"address {address}@fidonet",
             f'sysname "{name}"', 'location "Loopback"', f'sysop "Sysop {name}"',
             "nodeinfo 115200,TCP,BINKP", f"iport {port}", "listen 127.0.0.1",
             f"log {d}/log/binkd.log", "loglevel 4", "conlog 0",
             f"inbound {d}/inbound", f"inbound-nonsecure {d}/inbound.insecure",
             f"temp-inbound {d}/inbound.tmp", "send-if-pwd", "timeout 30s",
             "connect-timeout 10s"]
    lines += [f"node {addr}@fidonet 127.0.0.1:{p} {pw}" for addr, p, pw in links]
    for sub in ("inbound", "inbound.insecure", "inbound.tmp", "outbound", "log"):
        os.makedirs(os.path.join(d, sub), exist_ok=True)
    path = os.path.join(d, "binkd.cfg")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return path


def crashmail_config(root):
    d = os.path.join(root, "hub")
    for sub in ("tmp", "packets", "db", "msg/netmail", "msg/bad"):
        os.makedirs(os.path.join(d, sub), exist_ok=True)
    text = f"""SYSOP "Hub"
LOGFILE "{d}/log/crashmail.log"
LOGLEVEL 4
DUPEFILE "{d}/db/dupes" 200
DUPEMODE KILL
DEFAULTZONE 21
INBOUND "{d}/inbound"
OUTBOUND "{d}/outbound"
TEMPDIR "{d}/tmp"
CREATEPKTDIR "{d}/tmp"
PACKETDIR "{d}/packets"
CHECKSEENBY
CHECKPKTDEST
AKA {HUB}
DOMAIN "fidonet"
NODE {A} "" "{PACKET_PASSWORD['a']}"
NODE {B} "" "{PACKET_PASSWORD['b']}"
NETMAIL "NETMAIL" {HUB} MSG "{d}/msg/netmail"
AREA "BAD" {HUB} MSG "{d}/msg/bad"
AREA "VEKADS" {HUB}
EXPORT {A} {B}
"""
    path = os.path.join(d, "crashmail.prefs")
    with open(path, "w") as f:
        f.write(text)
    return path


def free_ports(count):
    sockets = [socket.socket() for _ in range(count)]
    for s in sockets:
        s.bind(("127.0.0.1", 0))
    ports = [s.getsockname()[1] for s in sockets]
    for s in sockets:
        s.close()
    return ports


class Network:
    def __init__(self, root, vekads, vekbbs):
        self.root, self.vekads, self.vekbbs = root, vekads, vekbbs
        port = dict(zip(("hub", "a", "b"), free_ports(3)))
        self.binkd = {
            "hub": binkd_config(root, "hub", HUB, port["hub"],
                                [(A, port["a"], SESSION["a"]), (B, port["b"], SESSION["b"])]),
            "a": binkd_config(root, "a", A, port["a"], [(HUB, port["hub"], SESSION["a"])]),
            "b": binkd_config(root, "b", B, port["b"], [(HUB, port["hub"], SESSION["b"])]),
        }
        self.crashmail = crashmail_config(root)
        self.nodes = {}
        for board in ("a", "b"):
            node = make_node(root)
            empty_files(node)
            with open(os.path.join(node, "vekads.ftn"), "w") as f:
                f.write(f"; board {board.upper()}\nADDRESS {ADDRESS[board]}\nHUB {HUB}\n"
                        f"PASSWORD {PACKET_PASSWORD[board]}\n"
                        f"INBOUND {root}/{board}/inbound\nOUTBOUND {root}/{board}/outbound\n"
                        f"ORIGIN Board {board.upper()}\n")
            self.nodes[board] = node
        self.servers = []
        for name in ("hub", "a", "b"):
            self.servers.append(subprocess.Popen(
                ["binkd", "-s", self.binkd[name]], stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL))
        for name in ("hub", "a", "b"):
            log = os.path.join(root, name, "log", "binkd.log")
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline:
                if os.path.exists(log) and "listen on" in open(log).read():
                    break
                time.sleep(0.05)

    def stop(self):
        for server in self.servers:
            server.terminate()
        for server in self.servers:
            server.wait()

    def vekads_ftn(self, board, what, *extra):
        return subprocess.run([self.vekads, "ftn", what, *extra], cwd=self.nodes[board],
                              capture_output=True, text=True, timeout=60)

    def poll(self, name, address=HUB):
        # binkd -p exits 0 whether or not the session went well: the files tell.
        subprocess.run(["binkd", "-p", "-P", address, self.binkd[name]], timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def toss(self):
        return subprocess.run(["crashmail", "SETTINGS", self.crashmail, "TOSS", "SCAN"],
                              capture_output=True, text=True, timeout=60).stdout

    def pass_on(self, sender, receiver):
        """Export on one board, the mail to the other board's inbound, import there."""
        exported = self.vekads_ftn(sender, "export")
        self.poll(sender)
        tossed = self.toss()
        self.poll(receiver)
        imported = self.vekads_ftn(receiver, "import")
        return exported, tossed, imported

    def inbound(self, board, sub=""):
        return os.path.join(self.root, board, "inbound", sub)


def whole(node):
    """The names of the advertisements in the files of all advertisements, every block of
    the four files of advertisements checked whole, both files the same; the last ones the
    newest's."""
    ansi = read(node, "ALLADS.ANS")
    assert ansi.endswith(SAUCE), "the drawing's end lost"
    names = blocks(read(node, "ALLADS.ASC"), False)
    assert blocks(ansi[:-len(SAUCE)], True) == names, "the files of all advertisements differ"
    for name in ("LASTAD.ASC", "LASTAD.ANS"):
        assert blocks(read(node, name), name.endswith(".ANS")) == names[-1:], name
    return names


def files(node):
    return {name: read(node, name) for name in STORED}


def store_on(vekbbs, node, name):
    door = Door(vekbbs, node)
    door.store(name)
    door.quit()
    door.exit_code()


def reads_back(vekbbs, node, key, text):
    """The door shows text to a caller who presses key."""
    door = Door(vekbbs, node)
    try:
        door.answer("What would you like to do?", key)
        door.shows(text)
        return True
    except AssertionError:
        return False
    finally:
        door.process.kill()
        door.process.wait()


def listing(directory):
    return sorted(os.listdir(directory)) if os.path.isdir(directory) else []


def patched(packet, at, new):
    return packet[:at] + new + packet[at + len(new):]


def other_msgid(packet):
    """The packet with the serial of its MSGID's changed, the advertisement the same."""
    at = packet.index(b"\x01MSGID: ") + len(b"\x01MSGID: 21:1/101 ")
    return patched(packet, at, b"f" if packet[at:at + 1] != b"f" else b"e")


def bad_packets(net, results):
    """Packets from elsewhere in B's inbound: each ends where it should; nothing stored moves."""
    done = net.inbound("b", "done")
    good = open(os.path.join(done, listing(done)[0]), "rb").read()
    node = net.nodes["b"]
    before = files(node)
    cases = [
        ("damaged", good[:-7], "bad", "damaged"),
        ("wrong packet password", patched(good, 26, b"WRONGPK\0"), "bad", "wrong packet password"),
        ("for another board", patched(good, 2, b"\x67\x00"), "bad", "not for this board"),
        ("from an address not configured", patched(good, 0, b"\x09\x00"), "bad", "not configured"),
        ("already here", good, "done", ""),
        ("already here under another MSGID", other_msgid(good), "done", ""),
    ]
    for number, (what, packet, folder, why) in enumerate(cases):
        name = f"badbad{number:02d}.pkt"
        with open(net.inbound("b", name), "wb") as f:
            f.write(packet)
        result = net.vekads_ftn("b", "import")
        moved = os.path.join(net.inbound("b", folder), name)
        check(results, f"{what}: the packet goes to {folder}/", os.path.exists(moved)
              and not os.path.exists(net.inbound("b", name)), result.stdout + result.stderr)
        if why:
            note = open(moved + ".why").read() if os.path.exists(moved + ".why") else ""
            check(results, f"{what}: one line says why", why in note and note.count("\n") == 1,
                  repr(note))
        check(results, f"{what}: no stored file changes", files(node) == before)


def bundles(net, results):
    """ARCmail bundles in B's inbound, opened by unzip: one with a new advertisement (and a
    name that climbs out of the inbound), one damaged, one that unpacks too large."""
    done = net.inbound("b", "done")
    good = open(os.path.join(done, sorted(listing(done))[0]), "rb").read()
    new = other_msgid(good).replace(b"Board A BBS", b"Board Z BBS")
    with zipfile.ZipFile(net.inbound("b", "0badf00d.su0"), "w") as bundle:
        bundle.writestr("0000beef.pkt", new)
        bundle.writestr("../../0000dead.pkt", new)
    with open(net.inbound("b", "0badf00e.mo1"), "wb") as f:
        f.write(b"PK\x03\x04 not a zip at all")
    # Unpacked, more than one packet may be: a bundle is held to that too.
    with zipfile.ZipFile(net.inbound("b", "0badf00f.tu2"), "w", zipfile.ZIP_DEFLATED) as bundle:
        for name in ("00000001.pkt", "00000002.pkt"):
            bundle.writestr(name, bytes(20 << 20))
    result = net.vekads_ftn("b", "import")
    check(results, "a bundle's advertisement is stored", whole(net.nodes["b"])[-1] ==
          "Board Z BBS", result.stderr)
    check(results, "the bundle goes to done/",
          os.path.exists(os.path.join(done, "0badf00d.su0")))
    check(results, "no name in a bundle leads out of the inbound",
          not any(os.path.exists(os.path.join(where, "0000dead.pkt")) for where in
                  (net.root, os.path.join(net.root, "b"), net.inbound("b"))))
    note = net.inbound("b", "bad/0badf00e.mo1.why")
    check(results, "a damaged bundle goes to bad/, saying why",
          os.path.exists(note) and "damaged" in open(note).read())
    note = net.inbound("b", "bad/0badf00f.tu2.why")
    check(results, "a bundle whose packets are too large together goes to bad/",
          os.path.exists(note) and "larger than" in open(note).read())


def bad_settings(vekads, root, results):
    """Each mistake in the settings: one line on standard error, exit code 1, nothing written."""
    node = make_node(root)
    empty_files(node)
    good = f"ADDRESS {A}\nHUB {HUB}\nOUTBOUND {node}\nINBOUND {node}\n"
    cases = [
        ("no settings at all", None, [], "ADDRESS"),
        ("no hub", f"ADDRESS {A}\n", [], "HUB"),
        ("an address that is none", good + "ADDRESS 21:1\n", [], "line 5"),
        ("a keyword that is none", good + "PASWORD x\n", [], "no such setting"),
        ("a packet password too long", good + "PASSWORD 123456789\n", [], "8 characters"),
        ("an option that is none", good, ["--address=1/2"], "zone:net/node"),
        ("an outbound that is no directory", good, [f"--outbound={node}/none"],
         "no directory"),
        ("no export or import", good, ["--", "send"], "export or import"),
    ]
    for what, text, options, says in cases:
        path = os.path.join(node, "vekads.ftn")
        if text is None:
            if os.path.exists(path):
                os.remove(path)
        else:
            with open(path, "w") as f:
                f.write(text)
        before = sorted(os.listdir(node))
        command = [vekads, "ftn", "export", *options]
        if options[:1] == ["--"]:
            command = [vekads, "ftn", *options[1:]]
        result = subprocess.run(command, cwd=node, capture_output=True, text=True, timeout=60)
        check(results, f"settings: {what}", result.returncode == 1 and says in result.stderr
              and result.stderr.count("\n") == 1 and sorted(os.listdir(node)) == before,
              f"{result.returncode} {result.stderr!r}")


def main():
    vekads, vekbbs = sys.argv[1], sys.argv[2]
    for tool in ("binkd", "crashmail"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed (scripts/install-deps.sh installs it)")
            return 77
    results = []
    root = tempfile.mkdtemp(prefix="vek-ftn-")
    bad_settings(vekads, root, results)
    net = Network(root, vekads, vekbbs)
    try:
        started = time.monotonic()
        store_on(vekbbs, net.nodes["a"], "Board A BBS")
        exported, tossed, imported = net.pass_on("a", "b")
        check(results, "A exports one advertisement", exported.returncode == 0 and
              "1 advertisement" in exported.stderr + exported.stdout, exported.stderr)
        check(results, "crashmail tosses it and passes it on", "Tossing" in tossed, tossed)
        check(results, "B imports it", imported.returncode == 0, imported.stderr)
        names_b = whole(net.nodes["b"])
        check(results, "on B once, whole in all five files", names_b == ["Board A BBS"],
              names_b)
        check(results, "each field as typed", read(net.nodes["b"], "ALLADS.ASC") ==
              read(net.nodes["a"], "ALLADS.ASC"))
        log_b = read(net.nodes["b"], "VEKBBS.LOG")
        check(results, "B's log names A's origin",
              log_b == "Board A (21:1/101) : Board A BBS\r\n" * 2, repr(log_b))
        check(results, "a caller on B reads it with R", reads_back(vekbbs, net.nodes["b"], "R",
                                                                    "Board A BBS"))
        check(results, "a caller on B reads it with L", reads_back(vekbbs, net.nodes["b"], "L",
                                                                    "Board A BBS"))
        check(results, "packet moved to done/ on B", len(listing(net.inbound("b", "done"))) == 1)

        store_on(vekbbs, net.nodes["b"], "Board B BBS")
        store_on(vekbbs, net.nodes["b"], "Board B2 BBS")
        exported, tossed, imported = net.pass_on("b", "a")
        check(results, "B exports only its own two advertisements",
              "2 advertisement" in exported.stderr + exported.stdout, exported.stderr)
        names_a = whole(net.nodes["a"])
        check(results, "on A: its own and B's two, once each, in order, B2 the last",
              names_a == ["Board A BBS", "Board B BBS", "Board B2 BBS"], names_a)
        check(results, "A's log names B's origin", read(net.nodes["a"], "VEKBBS.LOG").endswith(
            "".join(f"Board B (21:1/102) : {name}\r\n" * 2
                    for name in ("Board B BBS", "Board B2 BBS"))))

        before = {board: files(net.nodes[board]) for board in ("a", "b")}
        for sender, receiver in (("a", "b"), ("b", "a")):
            exported, _, imported = net.pass_on(sender, receiver)
            check(results, f"again {sender.upper()} to {receiver.upper()}: nothing to export",
                  "nothing new" in exported.stderr + exported.stdout, exported.stderr)
        check(results, "again: no packet left in any outbound or inbound",
              not any(name.endswith(".pkt") for board in ("hub", "a", "b")
                      for where in ("inbound", "outbound")
                      for name in listing(os.path.join(root, board, where))))
        check(results, "again: nothing stored twice",
              all(files(net.nodes[board]) == before[board] for board in ("a", "b")))
        print(f"exchange took {time.monotonic() - started:.1f} s")

        bad_packets(net, results)
        bundles(net, results)
    finally:
        net.stop()
    code = summary(results)
    if code == 0:
        shutil.rmtree(root, ignore_errors=True)
    else:
        print(f"kept {root}")
    return code


if __name__ == "__main__":
    sys.exit(main())
