#!/usr/bin/env python3
"""Measures the built door from outside, as a BBS runs it, each figure beside a reference
measured in the same run.

  door_probe.py listing VEKBBS [MEGABYTES]       "I" with a large VEKBBS.HLP shown to a caller
                                                 on a pty and on a socket, both drivers; beside
                                                 `cat` of the same file into the same kind of
                                                 line
  door_probe.py pace VEKBBS [PAGES]              the same shown page by page, the caller taking
                                                 a person's time at each page prompt; beside
                                                 `cat` passing on the same pages at that pace
  door_probe.py startup VEKBBS [RUNS] [NCURSES]  start-up to the menu: remote on a socket with
                                                 a terminal that never answers the RIP query
                                                 and one that answers at once (both drivers),
                                                 beside the query's own bound; local (/L) from
                                                 Enter at the log-on, beside an ncurses
                                                 program's start (the NCURSES program); with
                                                 --no-rip, exec to the whole first screen beside
                                                 `cat` of it; RSS and PSS at the menu beside a
                                                 waiting `cat`'s
  door_probe.py idle VEKBBS [SECONDS] [internal|fossil]
                                                 CPU and wake-ups of a door waiting at the menu
                                                 with a caller on a socket, beside a blocked
                                                 `cat`; with tmux, the status line's seconds
  door_probe.py hangup VEKBBS [RUNS]             hangup at the menu to the door's exit, both
                                                 drivers, the socket closed or a SIGHUP (the
                                                 socket closed after), beside `cat` on the
                                                 same kind of line

Each run gets a node directory of its own (VEK1.CTL, DOOR.SYS, VEKBBS.DAT, empty
advertisement files) in a scratch directory that is removed afterwards. Nothing here waits
without a timeout.
"""

import os
import pty
import random
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import tty

MENU = b"What would you like to do?"
RIP_QUERY = b"\x1b[!"
RIP_ANSWER = b"RIPSCRIP015400"  # fourteen characters: the door takes no more
DRIVERS = ("internal", "fossil")


def door_sys(port, speed="19200", graphics="GR"):
    lines = [""] * 21
    lines[1] = port
    lines[5] = speed
    lines[10] = "Joe Caller"
    lines[15] = "100"
    lines[19] = "60"
    lines[20] = graphics
    return "".join(line + "\r\n" for line in lines[1:])


def make_node(port, driver="internal", help_bytes=b""):
    node = tempfile.mkdtemp(prefix="vek-probe-")
    files = {
        "VEK1.CTL": "BBSTYPE DOORSYS\r\n" + ("FOSSIL\r\n" if driver == "fossil" else ""),
        "DOOR.SYS": door_sys(port),
        "VEKBBS.DAT": ".\\\r\nVEKBBS.LOG\r\nALLADS.ANS\r\nALLADS.ASC\r\nLASTAD.ANS\r\nLASTAD.ASC\r\n",
        "VEKBBS.LOG": "",
        "ALLADS.ANS": "",
        "ALLADS.ASC": "",
    }
    for name, text in files.items():
        with open(os.path.join(node, name), "w", newline="") as f:
            f.write(text)
    with open(os.path.join(node, "VEKBBS.HLP"), "wb") as f:
        f.write(help_bytes)
    return node


def ansi_text(megabytes):
    """Text, colour changes, cursor moves and CP437 line drawing in lines of at most 79
    columns ending in CR LF: what an ANSI display file holds."""
    words = [b"BBS", b"caller", b"advert", b"node", b"door", b"modem", b"sysop", b"Vek",
             b"14400", b"ANSI", b"files", b"echo", b"net", b"online", b"24h"]
    sequences = [b"\x1b[0m", b"\x1b[1;33m", b"\x1b[0;36m", b"\x1b[1;37;44m", b"\x1b[5;31m",
                 b"\x1b[0;1;32m", b"\x1b[K", b"\x1b[40m", b"\x1b[1;5;35;41m", b"\x1b[12;5f"]
    rng = random.Random(1995)
    lines = []
    for _ in range(2000):  # a block of lines, repeated to the size
        parts, column = [], 0
        while column < 70:
            pick = rng.randrange(10)
            if pick < 3:
                parts.append(rng.choice(sequences))
            elif pick == 3:
                run = rng.randrange(8) + 1
                parts.append(b"\xc4" * run + b"\xb3")
                column += run + 1
            else:
                word = rng.choice(words)
                parts.append(word + b" ")
                column += len(word) + 1
        lines.append(b"".join(parts) + b"\r\n")
    block = b"".join(lines)
    size = megabytes * 1024 * 1024
    return (block * (size // len(block) + 1))[:size]


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def cpu_ns(pid):
    # First field of schedstat: nanoseconds on the CPU, all threads.
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0])


