#!/usr/bin/env python3
"""The built door started as today's BBS packages start it, with a caller on the far end.

    bbs_packages_test.py VEKBBS

- Mystic: the caller on the door's stdin and stdout, a pty the BBS left cooked and echoing,
  DOOR32.SYS comm type 2 with handle 0 and no --com1.
- WWIV in socket mode: the raw telnet socket inherited (--com1=fd:N --telnet), the caller a
  real telnet client, chain.txt as WWIV writes it; in sock_port mode the door connects out
  and door32.sys says comm type 0, as WWIV always writes it: the wire given wins.
- ENiGMA in socket mode: the door connects out to 127.0.0.1:PORT (--com1=tcp:...), the BBS
  relays the caller, door32.sys naming a handle the door never had; at the hang-up the BBS
  sends the door SIGHUP first and closes the socket after, which is a lost carrier.
- A UTF-8 caller (--utf8) on a real terminal emulator (tmux): CP437 drawings shown as their
  characters, accented letters typed there stored in CP437.
- A board whose callers never use RIP (RIP OFF in VEK1.CTL, or --no-rip on the line): the
  caller is never sent the RIP query and gets the menu.

- The system log: the line of each call, read back from a datagram socket of the test's own
  (the door sends there instead of syslog(3) when VEK_TEST_SYSLOG_SOCKET names one).

Each caller sees the menu, adds an advertisement and hangs up; the door must end with exit
code 0 and store exactly what was typed. Every wait has a timeout.
"""

import fcntl
import os
import pty
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import termios
import time

import polling
from checks import check, summary

TIMEOUT = 15.0
ANSWERS = ["Harbour BBS", "Ann Sysop", "555-0101", "24 hours", "33600", "a call test"]
PROMPTS = ["Enter Your BBS Name", "Enter Sysop's Name", "Enter Phone Number(s)",
           "Enter Hours", "Enter Baud Rate(s)", "Enter any other Information"]
SETTINGS = ".\\\r\nVEKBBS.LOG\r\nALLADS.ANS\r\nALLADS.ASC\r\nLASTAD.ANS\r\nLASTAD.ASC\r\n"
ANSI = re.compile(rb"\x1b\[[0-9;!?]*[A-Za-z]")


def wait_for(condition, what, timeout=TIMEOUT):
    return polling.wait_for(condition, what, timeout)


def door32(comm_type, handle, line_end):
    lines = [str(comm_type), str(handle), "38400", "BBS 1.0", "7", "Joe Caller", "joe", "100",
             "60", "1", "1"]
    return "".join(line + line_end for line in lines)


def chain_txt():
    lines = [""] * 24
    lines[1], lines[2], lines[11], lines[14], lines[15], lines[16] = (
        "7", "Joe Caller", "100", "1", "1", "3600.00")
    lines[20], lines[21], lines[22], lines[23] = "38400", "1", "Harbour", "Sam Sysop"
    return "".join(line + "\r\n" for line in lines[1:])


