"""Whole-program figures of the calculator next to a bare Qt Widgets window of the same size
drawing the display's "0", the plain bare window and, when given, the calculator built from an
older commit, measured from outside on one private
Xvfb screen with openbox and a private session bus (bench/startup.sh runs this):

- start to first frame: from starting the process to the moment a screen pixel inside the
  window shows the display glass's colour (polled with GetImage, about 0.1 ms a round);
- start to first damage: from starting the process to the X server's first report of drawing
  into its 150 x 235 window (mirukaru-first-damage);
- resident memory (VmRSS) once the started program has gone quiet;
- CPU time (utime + stime) spent in 10 s without input after start;
- key-press repaint: from the release of a digit key to the display's change on the screen,
  on a short display and on displays of about 10,000 and 100,000 characters.

The bare window is measured twice: with --text, drawing one "0" in the display's font (the
toolkit's font set-up included, which any window showing a text must do), and as it is. The
goals: first frame and first damage against the bare window with its text, memory against the
plain one.

The subjects take turns in rounds, each round started by the next subject, and every start waits
a moment first: the start before has ended, and the server and the window manager are done with
its window before the next program starts, so that no subject's start pays for the one before.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import time

sys.path.insert(
    0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e")
)
import harness  # noqa: E402

PROBE = (40, 55)  # a point of the display glass, face coordinates
GLASS = (0xD5, 0xDC, 0xBA)  # what the bare window is filled with
ORIGIN = ((harness.SCREEN_WIDTH - 150) // 2, (harness.SCREEN_HEIGHT - 235) // 2)
TICK_MS = 1000 / os.sysconf("SC_CLK_TCK")
PAINT_LIMIT = 1.05  # first frame and first damage, against the bare window with its text
MEMORY_LIMIT = 1.20  # against the plain bare window
REPAINT_LIMIT = 1.3  # key press on the longest display against the short one
SETTLE_SECONDS = 0.15  # of quiet before each start


def CpuTicks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def RssKiB(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS")


def WaitQuiet(pid, quiet=0.3, timeout=10):
    """Waits until the process has used no CPU time for `quiet` seconds."""
    last, since = CpuTicks(pid), time.monotonic()
    deadline = since + timeout
    while time.monotonic() < deadline:
        time.sleep(0.05)
        now = CpuTicks(pid)
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= quiet:
            return
    raise harness.Timeout("process %d did not go quiet" % pid)


class Subject:
    """One program measured: a fresh copy in a folder of its own for each start."""

    def __init__(self, session, name, executable, color, arguments=()):
        self.session, self.name, self.executable, self.color = session, name, executable, color
        self.arguments = list(arguments)
        self.runs = 0

    def Start(self):
        """Starts a fresh copy; returns (process, seconds to the first frame)."""
        self.runs += 1
        folder = os.path.join(self.session.dir, "%s-%d" % (self.name, self.runs))
        os.mkdir(folder)
        exe = os.path.join(folder, os.path.basename(self.executable))
        shutil.copy2(self.executable, exe)
        x, y = ORIGIN[0] + PROBE[0], ORIGIN[1] + PROBE[1]
        screen = self.session.x
        time.sleep(SETTLE_SECONDS)
        start = time.perf_counter()
        process = subprocess.Popen(
            [exe] + self.arguments,
            cwd=folder,
            env=self.session.env,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        while screen.GetImage(x, y, 1, 1).Pixel(0, 0) != self.color:
            if process.poll() is not None or time.perf_counter() - start > 30:
                raise RuntimeError("%s showed no window" % self.name)
            time.sleep(0.0002)
        return process, time.perf_counter() - start

    def Stop(self, process):
        process.send_signal(signal.SIGTERM)
        process.wait(30)
        x, y = ORIGIN[0] + PROBE[0], ORIGIN[1] + PROBE[1]
        harness.WaitUntil(
            lambda: self.session.x.GetImage(x, y, 1, 1).Pixel(0, 0) != self.color,
            "the window to go",
        )

    def FirstDamage(self, tool):
        """Milliseconds from the start of a fresh copy to the first damage of its window."""
        self.runs += 1
        folder = os.path.join(self.session.dir, "%s-%d" % (self.name, self.runs))
        os.mkdir(folder)
        exe = os.path.join(folder, os.path.basename(self.executable))
        shutil.copy2(self.executable, exe)
        time.sleep(SETTLE_SECONDS)
        result = subprocess.run(
            [tool, "150", "235", exe] + self.arguments,
            cwd=folder,
            env=self.session.env,
            stdin=subprocess.DEVNULL,
            capture_output=True,
            timeout=60,
        )
        if result.returncode != 0:
            raise RuntimeError("%s: %s" % (self.name, result.stderr.decode(errors="replace")))
        return float(result.stdout.split()[-1])


def Rounds(subjects, runs):
    """The order of each round's starts: the subjects in turn, each round begun by the next one,
    so that no subject always starts first or after the same one."""
    for number in range(runs):
        first = number % len(subjects)
        yield subjects[first:] + subjects[:first]


def Startup(subjects, runs, damageTool):
    """{method: {subject: [values]}} of interleaved rounds, so that drifts of the machine hit
    every subject alike."""
    table = {"first frame": {}, "first damage": {}, "memory": {}}
    for values in table.values():
        values.update({s.name: [] for s in subjects})
    for order in Rounds(subjects, runs):
        for subject in order:
            process, seconds = subject.Start()
            WaitQuiet(process.pid)
            table["first frame"][subject.name].append(seconds * 1000)
            table["memory"][subject.name].append(RssKiB(process.pid) / 1024)
            subject.Stop(process)
        for subject in order:
            table["first damage"][subject.name].append(subject.FirstDamage(damageTool))
    return table


def StartSessionBus(session):
    """Leaves the screen's own session bus (the harness starts one, as a desktop has one) to
    the program with accessibility on: Qt's accessibility bridge looks for it at every start."""
    for name in ("QT_ACCESSIBILITY", "NO_AT_BRIDGE"):
        session.env.pop(name, None)


