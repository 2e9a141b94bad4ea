"""Soak: random mouse actions on the real program under Xvfb with openbox, as a restless person
would make them: left, right and double clicks over the keys, the face, the display, the menu
items and the message window's OK. Message windows and error boxes are dismissed as a person
dismisses them (the OK button, or Enter where the button lies off the screen). The exit key
and the exit menu item are left out; should the program end anyway, its settings are checked
and it is started again, and the end is counted.

After every action the program must answer a ping of the window manager's protocol within the
bound (no hang) and still run (no crash); its resident memory is sampled as it goes and must
stay flat. At the end it is closed with its exit key, and its settings file must be whole and
valid: it reads back, and a second run on it starts without an error box at the saved place
and writes the same file again.

    python3 tests/e2e/test_soak.py --build build --actions 10000     the long form
    ctest --test-dir build -R e2e.test_soak                          the short form
"""

import argparse
import collections
import os
import random
import re
import select
import struct
import subprocess
import sys
import time
import unittest

sys.dont_write_bytecode = True  # run from the source tree: no caches beside the tests
import harness  # noqa: E402
import xproto  # noqa: E402
from harness import APP_TITLE, FACE_HEIGHT, FACE_WIDTH, KEYS, SCREEN_HEIGHT, SCREEN_WIDTH

SHORT_ACTIONS = 200
# The labels of the face that take presses: the hot areas, the display, the three marks.
LABELS = [(x - 9, y - 8, 18, 16) for x, y in KEYS.values()] + [
    (17, 16, 33, 13),
    (56, 80, 33, 17),
    harness.DISPLAY_LABEL,
    (16, 38, 8, 11),
    (125, 38, 10, 12),
    (125, 51, 10, 12),
]
SAFE_KEYS = [k for k in KEYS if k != "exit"]
PING_TIMEOUT = 10.0
RSS_EVERY = 100
PROGRESS_EVERY = 1000
# Memory may settle during the first actions (fonts, the menu, the message window); from then
# on it must stay within this many KiB of where it settled.
RSS_ALLOWANCE_KIB = 4096
MESSAGE_TYPE = "_NET_WM_WINDOW_TYPE_UTILITY"
MENU_ITEMS = ["たまごっち電卓", "ノーマル電卓", "はめ込み電卓", "バックアップ", "バージョン情報", "終了"]
ENDING_ITEM = "終了"
OPENS_MESSAGE = {"バックアップ", "バージョン情報"}

_CLIENT_MESSAGE = 33
_STRUCTURE_NOTIFY = 0x20000
_EVENT_MASK = 0x800


class Hang(AssertionError):
    pass


class Input(xproto.Connection):
    """A connection of the soak's own: fake pointer input, window origins and the ping."""

    def __init__(self, display):
        super().__init__(display)
        self.protocols_ = self.InternAtom("WM_PROTOCOLS")
        self.ping_ = self.InternAtom("_NET_WM_PING")
        self.serial_ = 0
        # The program answers a ping by sending it to the root window.
        self._Send(2, 0, struct.pack("<III", self.root, _EVENT_MASK, _STRUCTURE_NOTIFY))
        self.Sync()

    def Origin(self, window):
        """The window's top-left corner in root coordinates."""
        self._Send(40, 0, struct.pack("<IIhh", window, self.root, 0, 0))
        return struct.unpack_from("<hh", self._Reply(), 12)

    def Click(self, x, y, button=1, times=1):
        self.FakeMotion(x, y)
        for _ in range(times):
            self.FakeButton(button, True)
            self.FakeButton(button, False)
        self.Sync()

    def Ping(self, window, timeout=PING_TIMEOUT):
        """Asks the program behind window for the answer of _NET_WM_PING; False when none came
        within timeout."""
        self.serial_ += 1
        data = struct.pack("<IIIII", self.ping_, self.serial_, window, 0, 0)
        event = struct.pack("<BBHII", _CLIENT_MESSAGE, 32, 0, window, self.protocols_) + data
        self._Send(25, 0, struct.pack("<II", window, 0) + event)
        self.Sync()
        # The answer may have come in already, among the events read while syncing.
        answered = any(self._IsPong(e) for e in self.events_)
        self.events_.clear()
        deadline = time.monotonic() + timeout
        while not answered:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.sock_], [], [], left)[0]:
                return False
            packet = self._Read(32)
            if packet[0] & 0x7F in (0, 1):
                raise xproto.XError("unexpected reply while waiting for the ping")
            answered = self._IsPong(packet)
        return True

    def _IsPong(self, packet):
        if packet[0] & 0x7F != _CLIENT_MESSAGE:
            return False
        atom, ping, serial = struct.unpack_from("<III", packet, 8)
        return atom == self.protocols_ and ping == self.ping_ and serial == self.serial_


