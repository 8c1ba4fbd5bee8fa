#!/usr/bin/env python3
"""What a blind learner hears: Orca, Debian's screen reader, listens while the
program is used from the keyboard alone, on an X display of its own.

    speech-test.py qt PROGRAM          the desktop program
    speech-test.py page FOLDER         the page (RefVal.html in FOLDER) in Chromium
    speech-test.py firefox FOLDER      the page in Firefox

Run it under tools/with-x-server and dbus-run-session: it starts Orca
without a speech engine (the accessibility bus comes with it), and every line
Orca would speak is in its debug log as SPEECH OUTPUT: '...'. The log is a
terminal, so that Orca writes it line by line and the test can wait for what
it is told. REFVAL_ORCA_LOG=FILE keeps Orca's whole log there.

Types 7, Tab, 9, Tabs to the button and presses Space: both results are
spoken once, after the press and not before, as one line "RefA 35, ValB 9".
Then a bad number: its error box is spoken, the results are not, neither
then nor once the box is closed. On the desktop, the box is read as a plain
message box is (its title, its message once, its button); 220 and 7 typed in
and the button pressed twice are heard twice; Tab into each field reads it
as it stands ("220 selected."). On the page, the box is heard once, its
title with its message, and two presses with the same numbers are each
heard. Exits 0 when all holds, 1 with what Orca said otherwise, 77 with why
where the test cannot run.

Debian's launcher ends a second Orca of the same user anywhere on the
machine, so Orca runs in a PID namespace of its own, where it sees no other
(unshare, as root or in a user namespace of the same user otherwise). Where
no namespace can be made the runs take turns through a lock file, and a run
that meets another Orca of the user says so and is skipped (exit code 77),
as is one where Orca cannot start at all.
"""

import ctypes
import fcntl
import json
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
# The exit code CTest reads as "skipped": what the test needs is not there.
SKIPPED = 77

BUTTON = "Вычислить"
# Both results, each by its label, in the fields' order, in one line.
RESULTS = r"\bRefA 35, ValB 9\b"


class Orca:
    """Orca running, and what it has said so far."""

    def __init__(self, home, apart):
        """Starts Orca, under the command `apart` (its own PID namespace) or
        beside the rest when that is empty."""
        settings = os.path.join(home, "orca")
        os.makedirs(settings)
        master, slave = pty.openpty()
        tty.setraw(slave)  # lines as written, no carriage returns added
        self.lines = []
        self.changed = threading.Condition()
        # What Orca prints itself, for when it will not start.
        self.output = os.path.join(home, "orca-output")
        self.apart = bool(apart)
        with open(self.output, "w") as output:
            self.process = subprocess.Popen(
                apart + ["orca", "-u", settings, "--debug-file", os.ttyname(slave)],
                stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT,
                preexec_fn=end_with_parent)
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
                    if not spoken:
                        skip(f"Orca could not start here (exit code {self.process.returncode}):"
                             f" {self.said_itself()}")
                    fail(f"Orca ended (exit code {self.process.returncode}) before saying {what}",
                         spoken)
                if left <= 0:
                    fail(f"Orca did not say {what} within {PATIENCE} s", spoken)
                # Awake now and then: Orca's ending writes no line.
                self.changed.wait(min(left, 0.5))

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

    def said_itself(self):
        """The last line Orca printed itself, or that it printed nothing."""
        with open(self.output, encoding="utf-8", errors="replace") as output:
            lines = [line.strip() for line in output if line.strip()]
        return lines[-1] if lines else "it printed nothing"

    def stop(self):
        # In its namespace Orca is the first process, which ignores SIGTERM:
        # unshare is killed, and takes the namespace with it. Orca keeps
        # nothing the test needs, the log being read as it is written.
        if self.apart:
            self.process.kill()
        else:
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


