#!/usr/bin/env python3
"""What a blind learner hears: Orca, Debian's screen reader, listens while the
program is used from the keyboard alone, on an X display of its own.

    speech-test.py qt PROGRAM          the desktop program
    speech-test.py page FOLDER         the page (RefVal.html in FOLDER) in Chromium

Run it under tools/with-x-server and dbus-run-session: it starts Orca
without a speech engine (the accessibility bus comes with it), and every line
Orca would speak is in its debug log as SPEECH OUTPUT: '...'. The log is a
terminal, so that Orca writes it line by line and the test can wait for what
it is told. REFVAL_ORCA_LOG=FILE keeps Orca's whole log there.

Types 7, Tab, 9, Tabs to the button and presses Space: both results are
spoken once, after the press and not before, as one line "RefA 35, ValB 9".
Then a bad number: its error box is spoken, the results are not, neither
then nor once the box is closed. Exits 0 when all holds, 1 with what Orca
said otherwise.

Orca runs once per user (a second one ends at once): the runs of this test
take turns through a lock file.
"""

import fcntl

import os
import pty
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import tty

# Every wait of this test ends at the latest after this many seconds.
PATIENCE = 30
# How long a run waits for another's Orca to end.
TURN = 240
# Orca has said all it will of a key once it has logged nothing for this long.
QUIET = 2

BUTTON = "Вычислить"
# Both results, each by its label, in the fields' order, in one line.
RESULTS = r"\bRefA 35, ValB 9\b"


class Orca:
    """Orca running, and what it has said so far."""

    def __init__(self, home):
        settings = os.path.join(home, "orca")
        os.makedirs(settings)
        master, slave = pty.openpty()
        tty.setraw(slave)  # lines as written, no carriage returns added
        self.lines = []
        self.changed = threading.Condition()
        self.process = subprocess.Popen(
            ["orca", "-u", settings, "--debug-file", os.ttyname(slave)],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Held open here too: a terminal with no writer yet would read as ended.
        self.terminal = slave
        threading.Thread(target=self._read, args=(master,), daemon=True).start()

    def _read(self, master):
        pending = b""
        while True:
            try:
                chunk = os.read(master, 65536)
            except OSError:  # the terminal is closed: the test is ending
                return
            if not chunk:
                return
            pending += chunk
            *complete, pending = pending.split(b"\n")
            with self.changed:
                self.lines += [line.decode("utf-8", "replace") for line in complete]
                self.changed.notify_all()

    def spoken(self):
        """Every line spoken so far, in order."""
        with self.changed:
            lines = list(self.lines)
        return [m.group(1) for m in map(SPOKEN.search, lines) if m]

    def wait_until(self, what, condition):
        """Waits until condition(spoken lines) holds; fails naming what."""
        deadline = time.monotonic() + PATIENCE
        with self.changed:
            while True:
                spoken = [m.group(1) for m in map(SPOKEN.search, self.lines) if m]
                if condition(spoken):
                    return spoken
                left = deadline - time.monotonic()
                if self.process.poll() is not None:
                    fail(f"Orca ended (exit code {self.process.returncode}) before saying {what}"
                         " (is another Orca running for this user?)", spoken)
                if left <= 0:
                    fail(f"Orca did not say {what} within {PATIENCE} s", spoken)
                self.changed.wait(left)

    def say_then(self, what, pattern, since=0):
        """Waits for a spoken line matching pattern after the first `since`
        lines; answers the number of lines spoken up to and with it."""
        regex = re.compile(pattern)

        def found(spoken):
            return any(regex.search(line) for line in spoken[since:])

        spoken = self.wait_until(what, found)
        return next(i for i in range(since, len(spoken)) if regex.search(spoken[i])) + 1

    def quiet(self):
        """Waits until Orca has said nothing for a while (at most PATIENCE
        seconds in all); answers every line spoken."""
        deadline = time.monotonic() + PATIENCE
        with self.changed:
            while True:
                lines = len(self.lines)
                left = deadline - time.monotonic()
                if left <= 0 or self.process.poll() is not None:
                    break
                self.changed.wait(min(left, QUIET))
                if len(self.lines) == lines:
                    break
        return self.spoken()

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.terminal)
        # The whole log, for whoever wants to read what Orca made of it all.
        if os.environ.get("REFVAL_ORCA_LOG"):
            with open(os.environ["REFVAL_ORCA_LOG"], "w", encoding="utf-8") as log:
                log.writelines(line + "\n" for line in self.lines)


