"""Programs on tmux panes of a server of the test's own, read as a person reads the screen."""

import os
import subprocess

from polling import wait_for

TIMEOUT = 20.0


class Panes:
    """A tmux server with a window for each party, 80 columns by 27 rows: a door's 25, a
    console's note and the shell's last words."""

    made = 0

    def __init__(self, name="vek-panes", environment=None, timeout=TIMEOUT):
        Panes.made += 1
        self.socket = f"{name}-{os.getpid()}-{Panes.made}"
        self.environment = environment or {}
        self.timeout = timeout
        self.run("-f", "/dev/null", "new-session", "-d", "-s", "t", "-x", "80", "-y", "27",
                 "-n", "keep", "sleep 100000")

    def run(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket, *args], check=check,
                              capture_output=True, text=True).stdout

    def open(self, name, command):
        """A window running command; the pane stays to be read after it ends, its last line
        "NAME ended" and the exit code."""
        env = " ".join(f"{key}={value}" for key, value in self.environment.items())
        self.run("new-window", "-d", "-t", "t:", "-n", name,
                 f"env {env} {command}; echo {name} ended $?; sleep 100000")

    def screen(self, name):
        return self.run("capture-pane", "-p", "-t", f"t:{name}", check=False)

    def shows(self, name, *texts):
        return wait_for(lambda: all(text in self.screen(name) for text in texts)
                        and self.screen(name), f"{name} to show {texts!r}", self.timeout)

    def keys(self, name, *keys):
        self.run("send-keys", "-t", f"t:{name}", *keys)

    def type(self, name, text):
        self.run("send-keys", "-t", f"t:{name}", "-l", text)

    def close(self):
        self.run("kill-server", check=False)