def wakeups(pid):
    """Context switches so far: each is the process going to sleep or being put off the CPU."""
    total = 0
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                total += int(line.split()[1])
    return total


def memory_kb(pid):
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(rest.split()[0])
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    values["Pss"] = int(line.split()[1])
    except OSError:
        pass
    return values


class Reader:
    """The caller's end of a line: reads what arrives, remembers the tail, counts bytes."""

    def __init__(self, fd):
        self.fd = fd
        self.tail = b""
        self.total = 0
        self.closed = False

    def read_once(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.fd, 1 << 20)
        except OSError:
            data = b""
        if not data:
            self.closed = True
            return False
        self.total += len(data)
        self.tail = (self.tail + data)[-8192:]
        return True

    def until(self, marker, timeout, answer=None):
        """Reads until marker has been seen; gives the seconds it took, or None. `answer`
        is (text, reply): reply is sent the moment text has been seen."""
        start = time.monotonic()
        self.tail = b""
        while time.monotonic() - start < timeout and not self.closed:
            self.read_once(0.05)
            if answer is not None and answer[0] in self.tail:
                os.write(self.fd, answer[1])
                answer = None
            if marker in self.tail:
                return time.monotonic() - start
        return None

    def drain(self, seconds):
        end = time.monotonic() + seconds
        while not self.closed and time.monotonic() < end:
            self.read_once(end - time.monotonic())


def raw_pty():
    master, slave = pty.openpty()
    tty.setraw(slave)
    return master, slave


def start_door(vekbbs, node, wire, pass_fd=None, env=None, extra=()):
    """The door on COM1 as a BBS starts it, headless; gives the process."""
    def wire_fd3():
        if pass_fd is not None:
            os.dup2(pass_fd, 3)

    return subprocess.Popen(
        [vekbbs, "/M1", f"--com1={wire}", "--headless", *extra],
        cwd=node, env=env,
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        pass_fds=(pass_fd,) if pass_fd is not None else (),
        preexec_fn=wire_fd3)


def start_remote(vekbbs, node, extra=()):
    """The door on COM1 over a socket pair, as descriptor 3; gives (process, far end)."""
    door_end, far_end = socket.socketpair()
    process = start_door(vekbbs, node, "fd:3", door_end.fileno(), extra=extra)
    door_end.close()
    return process, far_end


def end(process, timeout=10):
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        return process.wait()


def remote_at_menu(vekbbs, node):
    """The door on a socket, its caller's terminal answering RIP at once, at the menu; gives
    (process, far end, reader)."""
    process, far_end = start_remote(vekbbs, node)
    caller = Reader(far_end.fileno())
    if caller.until(MENU, 30, (RIP_QUERY, RIP_ANSWER)) is None:
        process.kill()
        sys.exit("the menu never came")
    return process, far_end, caller


def quit_remote(process, far_end):
    far_end.sendall(b"Q")
    code = end(process)
    far_end.close()
    return code


# --- listing


