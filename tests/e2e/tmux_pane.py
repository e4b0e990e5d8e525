"""A program on a tmux pane of a server of its own, read as a person reads the screen."""

import os
import subprocess

from polling import wait_for

TIMEOUT = 20.0


class TmuxPane:
    """`command` on the pane `caller`; the pane outlives it, so its last words stay to be read."""

    def __init__(self, command, name="vek-pane", timeout=TIMEOUT):
        self.socket = f"{name}-{os.getpid()}"
        self.timeout = timeout
        self.run("-f", "/dev/null", "new-session", "-d", "-s", "call", "-x", "90", "-y", "30",
                 "-n", "keep", "sleep 100000")
        self.run("new-window", "-d", "-t", "call:", "-n", "caller", command)

    def run(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket, *args], check=check,
                              capture_output=True, text=True).stdout

    def screen(self):
        return self.run("capture-pane", "-p", "-t", "call:caller", check=False)

    def shows(self, text):
        return wait_for(lambda: text in self.screen() and self.screen(),
                        f"the pane to show {text!r}", self.timeout)

    def type(self, text, enter=False):
        self.run("send-keys", "-t", "call:caller", "-l", text)
        if enter:
            self.run("send-keys", "-t", "call:caller", "Enter")

    def close(self):
        self.run("kill-server", check=False)