def ResidentKib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError("no VmRSS for %d" % pid)


def Stacks(pid):
    """The program's threads' stacks, where gdb is at hand."""
    try:
        result = subprocess.run(
            ["gdb", "-p", str(pid), "-batch", "-ex", "thread apply all bt"],
            capture_output=True,
            text=True,
            timeout=60,
        )
        return result.stdout[-6000:]
    except (OSError, subprocess.TimeoutExpired) as failure:
        return "no stacks: %s" % failure


_NUMBER = re.compile(r" *[+-]?(\d+\.?\d*|\.\d*)([eE][+-]?\d*)? *$")


def CheckSettings(folder, iniPath):
    """The settings file after an exit: whole, in the expected sections, with values of the
    right form; no temporary file left beside it. Returns the values."""
    with open(iniPath, "rb") as f:
        raw = f.read()
    assert raw.endswith(b"\n"), "the settings file does not end with a line break"
    lines = raw.decode("cp932").splitlines()
    for line in lines:
        assert line == "" or re.fullmatch(r"\[[^\]]+\]|[^=\[]+=.*", line), "bad line %r" % line
    values = harness.ReadIni(iniPath)
    for key in ("top", "left"):
        assert re.fullmatch(r"-?\d+", values[("pos", key)]), values
    assert values[("buckup", "bool")] in ("0", "1"), values
    if values[("buckup", "bool")] == "1":
        for key in ("main", "memorys"):
            assert _NUMBER.match(values[("buckup", key)]), values
        for key in ("ekisyou", "ekisyou_buck"):
            assert ("buckup", key) in values, values
        for key in ("memory", "plus", "minas"):
            assert values[("display", key)] in ("0", "1"), values
    leftovers = [n for n in os.listdir(folder) if n.endswith(".tmp")]
    assert not leftovers, "temporary files left: %s" % leftovers
    return values