class Line:
    """The caller's line of one wiring: the door's wire option, the descriptor it inherits,
    and the caller's end."""

    def __init__(self, wiring):
        self.wiring = wiring
        if wiring == "pty":
            self.caller, self.door_end = raw_pty()
            self.wire, self.pass_fd = f"tty:{os.ttyname(self.door_end)}", None
        else:
            near, far = socket.socketpair()
            self.near, self.far = near, far
            self.caller, self.door_end = far.fileno(), near.fileno()
            self.wire, self.pass_fd = "fd:3", self.door_end

    def start(self, vekbbs, node):
        process = start_door(vekbbs, node, self.wire, self.pass_fd, extra=("--no-rip",))
        if self.wiring == "socket":
            self.near.close()
        return process

    def close(self):
        if self.wiring == "pty":
            os.close(self.caller)
            os.close(self.door_end)
        else:
            self.far.close()


def listing_run(vekbbs, driver, text, wiring="pty", pages=None):
    """The door shows `text` as VEKBBS.HLP; with `pages`, the caller answers that many page
    prompts at a person's pace, otherwise N at the first. Gives (bytes shown, door CPU
    seconds, wall seconds)."""
    node = make_node("COM1:", driver, text)
    line = Line(wiring)
    try:
        process = line.start(vekbbs, node)
        caller = Reader(line.caller)
        if caller.until(MENU, 30) is None:
            process.kill()
            sys.exit(f"listing, {driver}: the menu never came")
        caller.drain(0.2)
        ns0, t0 = cpu_ns(process.pid), time.monotonic()
        before = caller.total
        os.write(line.caller, b"I")
        for _ in range(pages or 1):
            if caller.until(b"]on-stop ? ", 30) is None:
                sys.exit(f"listing, {driver}: no page prompt")
            if pages:
                time.sleep(PERSON_SECONDS)
            os.write(line.caller, b"C" if pages else b"N")
        if pages:
            caller.until(b"]on-stop ? ", 30)
            os.write(line.caller, b"S")
        if caller.until(b"Press Any Key to Continue", 600) is None:
            sys.exit(f"listing, {driver}: the listing never ended")
        ns1, t1 = cpu_ns(process.pid), time.monotonic()
        shown = caller.total - before
        os.write(line.caller, b"xQ")
        end(process)
        return shown, (ns1 - ns0) / 1e9, t1 - t0
    finally:
        line.close()
        shutil.rmtree(node, ignore_errors=True)


def cat_into(path, wiring, chunks=None):
    """The reference: `cat` writing the file into the line whose far end another `cat` reads
    as fast as it fills; with `chunks`, the writer is fed those pieces of it at a person's
    pace. Gives (wall seconds, the writer's CPU seconds)."""
    if wiring == "pty":
        reader_end, writer_end = raw_pty()
    else:
        a, b = socket.socketpair()
        reader_end, writer_end = os.dup(a.fileno()), os.dup(b.fileno())
        a.close()
        b.close()
    start = time.monotonic()
    with open(path, "rb") as source, open(os.devnull, "wb") as sink:
        reader = subprocess.Popen(["cat"], stdin=reader_end, stdout=sink,
                                  stderr=subprocess.DEVNULL)
        writer = subprocess.Popen(["cat"], stdin=source if chunks is None else subprocess.PIPE,
                                  stdout=writer_end)
    os.close(reader_end)
    os.close(writer_end)
    if chunks is not None:
        for chunk in chunks:
            writer.stdin.write(chunk)
            writer.stdin.flush()
            time.sleep(PERSON_SECONDS)
        writer.stdin.close()
    _, _, usage = os.wait4(writer.pid, 0)
    end(reader, 30)  # at the end of the line's data the reader sees EOF or EIO
    return time.monotonic() - start, usage.ru_utime + usage.ru_stime


def listing(vekbbs, megabytes):
    text = ansi_text(megabytes)
    scratch = tempfile.mkdtemp(prefix="vek-probe-")
    path = os.path.join(scratch, "VEKBBS.HLP")
    with open(path, "wb") as f:
        f.write(text)
    try:
        for wiring in ("pty", "socket"):
            wall, cat_seconds = cat_into(path, wiring)
            got = len(text)
            print(f"text shown to a caller on a {wiring}, a {megabytes} MB file (\"I\", then N at "
                  "the first page prompt):")
            print(f"  reference: cat into the same {wiring:6s} {got / 1e6 / wall:8.1f} MB/s, "
                  f"{got / 1e6 / max(cat_seconds, 1e-6):8.1f} MB per cat-CPU-second")
            for driver in DRIVERS:
                shown, door_seconds, wall = listing_run(vekbbs, driver, text, wiring)
                print(f"  door, {driver:8s} driver          {shown / 1e6 / door_seconds:8.1f} MB "
                      f"per door-CPU-second ({shown / 1e6 / wall:.1f} MB/s, {shown} bytes)")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


