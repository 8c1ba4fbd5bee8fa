#!/usr/bin/python3
"""The program's first field, read and written from outside through AT-SPI,
as a screen reader, dictation or a GUI-automation tool does: the whole text,
the caret and the selection in offsets of the whole text, and what the
button then computes from it.

Usage: field-accessibility-test.py PROGRAM (on an X display, on a D-Bus
session bus: dbus-run-session -- tools/with-x-server ...)."""
import os
import subprocess
import sys
import time

import pyatspi

PROGRAM = sys.argv[1]
failures = []


def check(what, seen, expected):
    if seen != expected:
        failures.append(f"{what}: {shorten(seen)!r}, expected {shorten(expected)!r}")
        print(f"FAIL {what}")
    else:
        print(f"ok   {what}")


def shorten(value):
    if isinstance(value, str) and len(value) > 40:
        return f"{value[:15]}…({len(value)})…{value[-15:]}"
    return value


def wait_for(what, find, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.1)
    sys.exit(f"{what}: not found within {seconds} s")


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def the_program():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == os.path.basename(PROGRAM):
            return app
    return None


def keys(*chord):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *chord], check=True)


environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
program = subprocess.Popen([PROGRAM], env=environment)
try:
    app = wait_for("the program on the accessibility bus", the_program)
    texts = wait_for(
        "its four fields",
        lambda: (lambda found: found if len(found) == 4 else None)(
            [n for n in descendants(app) if n.getRole() == pyatspi.ROLE_TEXT]))
    # Top to bottom, left to right: RefA and ValB, then the results.
    texts.sort(key=lambda n: (n.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y,
                              n.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).x))
    first, second, result = texts[0], texts[1], texts[2]
    check("the first field's name", first.name, "RefA")
    button = wait_for("the button", lambda: next(
        (n for n in descendants(app) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON), None))

    def whole(node):
        text = node.queryText()
        return text.getText(0, text.characterCount)

    def wait_text(node, expected, seconds=20):
        deadline = time.monotonic() + seconds
        while whole(node) != expected and time.monotonic() < deadline:
            time.sleep(0.1)
        return whole(node)

    def settled(read, expected, seconds=20):
        """What read() answers once it answers expected, or after seconds.
        The keys go through the X server and the calls through D-Bus: a
        call can overtake keys typed before it, so what a key did is waited
        for before the next call."""
        deadline = time.monotonic() + seconds
        while read() != expected and time.monotonic() < deadline:
            time.sleep(0.05)
        return read()

    digits = "1" * 199_999 + "5"
    editable = first.queryEditableText()
    text = first.queryText()

    # Set whole from outside, then copied and pasted back by the keys.
    editable.setTextContents(digits)
    check("set from outside: the length read", text.characterCount, len(digits))
    check("set from outside: the text read", whole(first), digits)
    keys("ctrl+a")
    check("Ctrl+A: the selection", settled(lambda: text.getSelection(0), (0, len(digits))),
          (0, len(digits)))
    # End after Ctrl+C: once the caret is at the end, Ctrl+C has been done.
    keys("ctrl+c", "End")
    check("End after Ctrl+C: no selection", settled(text.getNSelections, 0), 0)
    editable.setTextContents("")
    keys("ctrl+v")
    check("pasted: the text read", wait_text(first, digits), digits)
    check("pasted: the caret", text.caretOffset, len(digits))
    keys("shift+Home")
    check("Shift+Home: the selection",
          settled(lambda: text.getSelection(0), (0, len(digits))), (0, len(digits)))

    # Replaced from outside after the paste: what the button computes is
    # what the screen reader was told the field holds.
    editable.setTextContents("5")
    check("replaced from outside: the length read", text.characterCount, 1)
    second.queryEditableText().setTextContents("9")
    editable.insertText(0, "1", 1)
    check("inserted from outside: the text read", whole(first), "15")
    button.queryAction().doAction(0)
    check("computed from what was read", wait_text(result, "75"), "75")
finally:
    program.terminate()
    program.wait(10)

if failures:
    print("\n".join(failures), file=sys.stderr)
    sys.exit(1)
