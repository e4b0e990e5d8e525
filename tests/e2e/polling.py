"""Waiting in the end-to-end tests: a condition looked at every POLL seconds until it holds."""
import time

POLL = 0.02


def wait_for(condition, what, timeout):
    """The condition's first true value; an AssertionError naming `what` when time is up."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(POLL)
    raise AssertionError(f"timed out waiting for {what}")