# --- pace

PERSON_SECONDS = 0.25  # a caller reading a page prompt and pressing C


def pace(vekbbs, pages):
    text = ansi_text(1)
    lines = text.split(b"\r\n")
    page_text = [b"\r\n".join(lines[i:i + 23]) + b"\r\n" for i in range(0, 23 * (pages + 3), 23)]
    text = b"".join(page_text)
    scratch = tempfile.mkdtemp(prefix="vek-probe-")
    path = os.path.join(scratch, "VEKBBS.HLP")
    with open(path, "wb") as f:
        f.write(text)
    try:
        print(f"text shown page by page to a caller on a pty, {pages} pages, "
              f"{PERSON_SECONDS:.2f} s at each prompt:")
        _, cat_seconds = cat_into(path, "pty", page_text)
        print(f"  reference: cat passing on the pages   "
              f"{len(text) / 1e6 / max(cat_seconds, 1e-6):8.2f} MB per cat-CPU-second")
        for driver in DRIVERS:
            shown, door_seconds, wall = listing_run(vekbbs, driver, text, "pty", pages)
            print(f"  door, {driver:8s} driver              {shown / 1e6 / door_seconds:8.2f} MB "
                  f"per door-CPU-second ({shown} bytes in {wall:.1f} s)")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


# --- start-up


def startup_local(vekbbs):
    """The sysop's terminal is a pty; /L: the local log-on asks for a name, Enter takes the
    sysop's. Gives (exec to the log-on, Enter to the menu) in seconds, or Nones."""
    node = make_node("COM1:")
    try:
        start = time.monotonic()
        pid, master = pty.fork()
        if pid == 0:
            os.chdir(node)
            os.environ["TERM"] = "xterm-256color"
            os.execv(vekbbs, [vekbbs, "/M1", "/L"])
        sysop = Reader(master)
        to_logon = sysop.until(b"Please", 30)
        entered = time.monotonic()
        os.write(master, b"\r")
        to_menu = sysop.until(b"Quit", 30) if to_logon is not None else None
        os.write(master, b"Q")
        finish(pid, master, sysop)
        if to_logon is None or to_menu is None:
            return None, None
        return entered - start, to_menu
    finally:
        shutil.rmtree(node, ignore_errors=True)


def finish(pid, master, reader):
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        reader.drain(0.02)
        done, _ = os.waitpid(pid, os.WNOHANG)
        if done:
            break
    else:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    os.close(master)


def ncurses_start(program):
    """The reference: an ncurses program from exec to its first screen on a pty."""
    start = time.monotonic()
    pid, master = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        os.execv(program, [program])
    screen = Reader(master)
    shown = screen.until(b"ready", 30)
    took = time.monotonic() - start if shown is not None else None
    os.write(master, b"q")
    finish(pid, master, screen)
    return took


def startup_remote(vekbbs, driver, answers_rip, extra=()):
    node = make_node("COM1:", driver)
    try:
        start = time.monotonic()
        process, far_end = start_remote(vekbbs, node, extra)
        caller = Reader(far_end.fileno())
        to_menu = caller.until(MENU, 30, (RIP_QUERY, RIP_ANSWER) if answers_rip else None)
        if to_menu is not None:
            to_menu = time.monotonic() - start
        quit_remote(process, far_end)
        return to_menu
    finally:
        shutil.rmtree(node, ignore_errors=True)