def Idle(subject, seconds=10):
    process, _ = subject.Start()
    WaitQuiet(process.pid)
    before = CpuTicks(process.pid)
    time.sleep(seconds)
    used = CpuTicks(process.pid) - before
    subject.Stop(process)
    return used


class Keyboard:
    """Clicks face keys with XTEST and times the display's change on the screen."""

    def __init__(self, session, calc):
        self.session, self.calc, self.x = session, calc, session.x
        self.origin = calc.Origin()
        dx, dy, dw, dh = harness.DISPLAY_LABEL
        self.display = (self.origin[0] + dx, self.origin[1] + dy, dw, dh)
        self.clicks = 0

    def _Point(self, key):
        kx, ky = harness.KEYS[key]
        return self.origin[0] + kx, self.origin[1] + ky

    def Bulk(self, count):
        """count clicks alternating 1 and 2, each sent once the program has shown the one
        before: a program that lags behind its events would see no motion between two
        presses and take them for a double click."""
        x, y, w, h = self.display
        tail = (x + w - 12, y, 12, h)  # the last character's place
        for _ in range(count):
            before = self.x.GetImage(*tail)
            self.x.FakeMotion(*self._Point("1" if self.clicks % 2 == 0 else "2"))
            self.x.FakeButton(1, True)
            self.x.FakeButton(1, False)
            start = time.perf_counter()
            while self.x.GetImage(*tail) == before:
                if time.perf_counter() - start > 30:
                    raise harness.Timeout("the display did not change")
            self.clicks += 1

    def Timed(self, count):
        """Milliseconds from each release to the display's change, for count clicks."""
        results = []
        for i in range(count):
            key = "1" if self.clicks % 2 == 0 else "2"
            point = self._Point(key)
            before = self.x.GetImage(*self.display)
            keyBefore = self.x.GetImage(*point, 1, 1)
            self.x.FakeMotion(*point)
            self.x.FakeButton(1, True)
            harness.WaitUntil(
                lambda: self.x.GetImage(*point, 1, 1) != keyBefore,
                "the key to invert",
                interval=0.0002,
            )
            start = time.perf_counter()
            self.x.FakeButton(1, False)
            while self.x.GetImage(*self.display) == before:
                if time.perf_counter() - start > 30:
                    raise harness.Timeout("the display did not change")
            results.append((time.perf_counter() - start) * 1000)
            self.clicks += 1
        return results


def KeyPress(session, samples, longest):
    calc = harness.Calculator(session, "[buckup]\nbool=1\n", name="keys").Start()
    session.ParkPointer()
    keyboard = Keyboard(session, calc)
    rows = [("short", keyboard.Timed(samples))]
    for target in (10_000, longest):
        keyboard.Bulk(target - keyboard.clicks)
        rows.append(("%d" % keyboard.clicks, keyboard.Timed(samples)))
    calc.Signal(signal.SIGTERM)
    calc.WaitExit(60)
    length = len(calc.Settings().get(("buckup", "ekisyou"), ""))
    return rows, length