def end_with_parent():
    """In the child before it runs: it is killed when this test ends, however
    it ends; unshare then takes its whole namespace with it."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def other_orcas():
    """The process ids of this user's Orcas this test can see, as Debian's
    launcher looks for them."""
    found = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"],
                           capture_output=True, text=True, timeout=10)
    return found.stdout.split()


def apart():
    """The command that runs Orca in a PID namespace of its own, where the
    launcher finds no other Orca, and an empty one with why where none can
    be made."""
    if shutil.which("unshare") is None:
        return [], "unshare is not installed"
    command = ["unshare"]
    if os.getuid() != 0:
        # The same user inside, so that the session bus still knows it.
        command += ["--user", f"--map-user={os.getuid()}", f"--map-group={os.getgid()}"]
    # --kill-child: Orca and all it started end with unshare.
    command += ["--pid", "--fork", "--mount-proc", "--kill-child"]
    # Proof that it holds: the launcher's own search finds nothing inside.
    try:
        probe = subprocess.run(command + ["pgrep", "-c", "-u", str(os.getuid()), "-x", "orca"],
                               capture_output=True, text=True, timeout=10)
    except subprocess.TimeoutExpired:
        return [], "unshare did not answer within 10 s"
    if probe.stdout.strip() == "0":
        return command, None
    why = (probe.stderr.strip() or probe.stdout.strip()).splitlines()
    return [], why[-1] if why else f"unshare ended with exit code {probe.returncode}"


def take_turn():
    """Waits until no other run of this test on the machine has Orca running;
    answers the lock held until this test ends."""
    lock = open(os.path.join(tempfile.gettempdir(), "refval-orca.lock"), "w")
    deadline = time.monotonic() + TURN
    while True:
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return lock
        except BlockingIOError:
            if time.monotonic() > deadline:
                fail(f"another run of Orca kept its turn for over {TURN} s", [])
            time.sleep(0.5)


def skip(message):
    print("SKIPPED:", message)
    sys.exit(SKIPPED)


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


def heard_once(what, spoken, pattern):
    if count(spoken, pattern) != 1:
        fail(f"{what} was not spoken once", spoken)


def box_heard_once(spoken, message):
    """The error box as a plain message box is read: its title, its message
    once, its button."""
    heard_once("the box's title", spoken, r"^alert refval\.$")
    heard_once("the box's message", spoken, "^" + re.escape(message) + "$")
    heard_once("the box's button", spoken, r"^OK push button\b")


def pressed_again_and_fields_read(orca, heard):
    """From the button: 220 and 7 typed in, the button pressed twice, both
    presses heard in full; then Tab into each field, read as it stands."""
    heard = type_then(orca, heard, ("shift+Tab", r"^ValB\b"), ("shift+Tab", r"^RefA\b"),
                      ("shift+Tab", r"^ValB\b"), ("shift+Tab", r"^RefA\b"),
                      ("2", r"^2"), ("2", r"^2"), ("0", r"^0"), ("Tab", r"^ValB\b"),
                      ("7", r"^7"), ("Tab", r"^RefA\b"), ("Tab", r"^ValB\b"),
                      ("Tab", "^" + BUTTON))
    results = r"\bRefA 76, ValB 7\b"  # 220 * 5 is 1100, 76 modulo 256
    first = heard
    for press in ("the first", "the second"):
        keys("space")
        heard = orca.say_then(f"the results of {press} press", results, heard)
        orca.quiet()
    spoken = orca.quiet()
    print("Orca after two presses:", spoken[first:])
    if count(spoken[first:], results) != 2:
        fail("two presses with the same numbers were not both heard once", spoken[first:])
    for field, label, text in (("Edit1", "RefA", "220"), ("Edit2", "ValB", "7")):
        keys("Tab")
        heard = orca.say_then(f"{field} by its label", f"^{label} text\\.$", len(spoken))
        spoken = orca.quiet()
        print(f"Orca on Tab into {field}:", spoken[heard - 1:])
        if f"{text} selected." not in spoken[heard:]:
            fail(f"{field} holding {text} was not read as it stands", spoken[heard - 1:])


def count(spoken, pattern):
    return sum(1 for line in spoken if re.search(pattern, line))


def keys(*names):
    for name in names:
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True, timeout=10)


def start_qt(program, work):
    return subprocess.Popen([program], stdin=subprocess.DEVNULL)


def start_page(folder, work):
    server, address = serve_page(folder)
    profile = os.path.join(work, "profile")
    chromium = os.environ.get("REFVAL_CHROMIUM", "/usr/lib/chromium/chromium")
    arguments = [chromium, "--user-data-dir=" + profile, "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--disable-gpu", "--force-renderer-accessibility",
                 "--window-size=800,600", "--window-position=0,0"]
    # Root cannot start Chromium sandboxed; the users of the page are not root.
    if os.getuid() == 0:
        arguments.append("--no-sandbox")
    arguments.append(address)
    browser = subprocess.Popen(arguments, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    browser.server = server
    return browser


def serve_page(folder):
    """A static server of the page's folder on a free port of 127.0.0.1;
    answers it and the page's address."""
    server = subprocess.Popen(
        [sys.executable, "-m", "http.server", "--bind", "127.0.0.1", "--directory", folder, "0"],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    # "Serving HTTP on 127.0.0.1 port N (...)": the port the system gave it.
    line = server.stdout.readline()
    port = re.search(r"port (\d+)", line)
    if not port:
        server.kill()
        fail("the page's server did not start: " + line, [])
    return server, f"http://127.0.0.1:{port.group(1)}/RefVal.html"


# A fresh Firefox profile that opens the page and nothing else: no first-run
# pages, no default-browser question, no network of its own.
FIREFOX_PREFERENCES = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "startup.homepage_welcome_url": "",
    "startup.homepage_welcome_url.additional": "",
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "browser.tabs.warnOnClose": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "extensions.autoDisableScopes": 15,
    "browser.sessionstore.resume_from_crash": False,
    "font.name.sans-serif.x-cyrillic": "DejaVu Sans",
    "font.name.sans-serif.x-western": "DejaVu Sans",
}