def sleeps(first_ms, count, each_ms):
    """The query's own bound, slept as the door sleeps it: one pause, then `count` polls."""
    start = time.monotonic()
    time.sleep(first_ms / 1000)
    for _ in range(count):
        time.sleep(each_ms / 1000)
    return time.monotonic() - start


def show(name, times, runs):
    times = sorted(t for t in times if t is not None)
    if len(times) < runs:
        sys.exit(f"{name}: the menu never came")
    print(f"  {name:38s} median {1000 * median(times):7.1f} ms, min {1000 * times[0]:7.1f} ms, "
          f"max {1000 * times[-1]:7.1f} ms ({runs} runs)")


def startup(vekbbs, runs, ncurses):
    remote_cases = (
        ("a terminal that never answers the RIP query", False, 667,
         "the query's own bound     222 ms + 667 polls of 2 ms"),
        ("a terminal that answers RIP at once", True, len(RIP_ANSWER),
         "222 ms + 2 ms a character "),
    )
    for title, answers, polls, bound_text in remote_cases:
        print(f"start-up, remote, {title}:")
        bound = [sleeps(222, polls, 2) for _ in range(runs)]
        print(f"  reference: {bound_text} = {222 + 2 * polls}.0 ms; "
              f"slept here: median {1000 * median(bound):.1f} ms")
        for driver in DRIVERS:
            show(f"door, {driver} driver",
                 [startup_remote(vekbbs, driver, answers) for _ in range(runs)], runs)
    print("start-up, remote, a caller without RIP, --no-rip: exec to the whole first screen:")
    screen = first_screen(vekbbs)
    show("reference: cat of that screen", [cat_screen(screen) for _ in range(runs)], runs)
    for driver in DRIVERS:
        show(f"door, {driver} driver",
             [startup_remote(vekbbs, driver, False, ("--no-rip",)) for _ in range(runs)], runs)
    print("start-up, local (/L), Enter at the log-on to the menu:")
    if ncurses and os.path.exists(ncurses):
        show("reference: an ncurses program's start", [ncurses_start(ncurses) for _ in range(runs)],
             runs)
    local = [startup_local(vekbbs) for _ in range(runs)]
    show("door, exec to the log-on prompt", [a for a, _ in local], runs)
    show("door, Enter to the menu", [b for _, b in local], runs)
    node = make_node("COM1:")
    try:
        process, far_end = start_remote(vekbbs, node)
        Reader(far_end.fileno()).until(MENU, 30)
        memory = memory_kb(process.pid)
        quit_remote(process, far_end)
        cat = waiting_cat_memory()
        print("memory at the menu, remote:")
        print(f"  reference: a cat waiting on a socket RSS {cat.get('VmRSS', 0)} kB, "
              f"PSS {cat.get('Pss', 0)} kB")
        print(f"  door                                 RSS {memory.get('VmRSS', 0)} kB, "
              f"PSS {memory.get('Pss', 0)} kB (peak RSS {memory.get('VmHWM', 0)} kB)")
    finally:
        shutil.rmtree(node, ignore_errors=True)


def first_screen(vekbbs):
    """The bytes a caller without RIP gets up to the menu's prompt."""
    node = make_node("COM1:")
    try:
        process, far_end = start_remote(vekbbs, node, ("--no-rip",))
        caller = Reader(far_end.fileno())
        caller.until(MENU, 30)
        screen = caller.tail
        quit_remote(process, far_end)
        return screen
    finally:
        shutil.rmtree(node, ignore_errors=True)


def cat_screen(screen):
    """The reference: `cat` from exec to the whole of that screen on a socket."""
    scratch = tempfile.mkdtemp(prefix="vek-probe-")
    path = os.path.join(scratch, "screen")
    with open(path, "wb") as f:
        f.write(screen)
    near, far = socket.socketpair()
    try:
        start = time.monotonic()
        process = subprocess.Popen(["cat", path], stdout=near)
        near.close()
        took = Reader(far.fileno()).until(MENU, 30)
        took = time.monotonic() - start if took is not None else None
        end(process)
        return took
    finally:
        far.close()
        shutil.rmtree(scratch, ignore_errors=True)