def make_node(root, config, files):
    node = tempfile.mkdtemp(prefix="node-", dir=root)
    everything = {"VEK1.CTL": config, "VEKBBS.DAT": SETTINGS, "VEKBBS.LOG": "",
                  "ALLADS.ANS": "", "ALLADS.ASC": "", **files}
    for name, text in everything.items():
        path = os.path.join(node, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(text if isinstance(text, bytes) else text.encode("latin-1"))
    return node


def read_file(node, name):
    with open(os.path.join(node, name), "rb") as f:
        return f.read()


class Caller:
    """The caller's end of a line: a pty master or a socket, read as it arrives."""

    def __init__(self, fd, send=None):
        self.fd = fd
        self.send = send or (lambda data: os.write(fd, data))
        self.received = b""

    def pump(self):
        while select.select([self.fd], [], [], 0)[0]:
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                return
            if not data:
                return
            self.received += data

    def text(self):
        return ANSI.sub(b"", self.received)

    def shows(self, text):
        wanted = text.encode("latin-1")

        def seen():
            self.pump()
            return wanted in self.text()
        wait_for(seen, f"the caller to see {text!r}")

    def type(self, data):
        self.send(data.encode("latin-1") if isinstance(data, str) else data)


def add_advertisement(caller, enter):
    """Chooses A at the menu and answers every question; Enter is what the terminal sends."""
    caller.shows("What would you like to do?")
    caller.type("A")
    for prompt, answer in zip(PROMPTS, ANSWERS):
        caller.shows(prompt)
        caller.type(answer + enter)
    caller.shows("Is this Okay?")
    caller.type("Y")
    caller.received = b""
    caller.shows("What would you like to do?")


def expected_log():
    return b"".join(b"JOE CALLER : " + ANSWERS[0].encode() + b"\r\n" for _ in range(2))


def exit_code(process):
    try:
        return process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return "still running"


def start_on_pty(vekbbs, node, dropfile, extra=()):
    """The door on a pty as its stdin, stdout, stderr and controlling terminal, the pty
    cooked and echoing as Mystic leaves it; gives the door, the master, the slave and the
    slave's mode before the door started."""
    master, slave = pty.openpty()
    cooked = termios.tcgetattr(slave)

    def own_terminal():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    door = subprocess.Popen(
        [vekbbs, "/M1", "--dropfile=" + os.path.join(node, dropfile), *extra], cwd=node,
        stdin=slave, stdout=slave, stderr=slave, preexec_fn=own_terminal,
        env={**os.environ, "TERM": "xterm"})
    return door, master, slave, cooked


def mystic(vekbbs, root, results):
    node = make_node(root, "BBSTYPE DOOR32\r\n", {"temp1/door32.sys": door32(2, 0, "\n")})
    door, master, slave, _ = start_on_pty(vekbbs, node, "temp1/door32.sys")
    caller = Caller(master)
    try:
        caller.shows("What would you like to do?")
        mode = termios.tcgetattr(slave)
        check(results, "mystic: the cooked pty is raw for the call",
              mode[3] & (termios.ICANON | termios.ECHO) == 0, str(mode[3]))
        add_advertisement(caller, "\r")
        echoed = caller.received
    finally:
        os.close(master)  # the caller hangs up
        os.close(slave)
    code = exit_code(door)
    check(results, "mystic: hang-up ends with exit code 0", code == 0, str(code))
    check(results, "mystic: the advertisement is stored",
          read_file(node, "VEKBBS.LOG") == expected_log(), repr(read_file(node, "VEKBBS.LOG")))
    check(results, "mystic: nothing typed is echoed twice", echoed.count(b"Harbour BBS") <= 1)


def mystic_quit(vekbbs, root, results):
    node = make_node(root, "BBSTYPE DOOR32\r\n", {"door32.sys": door32(2, 0, "\n")})
    door, master, slave, cooked = start_on_pty(vekbbs, node, "door32.sys")
    caller = Caller(master)
    try:
        caller.shows("What would you like to do?")
        caller.type("Q")
        code = exit_code(door)
        check(results, "mystic: quit ends with exit code 0", code == 0, str(code))
        after = termios.tcgetattr(slave)
        check(results, "mystic: the pty is put back as it was", after[3] == cooked[3],
              f"{after[3]:o} after, {cooked[3]:o} before")
    finally:
        os.close(master)
        os.close(slave)


def without_rip(vekbbs, root, results):
    for how, config, extra in (("RIP OFF", "BBSTYPE DOOR32\r\nRIP OFF\r\n", ()),
                               ("--no-rip", "BBSTYPE DOOR32\r\n", ("--no-rip",))):
        node = make_node(root, config, {"door32.sys": door32(2, 0, "\n")})
        door, master, slave, _ = start_on_pty(vekbbs, node, "door32.sys", extra)
        caller = Caller(master)
        try:
            caller.shows("What would you like to do?")
            check(results, f"{how}: no RIP query before the menu", b"\x1b[!" not in caller.received,
                  repr(caller.received[:80]))
            caller.type("Q")
            code = exit_code(door)
            check(results, f"{how}: quit ends with exit code 0", code == 0, str(code))
        finally:
            os.close(master)
            os.close(slave)


def wwiv(vekbbs, root, results):
    if shutil.which("telnet") is None:
        check(results, "wwiv: a telnet client (scripts/install-deps.sh)", False)
        return
    node = make_node(root, "BBSTYPE WWIV\r\n", {"chain.txt": chain_txt()})
    listener = socket.create_server(("127.0.0.1", 0))
    port = listener.getsockname()[1]
    client, terminal = pty.fork()
    if client == 0:
        os.execvp("telnet", ["telnet", "127.0.0.1", str(port)])
    listener.settimeout(TIMEOUT)
    connection, _ = listener.accept()
    listener.close()
    handle = connection.fileno()
    screen_log = os.path.join(node, "stderr.txt")
    with open(screen_log, "wb") as log:
        door = subprocess.Popen(
            [vekbbs, f"--com1=fd:{handle}", "--telnet", "/M1"], cwd=node, pass_fds=[handle],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=log)
    connection.close()  # the door holds the caller now
    caller = Caller(terminal)
    try:
        add_advertisement(caller, "\r")
        check(results, "wwiv: the telnet client shows the menu",
              b"What would you like to do?" in caller.text())
    finally:
        os.kill(client, signal.SIGKILL)  # the caller hangs up
        os.waitpid(client, 0)
        os.close(terminal)
    code = exit_code(door)
    check(results, "wwiv: hang-up ends with exit code 0", code == 0, str(code))
    stored = read_file(node, "VEKBBS.LOG")
    check(results, "wwiv: the advertisement is stored without a telnet byte",
          stored == expected_log(), repr(stored))
    check(results, "wwiv: no telnet byte in the advertisement files",
          all(b"\xff" not in read_file(node, name) and b"\0" not in read_file(node, name)
              for name in ("ALLADS.ASC", "ALLADS.ANS", "LASTAD.ASC")))
    log_text = read_file(node, "stderr.txt")
    check(results, "wwiv: the screen log on stderr tells of the hang-up",
          b"Carrier Dropped, returning to BBS." in log_text, repr(log_text[-300:]))


def door_connecting_out(vekbbs, node, stderr=subprocess.DEVNULL):
    """The door as a BBS in socket mode starts it (ENiGMA's io: socket, WWIV's sock_port): it
    connects out to the BBS's listener. Gives the door and the BBS's end of the line."""
    listener = socket.create_server(("127.0.0.1", 0))
    port = listener.getsockname()[1]
    door = subprocess.Popen(
        [vekbbs, f"--com1=tcp:127.0.0.1:{port}", "--dropfile=door32.sys", "/M1"], cwd=node,
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=stderr)
    listener.settimeout(TIMEOUT)
    try:
        relay, _ = listener.accept()
    except socket.timeout:
        door.kill()
        raise AssertionError("the door never connected")
    finally:
        listener.close()
    return door, relay


def enigma(vekbbs, root, results):
    node = make_node(root, "BBSTYPE DOOR32\r\n", {"door32.sys": door32(2, 7, "\r\n")})
    door, relay = door_connecting_out(vekbbs, node)
    caller = Caller(relay.fileno(), send=relay.sendall)
    try:
        add_advertisement(caller, "\r")
    finally:
        relay.close()  # the BBS drops the caller
    code = exit_code(door)
    check(results, "enigma: hang-up ends with exit code 0", code == 0, str(code))
    check(results, "enigma: the advertisement is stored",
          read_file(node, "VEKBBS.LOG") == expected_log(), repr(read_file(node, "VEKBBS.LOG")))


def wwiv_sock_port(vekbbs, root, results):
    """WWIV's sock_port mode: the door connects out, and door32.sys says comm type 0 (WWIV on
    Linux always does): the wire given on the command line wins, the caller is served."""
    node = make_node(root, "BBSTYPE DOOR32\r\n", {"door32.sys": door32(0, 0, "\n")})
    door, relay = door_connecting_out(vekbbs, node)
    caller = Caller(relay.fileno(), send=relay.sendall)
    try:
        caller.shows("What would you like to do?")
        caller.type("Q")
        code = exit_code(door)
    finally:
        relay.close()
    check(results, "wwiv sock_port: comm type 0 with --com1 serves the caller, quit gives 0",
          code == 0, str(code))


def enigma_hang_up(vekbbs, root, results):
    """ENiGMA's socket mode at a hang-up: SIGHUP to the door first, the socket closed after."""
    node = make_node(root, "BBSTYPE DOOR32\r\n", {"door32.sys": door32(2, 7, "\r\n")})
    with open(os.path.join(node, "stderr.txt"), "wb") as log:
        door, relay = door_connecting_out(vekbbs, node, log)
    caller = Caller(relay.fileno(), send=relay.sendall)
    try:
        add_advertisement(caller, "\r")
        door.send_signal(signal.SIGHUP)
        time.sleep(0.2)  # ENiGMA closes the socket a moment later
    finally:
        relay.close()
    code = exit_code(door)
    check(results, "enigma: SIGHUP then the close ends with exit code 0", code == 0, str(code))
    check(results, "enigma: no ERROR.LOG after the hang-up",
          not os.path.exists(os.path.join(node, "ERROR.LOG")))
    check(results, "enigma: the screen log tells of the hang-up",
          b"Carrier Dropped, returning to BBS." in read_file(node, "stderr.txt"))
    check(results, "enigma: the advertisement is stored whole",
          read_file(node, "VEKBBS.LOG") == expected_log(), repr(read_file(node, "VEKBBS.LOG")))


def syslog_door(vekbbs, node, args, syslog):
    """Runs the door on a socket it connects to, its system log going to the test's own
    datagram socket (VEK_TEST_SYSLOG_SOCKET), the caller quitting at the menu. Gives the exit
    code, the datagrams and standard error."""
    listener = socket.create_server(("127.0.0.1", 0))
    port = listener.getsockname()[1]
    log_path = os.path.join(node, f"syslog-{len(os.listdir(node))}.sock")
    received = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
    received.bind(log_path)
    door = subprocess.Popen(
        [vekbbs, f"--com1=tcp:127.0.0.1:{port}", "--dropfile=door32.sys", *args], cwd=node,
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
        env={**os.environ, "VEK_TEST_SYSLOG_SOCKET": log_path} if syslog else None)
    listener.settimeout(2.0)
    try:
        relay, _ = listener.accept()
        caller = Caller(relay.fileno(), send=relay.sendall)
        caller.shows("What would you like to do?")
        caller.type("Q")
    except socket.timeout:
        relay = None  # a set-up error: the door never connects
    finally:
        listener.close()
    code = exit_code(door)
    if relay:
        relay.close()
    stderr = door.stderr.read().decode("latin-1")
    received.setblocking(False)
    lines = []
    try:
        while True:
            lines.append(received.recv(4096).decode("utf-8"))
    except BlockingIOError:
        pass
    received.close()
    return code, lines, stderr


def system_log(vekbbs, root, results):
    """One line per call in the system log, with the call's facts; none with --syslog=off."""
    node = make_node(root, "BBSTYPE DOOR32\r\n",
                     {"door32.sys": door32(2, 0, "\r\n").replace("Joe Caller", "Joe\x07Caller")})
    code, lines, _ = syslog_door(vekbbs, node, ["/M1", "--syslog=local3"], True)
    line = re.compile(r"<158>vekbbs\[\d+\]: node 1, caller \"JOE\.CALLER\", BBSTYPE DOOR32, "
                      r"wire COM1=tcp:127\.0\.0\.1:\d+, started \d{4}-\d\d-\d\d \d\d:\d\d:\d\d, "
                      r"\d+ s, quit, exit code 0")
    check(results, "syslog: one line for the call, on local3 at info, naming its facts",
          code == 0 and len(lines) == 1 and line.fullmatch(lines[0]) is not None,
          f"{code} {lines!r}")
    code, lines, _ = syslog_door(vekbbs, node, ["/M1", "--syslog=off"], True)
    check(results, "syslog: --syslog=off sends nothing", code == 0 and lines == [], repr(lines))
    # The second caller of a BBS that numbers nodes by connection, on a node without its file.
    code, lines, stderr = syslog_door(vekbbs, node, ["/M2"], True)
    missing = "set-up error: Configuration file, VEK2.CTL, is missing!"
    check(results, "syslog: a missing VEK2.CTL is a warning in the system log",
          code == 0 and len(lines) == 1 and lines[0].startswith("<12>vekbbs[")
          and f", {missing}, exit code 0" in lines[0], repr(lines))
    check(results, "syslog: and on standard error", "Configuration file, VEK2.CTL, is missing!"
          in stderr, repr(stderr[-300:]))
    # A node configuration without BBSTYPE while the BBS gave a caller's wire: no silent local
    # log-on, a set-up error naming the file.
    with open(os.path.join(node, "VEK3.CTL"), "wb") as f:
        f.write(b"BBSNAME Harbour\r\n")
    code, lines, stderr = syslog_door(vekbbs, node, ["/M3"], True)
    wanted = "set-up error: VEK3.CTL has no BBSTYPE line, and a caller's wire was given"
    check(results, "syslog: a wire given with no BBSTYPE is a set-up error naming the file",
          code == 0 and len(lines) == 1 and f", {wanted}, exit code 0" in lines[0]
          and "ERROR: VEK3.CTL has no BBSTYPE line" in stderr, f"{lines!r} {stderr[-300:]!r}")


class Tmux:
    def __init__(self):
        self.socket = f"vek-bbs-{os.getpid()}"
        self.run("-f", "/dev/null", "new-session", "-d", "-s", "call", "-x", "100", "-y", "30",
                 "-n", "keep", "sleep 100000")

    def run(self, *args, check=True):
        return subprocess.run(["tmux", "-u", "-L", self.socket, *args], check=check,
                              capture_output=True, text=True,
                              env={**os.environ, "LC_ALL": "C.UTF-8"}).stdout

    def screen(self, name):
        return self.run("capture-pane", "-p", "-t", f"call:{name}", check=False)

    def shows(self, name, text):
        return wait_for(lambda: text in self.screen(name) and self.screen(name),
                        f"the terminal to show {text!r}")

    def close(self):
        self.run("kill-server", check=False)


BOX_FILE = (b"\xc9\xcd\xcd\xcd\xcd\xbb\r\n"
            b"\xba\xdb\xb2\xb1\xb0\xba Vek-BBS\r\n"
            b"\xc8\xcd\xcd\xcd\xcd\xbc\r\n")


def utf8_caller(vekbbs, root, results):
    if shutil.which("tmux") is None:
        check(results, "utf8: tmux (scripts/install-deps.sh)", False)
        return
    node = make_node(root, "BBSTYPE DOOR32\r\n",
                     {"door32.sys": door32(2, 0, "\r\n"), "VEKBBS.HLP": BOX_FILE})
    exit_file = os.path.join(node, "exit")
    tmux = Tmux()
    try:
        # The shell outlives the hang-up to tell the door's exit code.
        tmux.run("new-window", "-d", "-t", "call:", "-n", "caller", "-c", node,
                 f"trap '' HUP; {vekbbs} /M1 --utf8 --dropfile=door32.sys; "
                 f"echo $? > {exit_file}.tmp; mv {exit_file}.tmp {exit_file}")
        tmux.shows("caller", "What would you like to do?")
        tmux.run("send-keys", "-t", "call:caller", "-l", "I")
        shown = tmux.shows("caller", "Vek-BBS")
        check(results, "utf8: box and block characters show as themselves",
              "╔════╗" in shown and "║█▓▒░║" in shown and "╚════╝" in shown, shown)
        tmux.run("send-keys", "-t", "call:caller", "-l", "x")
        tmux.shows("caller", "What would you like to do?")
        tmux.run("send-keys", "-t", "call:caller", "-l", "A")
        answers = ["Café Münster", "Zoë Åkesson", "555", "24h", "33600", "ça va"]
        for prompt, answer in zip(PROMPTS, answers):
            tmux.shows("caller", prompt)
            tmux.run("send-keys", "-t", "call:caller", "-l", answer)
            tmux.run("send-keys", "-t", "call:caller", "Enter")
        shown = tmux.shows("caller", "Is this Okay?")
        # Each accented letter arrives as one CP437 byte, which line input takes as any byte
        # above 126: one full stop each, not one for every UTF-8 byte.
        check(results, "utf8: each typed letter arrives as one character", "Caf. M.nster" in shown,
              shown)
        tmux.run("send-keys", "-t", "call:caller", "-l", "Y")
        tmux.shows("caller", "What would you like to do?")
        tmux.run("kill-window", "-t", "call:caller")  # the caller hangs up
        code = wait_for(lambda: os.path.exists(exit_file) and open(exit_file).read(),
                        "the door to end")
        check(results, "utf8: hang-up ends with exit code 0", code.strip() == "0", code)
        stored = read_file(node, "VEKBBS.LOG")
        check(results, "utf8: the advertisement is stored as line input keeps it",
              stored == b"JOE CALLER : Caf. M.nster\r\n" * 2, repr(stored))
    finally:
        tmux.close()


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    vekbbs = os.path.abspath(sys.argv[1])
    root = tempfile.mkdtemp(prefix="vek-bbs-")
    results = []
    try:
        for scenario in (mystic, mystic_quit, without_rip, wwiv, wwiv_sock_port, enigma,
                         enigma_hang_up, system_log, utf8_caller):
            try:
                scenario(vekbbs, root, results)
            except (AssertionError, OSError, subprocess.CalledProcessError) as failure:
                check(results, scenario.__name__, False, str(failure))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return summary(results)


if __name__ == "__main__":
    sys.exit(main())