class Soak:
    def __init__(self, session, actions, seed, log=print):
        self.session = session
        self.actions = actions
        self.random = random.Random(seed)
        self.log = log
        self.input = Input(session.display)
        self.calc = harness.Calculator(session, "[buckup]\nbool=1\n", name="soak")
        self.counts = collections.Counter()
        self.history = collections.deque(maxlen=30)
        self.kinds_ = {}
        self.menuBands_ = None
        self.rss = []  # (action number, KiB) of the current run
        self.firstRss = None

    # --- the program's windows

    def Start(self):
        self.calc.Start()
        self.input.Ping(self.calc.window)
        self.rss = [(self.counts["actions"], ResidentKib(self.calc.pid))]
        if self.firstRss is None:
            self.firstRss = self.rss[0][1]

    def Kind(self, window):
        if window == self.calc.window:
            return "main"
        if window not in self.kinds_:
            name = self.session.Name(window)
            types = self.session.Property(window, "_NET_WM_WINDOW_TYPE")
            if name == APP_TITLE:
                # Both boxes bear the application's title; the message window is a tool window.
                kind = "message" if MESSAGE_TYPE in types else "error"
            else:
                # The program's other windows are the menu and the hints.
                kind = "tooltip" if "TOOLTIP" in types else "menu"
            self.kinds_[window] = kind
        return self.kinds_[window]

    def Open(self):
        """{kind: window} of what the program now shows besides its main window."""
        windows = self.calc.Windows()
        for gone in set(self.kinds_) - set(windows):
            del self.kinds_[gone]
        return {self.Kind(w): w for w in windows if w != self.calc.window}

    def WaitFor(self, kind, timeout=3.0):
        """The window of that kind once it shows, or None: what the action was to open may
        rightly not come (the main window was disabled by a box that showed just before)."""
        try:
            return harness.WaitUntil(lambda: self.Open().get(kind), kind, timeout)
        except harness.Timeout:
            return None

    # --- the actions

    def FacePoint(self, point):
        x, y = self.input.Origin(self.calc.window)
        return x + point[0], y + point[1]

    def RandomFacePoint(self):
        return (self.random.randrange(FACE_WIDTH), self.random.randrange(FACE_HEIGHT))

    def OnScreen(self):
        x, y = self.input.Origin(self.calc.window)
        return (
            0 <= x
            and 0 <= y
            and x + FACE_WIDTH <= SCREEN_WIDTH
            and y + FACE_HEIGHT <= SCREEN_HEIGHT
        )

    def OnMain(self):
        """One random mouse action on the calculator window."""
        if not self.OnScreen():
            # Partly off the screen: a person drags it back first.
            self.DragHome()
            return
        keys = SAFE_KEYS
        roll = self.random.random()
        if roll < 0.45:
            kind, point, button, times = "key", KEYS[self.random.choice(keys)], 1, 1
        elif roll < 0.55:
            kind, point, button, times = "double_click", KEYS[self.random.choice(keys)], 1, 2
        elif roll < 0.65:
            kind, point, button, times = "right_click", self.RandomFacePoint(), 3, 1
        elif roll < 0.72:
            kind, point, button, times = "display", harness.DISPLAY_POINT, 1, 1
        elif roll < 0.77:
            kind, point, button, times = (
                "help_or_status",
                KEYS[self.random.choice(["help", "status"])],
                1,
                1,
            )
        elif roll < 0.85:
            kind, point, button, times = (
                "face_other_button",
                self.RandomFacePoint(),
                self.random.choice([2, 3]),
                1,
            )
        else:
            self.DragHome()
            return
        self.counts[kind] += 1
        x, y = self.FacePoint(point)
        self.history.append("%s at face %s, button %d x%d" % (kind, point, button, times))
        self.input.Click(x, y, button, times)
        # The window the action opens is awaited, so that the next click does not land on it
        # as it appears.
        if button == 3:
            self.WaitFor("menu")
        elif kind in ("display", "help_or_status"):
            self.WaitFor("message")

    def BareFacePoint(self):
        """A point of the face on no label, inside every outline and on the screen."""
        ox, oy = self.input.Origin(self.calc.window)
        for _ in range(10000):
            x, y = self.RandomFacePoint()
            inside = ((x - 75) / 75) ** 2 + ((y - 117.5) / 117.5) ** 2 < 0.9
            onScreen = 0 <= ox + x < SCREEN_WIDTH and 0 <= oy + y < SCREEN_HEIGHT
            if (
                inside
                and onScreen
                and not any(
                    lx - 1 <= x <= lx + w and ly - 1 <= y <= ly + h for lx, ly, w, h in LABELS
                )
            ):
                return x, y
        harness.SaveArtifact(self.session.Screen(), "soak-off-screen.png")
        raise AssertionError(
            "the calculator left the screen (at %d, %d)\n%s" % (ox, oy, self.History())
        )

    def DragHome(self):
        """Drags the window by its bare face, towards the middle of the screen, the way a
        person does: press, move until the window follows, release."""
        self.counts["drag"] += 1
        point = self.BareFacePoint()
        x, y = self.FacePoint(point)
        ox, oy = self.input.Origin(self.calc.window)
        home = ((SCREEN_WIDTH - FACE_WIDTH) // 2, (SCREEN_HEIGHT - FACE_HEIGHT) // 2)
        dx = max(-80, min(80, home[0] - ox + self.random.randint(-60, 60)))
        dy = max(-80, min(80, home[1] - oy + self.random.randint(-60, 60)))
        self.history.append("drag from face %s by %d, %d" % (point, dx, dy))
        self.input.FakeMotion(x, y)
        self.input.FakeButton(1, True)
        self.input.Sync()

        # The window manager takes the move over a moment after the press, and from then on
        # carries the window with the pointer's motion: the pointer goes along the way in
        # small steps until the window follows, then to its end.
        steps = max(abs(dx), abs(dy)) // 3 + 1
        path = [(x + dx * i // steps, y + dy * i // steps) for i in range(1, steps + 1)]
        where = iter(path)

        def Followed():
            px, py = next(where, (x + dx + self.random.choice([-1, 1]), y + dy))
            self.input.FakeMotion(px, py)
            self.input.Sync()
            return self.input.Origin(self.calc.window) != (ox, oy)

        try:
            harness.WaitUntil(Followed, "the window to follow", timeout=2.0, interval=0.01)
            self.input.FakeMotion(x + dx, y + dy)
        except harness.Timeout:
            self.counts["drag_not_followed"] += 1
        self.input.FakeButton(1, False)
        self.input.Sync()

    def MenuBands(self, menu):
        """(top, bottom) of each menu item inside the menu, found once by walking the items
        with the keyboard and seeing which rows light up."""
        if self.menuBands_ is None:
            x, y, w, h = self.session.Geometry(menu)
            base = self.session.Screen(x, y, w, h)
            bands, last = [], base
            for _ in MENU_ITEMS:
                self.session.Key("Down")
                shot = harness.WaitUntil(
                    lambda: (lambda s: s if s != last else None)(self.session.Screen(x, y, w, h)),
                    "the next menu item to light up",
                )
                rows = [r for r in range(h) if shot.Crop(0, r, w, 1) != base.Crop(0, r, w, 1)]
                bands.append((rows[0], rows[-1]))
                last = shot
            self.menuBands_ = dict(zip(MENU_ITEMS, bands))
            self.log("menu items (top, bottom): %s" % self.menuBands_)
        return self.menuBands_

    def OnMenu(self, menu):
        """Chooses a menu item with either button, or now and then clicks beside the menu."""
        bands = self.MenuBands(menu)
        x, y, w, h = self.session.Geometry(menu)
        if self.random.random() < 0.1:
            # A click on a key the menu leaves uncovered closes it.
            px, py = self.FacePoint(KEYS[self.random.choice(SAFE_KEYS)])
            if not (x <= px < x + w and y <= py < y + h):
                self.counts["menu_dismissed"] += 1
                self.history.append("click beside the menu")
                self.input.Click(px, py, self.random.choice([1, 3]))
                return
        item = self.random.choice([i for i in MENU_ITEMS if i != ENDING_ITEM])
        top, bottom = bands[item]
        self.counts["menu_" + item] += 1
        self.history.append("menu item %s" % item)
        self.input.Click(
            x + self.random.randrange(4, w - 4),
            y + self.random.randint(top + 1, max(top + 1, bottom - 1)),
            self.random.choice([1, 3]),
        )
        if item in OPENS_MESSAGE:
            self.WaitFor("message")

    def OnMessage(self, message):
        x, y, w, h = self.session.Geometry(message)
        if self.random.random() < 0.1:
            # A click on a key the message leaves uncovered: the calculator takes no input
            # meanwhile.
            px, py = self.FacePoint(KEYS[self.random.choice(SAFE_KEYS)])
            if not (x <= px < x + w and y <= py < y + h):
                self.counts["click_while_modal"] += 1
                self.history.append("click on the calculator beside the message")
                self.input.Click(px, py)
        for _ in range(3):
            x, y, w, h = self.session.Geometry(message)
            ok = (x + w // 2, y + 92 * h // 112)
            if 0 <= ok[0] < SCREEN_WIDTH:
                self.counts["message_ok"] += 1
                self.history.append("message OK")
                self.input.Click(*ok)
            else:
                self.counts["message_enter"] += 1
                self.history.append("message Enter")
                self.session.Activate(message)
                self.session.Key("Return")
            try:
                self.calc.WaitGone(message, timeout=3)
                return
            except harness.Timeout:
                # As a person would: once more (a click that came as the window appeared may
                # have started a move of it that this click ended).
                self.counts["message_again"] += 1
        self.calc.WaitGone(message)

    def OnError(self, box):
        self.counts["error_box"] += 1
        self.history.append("error box Enter")
        self.session.Activate(box)
        self.session.Key("Return")
        self.calc.WaitGone(box)

    # --- the run

    def Step(self, count=True):
        open = self.Open()
        if "error" in open:
            self.OnError(open["error"])
        elif "menu" in open:
            self.OnMenu(open["menu"])
        elif "message" in open:
            self.OnMessage(open["message"])
        else:
            self.OnMain()
        if count:
            self.counts["actions"] += 1

    def History(self):
        return "the last actions, oldest first:\n  " + "\n  ".join(self.history)

    def CheckAlive(self):
        if self.calc.process.poll() is not None:
            code = self.calc.process.returncode
            if code != 0:
                raise AssertionError(
                    "the program ended with %s after %d actions; its errors:\n%s"
                    "\n%s" % (code, self.counts["actions"], self.calc.Log(), self.History())
                )
            # An end the soak did not ask for (the exit item under a stray click): the
            # settings must be sound, then the program starts again.
            CheckSettings(self.calc.folder, self.calc.iniPath)
            self.counts["ended_and_restarted"] += 1
            self.kinds_.clear()
            self.Start()
            return
        try:
            answered = self.input.Ping(self.calc.window)
        except xproto.XError:
            # The main window went away: the program is ending; the next check sees it end.
            self.calc.WaitExit()
            return self.CheckAlive()
        if not answered:
            harness.SaveArtifact(self.session.Screen(), "soak-hang.png")
            raise Hang(
                "the program did not answer for %.0f s after %d actions\n%s\n%s"
                % (PING_TIMEOUT, self.counts["actions"], self.History(), Stacks(self.calc.pid))
            )

    def Run(self):
        began = time.monotonic()
        self.Start()
        while self.counts["actions"] < self.actions:
            try:
                self.Step()
            except harness.Timeout as failure:
                harness.SaveArtifact(self.session.Screen(), "soak-stuck.png")
                raise harness.Timeout(
                    "%s after %d actions; open: %s\n%s"
                    % (failure, self.counts["actions"], self.Open(), self.History())
                ) from None
            self.CheckAlive()
            if self.counts["actions"] % RSS_EVERY == 0 and self.calc.process.poll() is None:
                self.rss.append((self.counts["actions"], ResidentKib(self.calc.pid)))
                if self.counts["actions"] % PROGRESS_EVERY == 0:
                    self.log(
                        "%d actions in %.0f s, resident memory %d KiB"
                        % (self.counts["actions"], time.monotonic() - began, self.rss[-1][1])
                    )
        self.rss.append((self.counts["actions"], ResidentKib(self.calc.pid)))
        self.End()
        self.seconds = time.monotonic() - began
        self.CheckEnd()

    def End(self):
        """Dismisses whatever is open, then closes the program with its exit key."""
        for _ in range(3):
            while self.Open().keys() & {"error", "menu", "message"}:
                self.Step(count=False)
            self.history.append("exit key")
            x, y = self.FacePoint(KEYS["exit"])
            self.input.Click(x, y)
            try:
                self.calc.WaitExit(5)
                return
            except harness.Timeout:
                pass
        harness.SaveArtifact(self.session.Screen(), "soak-no-end.png")
        raise AssertionError(
            "the exit key does not end the program; open: %s\n%s" % (self.Open(), self.History())
        )

    def CheckEnd(self):
        assert self.calc.process.returncode == 0, self.calc.Log()
        first = CheckSettings(self.calc.folder, self.calc.iniPath)
        with open(self.calc.iniPath, "rb") as f:
            written = f.read()
        # A second run on the file: no error box, at the saved place, and the same file after.
        self.calc.Start()
        origin = self.session.Geometry(self.calc.window)[:2]
        assert origin == (int(first[("pos", "left")]), int(first[("pos", "top")])), origin
        assert "error" not in self.Open(), "the second run shows an error box"
        self.calc.Keys("exit")
        self.calc.WaitExit()
        with open(self.calc.iniPath, "rb") as f:
            assert f.read() == written, "the second run wrote a different file"

    def Report(self):
        settled = self.rss[min(len(self.rss) - 1, max(1, len(self.rss) // 10))]
        last = self.rss[-1]
        lines = [
            "%d actions in %.0f s (%.1f ms each)"
            % (self.counts["actions"], self.seconds, 1000 * self.seconds / max(1, self.actions))
        ]
        lines += ["  %-28s %d" % (k, v) for k, v in sorted(self.counts.items()) if k != "actions"]
        lines.append(
            "resident memory (KiB): at start %d, after %d actions %d, at the end "
            "(%d actions) %d, highest %d"
            % (self.firstRss, settled[0], settled[1], last[0], last[1], max(k for _, k in self.rss))
        )
        return "\n".join(lines), settled, last

    def Close(self):
        self.input.Close()


def RunSoak(actions, seed, log=print):
    with harness.Session() as session:
        soak = Soak(session, actions, seed, log)
        try:
            soak.Run()
        finally:
            soak.Close()
        report, settled, last = soak.Report()
        log(report)
        assert (
            last[1] - settled[1] <= RSS_ALLOWANCE_KIB
        ), "resident memory grew by %d KiB from action %d to %d" % (
            last[1] - settled[1],
            settled[0],
            last[0],
        )
        return soak


class SoakTest(unittest.TestCase):
    def test_random_mouse_actions(self):
        actions = int(os.environ.get("MIRUKARU_SOAK_ACTIONS", SHORT_ACTIONS))
        RunSoak(
            actions,
            seed=int(os.environ.get("MIRUKARU_SOAK_SEED", "1")),
            log=lambda text: print(text, file=sys.stderr),
        )


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--actions", type=int, default=10000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument(
        "--build", help="the build folder (default: MIRUKARU_EXE names the " "program)"
    )
    args = parser.parse_args()
    if args.build:
        os.environ["MIRUKARU_EXE"] = os.path.join(os.path.abspath(args.build), "app", "mirukaru")
    RunSoak(args.actions, args.seed)


if __name__ == "__main__":
    main()