def start_firefox(folder, work):
    server, url = serve_page(folder)
    profile = os.path.join(work, "firefox")
    os.makedirs(profile)
    with open(os.path.join(profile, "user.js"), "w", encoding="utf-8") as prefs:
        for name, value in FIREFOX_PREFERENCES.items():
            prefs.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
    firefox = os.environ.get("REFVAL_FIREFOX", "/usr/bin/firefox-esr")
    browser = subprocess.Popen(
        [firefox, "--no-remote", "--new-instance", "--profile", profile,
         "--width", "800", "--height", "600", url],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    browser.server = server
    return browser


def page_box_heard_once(spoken):
    """What Orca said of the page's error box for 'b': its title and its
    message, once, in one line, and its button once."""
    box = r"^Refval 'b' is not a valid integer value\.$"
    if count(spoken, box) != 1 or count(spoken, r"is not a valid integer value") != 1 \
            or count(spoken, r"^OK push button\.$") != 1:
        fail("the box was not heard once, its title with its message", spoken)


def page_equal_presses(orca, heard):
    """The same numbers again, pressed twice: each press is heard, though
    its words are those of the last."""
    heard = type_then(orca, heard, ("shift+Tab", r"^ValB\b"), ("shift+Tab", r"^RefA\b"),
                      ("shift+Tab", r"^ValB\b"), ("9", r"^9"), ("Tab", r"^RefA\b"),
                      ("Tab", r"^ValB\b"), ("Tab", "^" + BUTTON))
    pressed = heard
    for press in (1, 2):
        keys("space")
        heard = orca.say_then(f"both results after equal press {press}", RESULTS, heard)
    spoken = orca.quiet()
    print("Orca after two equal presses:", spoken[pressed:])
    if count(spoken, RESULTS) != 3:
        fail("each press with the same numbers was not heard once", spoken)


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
    start = {"qt": start_qt, "page": start_page, "firefox": start_firefox}[front]
    if shutil.which("orca") is None:
        skip("Orca is not installed (Debian's package orca)")
    command, why = apart()
    if not command:
        # Orca beside every other process: one run at a time on this
        # machine, and none while the user has another Orca.
        lock = take_turn()  # noqa: F841 (held until the test ends)
        others = other_orcas()
        if others:
            skip(f"another Orca of this user runs (process {', '.join(others)}),"
                 f" and Orca cannot run apart from it here: {why}")
    work = tempfile.mkdtemp(prefix="refval-speech-")
    os.environ["HOME"] = work
    # The program's toolkit speaks to screen readers once one is running;
    # Orca says so on the accessibility bus before the program starts.
    orca = Orca(work, command)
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
        if front == "qt":
            orca.say_then("the box's button", r"^OK push button\b", heard)
        keys("Return")
        spoken = orca.quiet()
        print("Orca after the bad number:", spoken[pressed:])
        if count(spoken, RESULTS) != 1:
            fail("a result was spoken for a bad number", spoken)
        if front == "qt":
            box_heard_once(spoken[pressed:], "'b' is not a valid integer value.")
            pressed_again_and_fields_read(orca, len(spoken))
        else:
            page_box_heard_once(spoken[pressed:])
            page_equal_presses(orca, len(spoken))
    finally:
        if program is not None:
            end(program)
        orca.stop()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    sys.exit(main())