# SPEECH OUTPUT: 'RefA text.'{'established': False}; the text may hold quotes.
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)' ?\{'established': \w+\}$")


def fail(message, spoken):
    print("FAIL:", message, file=sys.stderr)
    print("Orca said:", file=sys.stderr)
    for line in spoken:
        print("   ", line, file=sys.stderr)
    sys.exit(1)


def type_then(orca, heard, *steps):
    """Presses each key, waiting each time for what Orca must say of it;
    answers the number of lines spoken up to the last."""
    for key, said in steps:
        keys(key)
        heard = orca.say_then(f"{said!r} after {key}", said, heard)
    return heard


def count(spoken, pattern):
    return sum(1 for line in spoken if re.search(pattern, line))


def keys(*names):
    for name in names:
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True, timeout=10)


def start_qt(program, work):
    return subprocess.Popen([program], stdin=subprocess.DEVNULL)


def start_page(folder, work):
    server = subprocess.Popen(
        [sys.executable, "-m", "http.server", "--bind", "127.0.0.1", "--directory", folder, "0"],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    # "Serving HTTP on 127.0.0.1 port N (...)": the port the system gave it.
    line = server.stdout.readline()
    port = re.search(r"port (\d+)", line)
    if not port:
        server.kill()
        fail("the page's server did not start: " + line, [])
    profile = os.path.join(work, "profile")
    chromium = os.environ.get("REFVAL_CHROMIUM", "/usr/lib/chromium/chromium")
    arguments = [chromium, "--user-data-dir=" + profile, "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--disable-gpu", "--force-renderer-accessibility",
                 "--window-size=800,600", "--window-position=0,0"]
    # Root cannot start Chromium sandboxed; the users of the page are not root.
    if os.getuid() == 0:
        arguments.append("--no-sandbox")
    arguments.append(f"http://127.0.0.1:{port.group(1)}/RefVal.html")
    browser = subprocess.Popen(arguments, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    browser.server = server
    return browser


def end(process):
    for p in (process, getattr(process, "server", None)):
        if p is None:
            continue
        p.terminate()
        try:
            p.wait(10)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()


def main():
    front, target = sys.argv[1], sys.argv[2]
    start = {"qt": start_qt, "page": start_page}[front]
    # One run at a time on this machine; another's waits its turn.
    lock = open(os.path.join(tempfile.gettempdir(), "refval-orca.lock"), "w")
    deadline = time.monotonic() + TURN
    while True:
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            break
        except BlockingIOError:
            if time.monotonic() > deadline:
                fail(f"another run of Orca kept its turn for over {TURN} s", [])
            time.sleep(0.5)
    work = tempfile.mkdtemp(prefix="refval-speech-")
    os.environ["HOME"] = work
    # The program's toolkit speaks to screen readers once one is running;
    # Orca says so on the accessibility bus before the program starts.
    orca = Orca(work)
    program = None
    try:
        orca.say_then("that it is on", r"^Screen reader on\.$")
        program = start(target, work)
        # The first field has the focus: the window is there and spoken.
        heard = orca.say_then("the first field", r"^RefA\b")
        heard = type_then(orca, heard, ("7", r"^7"), ("Tab", r"^ValB\b"), ("9", r"^9"),
                          ("Tab", r"^RefA\b"), ("Tab", r"^ValB\b"), ("Tab", "^" + BUTTON))
        pressed = heard
        keys("space")
        # Both results, RefA's first, after the press and not before it.
        orca.say_then("both results after the press", RESULTS, pressed)
        spoken = orca.quiet()
        print("Orca after the press:", spoken[pressed:])
        if count(spoken, RESULTS) != 1:
            fail("the results were not spoken once, after the press", spoken)

        # A bad number: its error box is spoken, and no result, then or
        # after the box.
        heard = type_then(orca, len(spoken), ("shift+Tab", r"^ValB\b"),
                          ("shift+Tab", r"^RefA\b"), ("shift+Tab", r"^ValB\b"),
                          ("b", r"^b"), ("Tab", r"^RefA\b"), ("Tab", r"^ValB\b"),
                          ("Tab", "^" + BUTTON))
        pressed = heard
        keys("space")
        heard = orca.say_then("the error box", r"'b' is not a valid integer value\.", pressed)
        keys("Return")
        spoken = orca.quiet()
        print("Orca after the bad number:", spoken[pressed:])
        if count(spoken, RESULTS) != 1:
            fail("a result was spoken for a bad number", spoken)
    finally:
        if program is not None:
            end(program)
        orca.stop()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    sys.exit(main())