def Median(values):
    return statistics.median(values)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("bare")
    parser.add_argument("--first-damage", required=True, help="mirukaru-first-damage")
    parser.add_argument("--baseline", help="the program built from an older commit")
    parser.add_argument("--baseline-name", default="baseline")
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--samples", type=int, default=25)
    parser.add_argument("--longest", type=int, default=100_000)
    parser.add_argument("--idle-seconds", type=float, default=10)
    args = parser.parse_args()
    os.environ["MIRUKARU_EXE"] = args.program

    failures = []
    with harness.Session() as session:
        StartSessionBus(session)
        session.ParkPointer()
        program = harness.Calculator(session, name="probe").Start()
        session.ParkPointer()
        face = session.StablePicture(program.window)
        glassColor = face.Pixel(*PROBE)
        program.Signal(signal.SIGTERM)
        program.WaitExit()
        subjects = [
            Subject(session, "program", args.program, glassColor),
            Subject(session, "text", args.bare, GLASS, ["--text"]),
            Subject(session, "bare", args.bare, GLASS),
        ]
        if args.baseline:
            subjects.append(Subject(session, "baseline", args.baseline, glassColor))
        for subject in subjects:  # warm the caches
            subject.Stop(subject.Start()[0])
            subject.FirstDamage(args.first_damage)

        table = Startup(subjects, args.runs, args.first_damage)
        idle = {s.name: Idle(s, args.idle_seconds) for s in subjects}
        keyRows, length = KeyPress(session, args.samples, args.longest)

    older = args.baseline_name if args.baseline else None
    print(
        "Under Xvfb 1280x1024x24 with openbox and a session bus; medians of %d interleaved "
        "rounds." % args.runs
    )
    heads = ["program", "bare + text", "bare window"] + ([older] if older else [])
    ratios = ["/ text", "/ bare"] + (["/ " + older] if older else [])
    print(
        "%-22s" % ""
        + "".join("%14s" % h[:13] for h in heads)
        + "".join("%10s" % r[:9] for r in ratios)
    )
    # method, unit, the subject its goal is against, the goal
    goals = [
        ("first frame", "ms", "text", PAINT_LIMIT),
        ("first damage", "ms", "text", PAINT_LIMIT),
        ("memory", "MiB", "bare", MEMORY_LIMIT),
    ]
    for method, unit, against, limit in goals:
        medians = {name: Median(values) for name, values in table[method].items()}
        row = "%-22s" % ("resident memory" if method == "memory" else "start to " + method)
        row += "".join("%10.1f %-3s" % (medians[s.name], unit) for s in subjects)
        row += "".join(
            "%10.2f" % (medians["program"] / medians[name])
            for name in ["text", "bare"] + (["baseline"] if older else [])
        )
        print(row)
        ratio = medians["program"] / medians[against]
        if ratio > limit:
            whose = "the bare window's with its text" if against == "text" else "the bare window's"
            failures.append("%s is %.3fx %s (goal %.2fx)" % (method, ratio, whose, limit))
    print(
        "%-22s" % ("CPU in %.0f s idle" % args.idle_seconds)
        + "".join("%10d tk " % idle[s.name] for s in subjects)
        + "   (1 tick = %.0f ms)" % TICK_MS
    )
    if idle["program"] > 0:
        failures.append("the idle program used %d ticks of CPU" % idle["program"])

    print(
        "\nKey press to display change (ms), %d clicks each; display length saved at the "
        "end: %d characters" % (args.samples, length)
    )
    print("%-28s %9s %9s %9s" % ("display length", "median", "p90", "max"))
    shortMedian = Median(keyRows[0][1])
    for name, values in keyRows:
        ordered = sorted(values)
        print(
            "%-28s %9.2f %9.2f %9.2f"
            % (name, Median(values), ordered[int(0.9 * (len(ordered) - 1))], ordered[-1])
        )
    longRatio = Median(keyRows[-1][1]) / shortMedian
    print("%-28s %9.2f" % ("ratio longest / short", longRatio))
    if length < args.longest:
        failures.append("the display reached only %d characters" % length)
    if longRatio > REPAINT_LIMIT:
        failures.append("a key press on the long display is %.2fx slower" % longRatio)

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