def waiting_cat_memory():
    near, far = socket.socketpair()
    process = subprocess.Popen(["cat"], stdin=near, stdout=subprocess.DEVNULL)
    near.close()
    time.sleep(0.2)
    memory = memory_kb(process.pid)
    far.close()
    end(process)
    return memory


# --- idle


def blocked_cat(seconds):
    """The reference: `cat` blocked on a socket that never delivers."""
    near, far = socket.socketpair()
    process = subprocess.Popen(["cat"], stdin=near, stdout=subprocess.DEVNULL)
    near.close()
    time.sleep(0.2)
    ns0, w0 = cpu_ns(process.pid), wakeups(process.pid)
    time.sleep(seconds)
    ns1, w1 = cpu_ns(process.pid), wakeups(process.pid)
    far.close()
    end(process)
    return (ns1 - ns0) / 1e9, w1 - w0


def idle(vekbbs, seconds, driver):
    node = make_node("COM1:", driver)
    try:
        process, far_end, caller = remote_at_menu(vekbbs, node)
        caller.drain(1.5)  # the first passes of the wait, the status line drawn
        ns0, w0, t0 = cpu_ns(process.pid), wakeups(process.pid), time.monotonic()
        before = caller.total
        caller.drain(seconds)
        ns1, w1, t1 = cpu_ns(process.pid), wakeups(process.pid), time.monotonic()
        sent = caller.total - before
        memory = memory_kb(process.pid)
        code = quit_remote(process, far_end)
    finally:
        shutil.rmtree(node, ignore_errors=True)
    wall = t1 - t0
    cat_seconds, cat_wakeups = blocked_cat(min(seconds, 5))
    print(f"a door waiting at the menu with a caller on a socket, {driver} driver, "
          f"{wall:.1f} s:")
    print(f"  reference: a blocked cat             {100 * cat_seconds / min(seconds, 5):.4f} % of "
          f"a core, {cat_wakeups / min(seconds, 5):.1f} wake-ups/s")
    print(f"  door                                 {100 * (ns1 - ns0) / 1e9 / wall:.4f} % of a "
          f"core, {(w1 - w0) / wall:.1f} wake-ups/s")
    print(f"  bytes sent meanwhile {sent}, resident memory {memory.get('VmRSS', 0)} kB, "
          f"exit code after Q {code}")
    status_line_ticks(vekbbs, driver, min(seconds, 8))


def tmux(socket_name, *args):
    return subprocess.run(["tmux", "-L", socket_name, *args], capture_output=True,
                          text=True).stdout


def status_line_ticks(vekbbs, driver, seconds):
    """With the sysop watching (the view in a tmux pane): the remaining time on the status
    line read four times a second. It ticks every second when every reading is the one
    before or one second less, and the number of changes matches the seconds."""
    if shutil.which("tmux") is None:
        print("  status line: tmux is needed to watch it")
        return
    node = make_node("COM1:", driver)
    master, slave = raw_pty()
    name = f"vek-probe-{os.getpid()}"
    try:
        tmux(name, "-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "26", "-c", node,
             f"TERM=xterm-256color exec {vekbbs} /M1 --com1=tty:{os.ttyname(slave)}")
        caller = Reader(master)
        if caller.until(MENU, 30, (RIP_QUERY, RIP_ANSWER)) is None:
            print("  status line: the menu never came")
            return
        pid = int(tmux(name, "display-message", "-p", "#{pane_pid}").strip() or 0)
        caller.drain(1.5)
        readings = []
        ns0, w0, t0 = cpu_ns(pid), wakeups(pid), time.monotonic()
        while time.monotonic() - t0 < seconds:
            row = tmux(name, "capture-pane", "-p").split("\n")
            text = row[24].strip() if len(row) > 24 else ""
            clock = text.split()[-1] if text else ""
            minutes, _, secs = clock.partition(":")
            if minutes.isdigit() and secs.isdigit():
                readings.append(int(minutes) * 60 + int(secs))
            caller.drain(0.25)
        ns1, w1, t1 = cpu_ns(pid), wakeups(pid), time.monotonic()
        steps = [a - b for a, b in zip(readings, readings[1:])]
        changes = sum(1 for s in steps if s != 0)
        even = all(s in (0, 1) for s in steps)
        if not readings:
            status = "no status line on the local screen"
        elif even and changes >= seconds - 1.5:
            status = f"status line ticks every second ({changes} changes in {t1 - t0:.1f} s)"
        else:
            status = (f"status line does NOT tick every second ({changes} changes in "
                      f"{t1 - t0:.1f} s, steps {sorted(set(steps))})")
        print(f"  with the sysop watching (tmux)       {100 * (ns1 - ns0) / 1e9 / (t1 - t0):.4f} % "
              f"of a core, {(w1 - w0) / (t1 - t0):.1f} wake-ups/s; {status}")
        os.write(master, b"Q")
        time.sleep(0.5)
    finally:
        tmux(name, "kill-server")
        os.close(master)
        os.close(slave)
        shutil.rmtree(node, ignore_errors=True)


