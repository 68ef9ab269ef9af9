"""The program's edit beside Qt's QLineEdit on a real X display.

Each case starts the program edit_beside (both edits holding the same text),
does the same to one of them with real X input (xdotool, xclip, and ibus's
pinyin engine for composing), and then the same to the other in a fresh run;
it compares what a user gets of each: the text, the cursor and the selection
as a screen reader reads them over AT-SPI, what AT-SPI announced on the way,
the clipboard and the X primary selection, and the pixels on the screen.
Where the two differ, the edit is wrong: it is to behave as QLineEdit does.
    edit_beside.py EDIT_BESIDE [CASE...]
Run by edit_beside.sh, which starts the X display, the buses and ibus.
"""
import os
import struct
import subprocess
import sys
import time
import zlib

import pyatspi
from gi.repository import GLib

PROGRAM = sys.argv[1]
CHOSEN = sys.argv[2:]
# Where each edit stands in the window's client area, and its size (as EditBeside.cpp has it).
EDITS = {"plain": (10, 10), "ours": (10, 50)}
WIDTH, HEIGHT = 300, 21
# Where pictures are kept, every one and not only those that differ, when set.
PICTURES = os.environ.get("EDIT_BESIDE_PICTURES")
EVENTS = ("object:text-changed:insert", "object:text-changed:delete", "object:text-caret-moved",
          "object:text-selection-changed")


def run(*command, check=True):
    return subprocess.run(command, check=check, capture_output=True, text=True, timeout=60).stdout