# --- hangup


def hangup_door(vekbbs, driver, sighup=False):
    node = make_node("COM1:", driver)
    try:
        process, far_end, caller = remote_at_menu(vekbbs, node)
        caller.drain(0.02 + random.random() * 0.2)  # anywhere in the wait loop's passes
        took = timed_hangup(process, far_end, sighup)
        if sighup:
            far_end.close()
        return took
    finally:
        shutil.rmtree(node, ignore_errors=True)


def timed_hangup(process, far_end, sighup=False):
    """From the hang-up to the exit: the far end closed, or (as a BBS in socket mode does) a
    SIGHUP first and the far end closed only after the door has gone."""
    watchdog = threading.Timer(10, process.kill)
    watchdog.start()
    start = time.monotonic()
    if sighup:
        process.send_signal(signal.SIGHUP)
    else:
        far_end.close()
    code = process.wait()  # a blocking wait: no polling interval in the figure
    took = time.monotonic() - start
    watchdog.cancel()
    return took, code


def hangup_cat():
    near, far = socket.socketpair()
    process = subprocess.Popen(["cat"], stdin=near, stdout=subprocess.DEVNULL)
    near.close()
    time.sleep(0.02 + random.random() * 0.02)
    return timed_hangup(process, far)


def hangup(vekbbs, runs):
    def percentiles(values):
        values = sorted(values)
        return (f"p50 {1000 * values[len(values) // 2]:6.2f} ms, "
                f"p99 {1000 * values[int(len(values) * 0.99)]:6.2f} ms, "
                f"max {1000 * values[-1]:6.2f} ms")

    print(f"hangup at the menu to the exit, caller on a socket, {runs} hangups each:")
    cat = [hangup_cat()[0] for _ in range(runs)]
    print(f"  reference: cat                       {percentiles(cat)}")
    for sighup in (False, True):
        for driver in DRIVERS:
            results = [hangup_door(vekbbs, driver, sighup) for _ in range(runs)]
            codes = sorted(set(code for _, code in results))
            what = f"door, {driver}, {'SIGHUP' if sighup else 'closed'}"
            print(f"  {what:36s} {percentiles([t for t, _ in results])}, exit codes {codes}")


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("listing", "pace", "startup", "idle", "hangup"):
        sys.exit(__doc__)
    vekbbs = os.path.abspath(sys.argv[2])
    argument = sys.argv[3] if len(sys.argv) > 3 else None
    if sys.argv[1] == "listing":
        listing(vekbbs, int(argument or 20))
    elif sys.argv[1] == "pace":
        pace(vekbbs, int(argument or 20))
    elif sys.argv[1] == "startup":
        ncurses = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else None
        startup(vekbbs, int(argument or 5), ncurses)
    elif sys.argv[1] == "idle":
        idle(vekbbs, float(argument or 10), sys.argv[4] if len(sys.argv) > 4 else "internal")
    else:
        hangup(vekbbs, int(argument or 250))


if __name__ == "__main__":
    main()