def pump(seconds):
    """Lets AT-SPI's events in for Seconds."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not context.iteration(False):
            time.sleep(0.01)


def own_selection(selection, text):
    """Makes xclip the owner of an X selection with Text, until another owner takes it."""
    owner = subprocess.Popen(["xclip", "-selection", selection, "-i", "-quiet"], stdin=subprocess.PIPE,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    owner.stdin.write(text.encode())
    owner.stdin.close()
    time.sleep(0.2)
    return owner


def selection_text(selection):
    result = subprocess.run(["xclip", "-selection", selection, "-o"], capture_output=True, timeout=10)
    return result.stdout.decode(errors="replace") if result.returncode == 0 else "(nothing)"


def screen(left, top, width, height):
    """Pixels of the X screen, from xwd: rows of pixels, each its bytes."""
    data = subprocess.run(["xwd", "-root", "-silent"], check=True, capture_output=True, timeout=30).stdout
    fields = struct.unpack(">25I", data[:100])
    header, per_pixel, per_line, colours = fields[0], fields[11] // 8, fields[12], fields[19]
    start = header + colours * 12
    rows = [data[start + y * per_line:start + (y + 1) * per_line] for y in range(top, top + height)]
    return [[row[x * per_pixel:(x + 1) * per_pixel] for x in range(left, left + width)] for row in rows]


def write_png(path, rows):
    """Rows of pixels (blue, green, red) as a PNG, to look at a failure."""
    raw = b"".join(b"\0" + b"".join(bytes((p[2], p[1], p[0])) for p in row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) +
                  chunk(b"IEND", b""))


class Run:
    """One run of the program with Text in both edits; Edit is the one driven."""

    def __init__(self, edit, text, options=(), environment=None):
        self.edit = edit
        with open("start.txt", "w", encoding="utf-8") as out:
            out.write(text)
        env = dict(os.environ, **(environment or {}))
        self.scale = int(env.get("QT_SCALE_FACTOR", "1"))
        self.log = open("program.log", "w")
        self.process = subprocess.Popen([PROGRAM, "start.txt", *options], env=env, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        self.window = self.wait(lambda: run("xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid),
                                            "--name", "^EditBeside$", check=False).split()[0])
        self.wait(lambda: "=" in run("xprop", "-id", self.window, "_NET_FRAME_EXTENTS"))
        self.target = self.wait(self.accessible_edit)
        info = run("xwininfo", "-id", self.window)
        self.origin = [int(line.split()[-1]) for line in info.splitlines() if "Absolute upper-left" in line]
        self.events = []
        pyatspi.Registry.registerEventListener(self.heard, *EVENTS)
        self.settle()

    def close(self):
        pyatspi.Registry.deregisterEventListener(self.heard, *EVENTS)
        self.process.terminate()
        self.process.wait(timeout=30)
        self.log.close()

    def wait(self, found, seconds=30):
        end = time.monotonic() + seconds
        while True:
            try:
                value = found()
                if value:
                    return value
            except (IndexError, RuntimeError, GLib.Error):
                pass
            if time.monotonic() > end:
                raise RuntimeError("timed out: " + open("program.log").read())
            time.sleep(0.1)

    def accessible_edit(self):
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.get_process_id() == self.process.pid:
                for window in application:
                    for child in window:
                        if child.getRole() == pyatspi.ROLE_TEXT and child.name == self.edit:
                            return child
        return None

    def heard(self, event):
        if event.source == self.target:
            data = event.any_data if isinstance(event.any_data, str) else ""
            self.events.append("%s %d %d %s" % (event.type, event.detail1, event.detail2, data[:40]))

    def settle(self, seconds=0.3):
        pump(seconds)

    # --- gestures, at points of the edit, unscaled --------------------------------

    def point(self, x, y):
        left, top = EDITS[self.edit]
        return str((left + x) * self.scale), str((top + y) * self.scale)

    def click(self, x, y=10, button=1, modifier=None, repeat=1):
        command = ["xdotool"]
        if modifier:
            command += ["keydown", modifier]
        command += ["mousemove", "--window", self.window, *self.point(x, y), "click", "--repeat", str(repeat),
                    "--delay", "80", str(button)]
        if modifier:
            command += ["keyup", modifier]
        run(*command)
        self.settle()

    def drag(self, start, end):
        run("xdotool", "mousemove", "--window", self.window, *self.point(*start), "mousedown", "1")
        for step in range(1, 5):
            x = start[0] + (end[0] - start[0]) * step // 4
            y = start[1] + (end[1] - start[1]) * step // 4
            run("xdotool", "mousemove", "--window", self.window, *self.point(x, y))
            time.sleep(0.05)
        run("xdotool", "mouseup", "1")
        self.settle()

    def keys(self, *keys, repeat=1):
        run("xdotool", "key", "--clearmodifiers", "--delay", "30", "--repeat", str(repeat), *keys)
        self.settle()

    def type(self, text):
        run("xdotool", "type", "--delay", "120", text)
        self.settle(1)

    # --- what a user gets ------------------------------------------------------------

    def state(self):
        text = self.target.queryText()
        content = text.getText(0, -1)
        selections = [text.getSelection(i) for i in range(text.getNSelections())]
        shown = content if len(content) < 200 else "%s...%s (%d)" % (content[:60], content[-60:], len(content))
        return {"text": shown, "cursor": text.caretOffset, "selection": selections}

    def picture(self):
        left, top = EDITS[self.edit]
        x = self.origin[0] + left * self.scale
        y = self.origin[1] + top * self.scale
        return screen(x, y, WIDTH * self.scale, HEIGHT * self.scale)


# --- the cases -----------------------------------------------------------------------

def words(length):
    text, i = "", 0
    while len(text) < length:
        text += "w%d%s " % (i, "x" * (i % 7))
        i += 1
    return text[:length]


def numbers(before, after):
    return before + " " + " ".join(str(i) for i in range(1, 300)) + " " + after


ABC = "abc def ghi"
NIHAO = "nihao"


class Case:
    """Gestures done to each edit holding Text; Seen names what is compared besides the
    text, cursor and selection: "events" (AT-SPI's announcements during the gestures),
    "primary", "clipboard", "picture"."""

    def __init__(self, name, text, gestures, seen=(), options=(), environment=None, setup=None):
        self.name, self.text, self.gestures, self.seen = name, text, gestures, seen
        self.options, self.environment, self.setup = options, environment, setup

    def observe(self, edit):
        clipboard = own_selection("clipboard", "pasted")
        primary = own_selection("primary", "stale")
        session = Run(edit, self.text, self.options, self.environment)
        try:
            if self.setup:
                self.setup(session)
            session.events = []
            self.gestures(session)
            session.settle(0.5)
            seen = session.state()
            if "events" in self.seen:
                seen["events"] = session.events
            if "primary" in self.seen:
                seen["primary"] = selection_text("primary")
            if "clipboard" in self.seen:
                seen["clipboard"] = selection_text("clipboard")
            if "picture" in self.seen:
                seen["picture"] = session.picture()
            return seen
        finally:
            session.close()
            for owner in (clipboard, primary):
                owner.kill()

    def check(self):
        plain, ours = self.observe("plain"), self.observe("ours")
        failures = []
        for key in plain:
            if key == "picture":
                differ = sum(a != b for r, s in zip(plain[key], ours[key]) for a, b in zip(r, s))
                if differ or PICTURES:
                    for edit, seen in (("plain", plain), ("ours", ours)):
                        write_png(os.path.join(PICTURES or ".", "%s-%s.png" % (self.name, edit)), seen[key])
                if differ:
                    failures.append("%d pixels of the picture differ" % differ)
            elif plain[key] != ours[key]:
                failures.append("%s: QLineEdit %r, ours %r" % (key, plain[key], ours[key]))
        return failures


def end_then(*then):
    """Clicks at the end of the edit's text, then does Then."""
    def gestures(session):
        session.click(WIDTH - 5)
        session.keys("End")
        for step in then:
            step(session)
    return gestures


def composing(session):
    session.click(WIDTH - 5)
    session.keys("End")
    session.type(NIHAO)


IBUS = {"QT_IM_MODULE": "ibus"}
LONG_WORDS = words(1 << 20)
OVERFLOWING = words(200)

CASES = [
    # A click, a double-click or a Shift+click while composing commits the composition first.
    Case("ClickWhileComposing", ABC, lambda s: (s.click(20), s.type(" ")), environment=IBUS, setup=composing),
    Case("DoubleClickWhileComposing", ABC, lambda s: s.click(45, repeat=2), ("primary",), environment=IBUS,
         setup=composing),
    Case("ShiftClickWhileComposing", ABC, lambda s: s.click(20, modifier="shift"), ("primary",),
         environment=IBUS, setup=composing),
    # The numbers after a right-to-left word take their direction from it, drawn and clicked, once a
    # Backspace there has the edit lay out its text anew around the cursor.
    *[Case("Bidi" + name, text, lambda s, key=key: (s.click(5), s.keys("Home"), s.keys(key, repeat=150),
                                                     s.keys("BackSpace")), ("picture",))
      for name, text, key in (("Hebrew", numbers("abc \u05e9\u05dc\u05d5\u05dd", "xyz"), "ctrl+Right"),
                              ("Arabic", numbers("abc \u0645\u0631\u062d\u0628\u0627", "xyz"), "ctrl+Right"),
                              ("RightToLeftLine", numbers("\u05e9\u05dc\u05d5\u05dd abc", "xyz"), "ctrl+Left"))],
    Case("BidiClick", numbers("abc \u05e9\u05dc\u05d5\u05dd", "xyz"),
         lambda s: (s.click(5), s.keys("Home"), s.keys("ctrl+Right", repeat=150), s.keys("BackSpace"),
                    s.click(150))),
    # Keyboard selections reach the X primary selection.
    Case("ShiftArrowsSelect", ABC, end_then(lambda s: s.keys("shift+Left", repeat=3)), ("primary",)),
    Case("ShiftHomeSelects", ABC, end_then(lambda s: s.keys("shift+Home")), ("primary",)),
    Case("CtrlASelectsAll", ABC, end_then(lambda s: s.keys("ctrl+a")), ("primary",)),
    # A drag that leaves the edit above or below selects to its start or end.
    Case("DragBelow", ABC, lambda s: s.drag((60, 10), (60, 40)), ("primary",)),
    Case("DragAbove", ABC, lambda s: s.drag((60, 10), (60, -20)), ("primary",)),
    # A user's style sheet restyles the edit as QLineEdit where it names the edit's class too.
    Case("StyleSheetNamingTheEdit", ABC, end_then(lambda s: s.keys("shift+Left", repeat=3)), ("picture",),
         options=("-stylesheet", os.path.join(os.path.dirname(__file__), "line_edit_and_edit.qss"))),
    # What a screen reader hears of each edit, in order.
    Case("TypedKeyIsAnnounced", ABC, end_then(lambda s: s.keys("x")), ("events",)),
    Case("BackspaceIsAnnounced", ABC, end_then(lambda s: s.keys("BackSpace")), ("events",)),
    Case("PasteIsAnnounced", ABC, end_then(lambda s: s.keys("ctrl+v")), ("events",)),
    Case("DeleteIsAnnounced", ABC, end_then(lambda s: s.keys("Home"), lambda s: s.keys("Delete")), ("events",)),
    Case("PasteOverTheSelectionIsAnnounced", ABC, end_then(lambda s: s.keys("shift+Left", repeat=3),
                                                           lambda s: s.keys("ctrl+v")), ("events",)),
    # Glyphs stand where QLineEdit puts them with the desktop's own font settings.
    Case("GlyphsAtTheEnd", OVERFLOWING, end_then(), ("picture",)),
    Case("GlyphsAtTheEndOfAMegabyte", LONG_WORDS, end_then(), ("picture",)),
    Case("GlyphsAtTheEndAtScale2", OVERFLOWING, end_then(), ("picture",), environment={"QT_SCALE_FACTOR": "2"}),
    # Keys as Qt's line edit control takes them from the platform's bindings, then its own.
    Case("AltBackspace", ABC, end_then(lambda s: s.keys("alt+BackSpace")), ("primary",)),
    Case("CtrlShiftBackspace", ABC, end_then(lambda s: s.keys("ctrl+shift+BackSpace"))),
    Case("CtrlKeypadDigit", ABC, end_then(lambda s: s.keys("ctrl+KP_1"))),
    Case("CtrlShiftInsertPastesThePrimarySelection", ABC, end_then(lambda s: s.keys("ctrl+shift+Insert")),
         ("primary", "clipboard")),
    # What one undo takes back.
    Case("EndKeepsTypingOneStep", ABC, end_then(lambda s: s.type("xy"), lambda s: s.keys("End"),
                                                lambda s: s.type("z"), lambda s: s.keys("ctrl+z"))),
    Case("UndoBringsBackTheSelectionTypedOver", ABC,
         end_then(lambda s: s.keys("ctrl+shift+Left"), lambda s: s.keys("BackSpace"), lambda s: s.type("xyz"),
                  lambda s: s.keys("ctrl+z")), ("primary",)),
    # Keys QLineEdit leaves alone.
    Case("CtrlHome", ABC, end_then(lambda s: s.keys("Left", repeat=2), lambda s: s.keys("ctrl+Home")), ("primary",)),
    Case("CtrlEnd", ABC, end_then(lambda s: s.keys("Home"), lambda s: s.keys("ctrl+End")), ("primary",)),
    Case("ShiftCtrlHome", ABC, end_then(lambda s: s.keys("shift+ctrl+Home")), ("primary",)),
]


def main():
    failed = passed = 0
    for case in CASES:
        if CHOSEN and case.name not in CHOSEN:
            continue
        failures = case.check()
        if failures:
            failed += 1
            print("FAILED: %s: %s" % (case.name, "; ".join(failures)), flush=True)
        else:
            passed += 1
            print("passed: %s" % case.name, flush=True)
    print("%d passed, %d failed" % (passed, failed))
    sys.exit(1 if failed else 0)


main()
