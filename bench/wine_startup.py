"""Start-up time and memory of mirukaru.exe under Wine next to a bare Win32 window of the same
size and place and, when given, the .exe built from an older commit, in one run on one private Xvfb screen with openbox and one Wine prefix
(bench/wine_startup.sh runs this), and the size of the .exe.

The program measured is the .exe as the download carries it (stripped). Both programs are
measured the same way, from outside: from starting the process until a
pixel of the display glass (for the bare window, which paints itself in the glass's colour,
the same pixel) shows the glass colour on the screen, and the CPU time the process has used
by then (less disturbed by a busy machine than the wall clock); then resident memory (VmRSS
of the Windows process) once it has stopped using CPU. Runs are interleaved, so that drifts of the
machine hit both alike; one wineserver serves them all, as on a desktop where Wine already
runs. Medians, and each as a ratio to the bare window. The bare window is measured twice: as
it is, and drawing one "0" in the display's font (helper bare-text), which a window that
draws no text never sets up.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "wine", "e2e"))
import wine_harness as wh  # noqa: E402
from wine_harness import harness  # noqa: E402

GLASS = (0xD5, 0xDC, 0xBA)
PROBE = (30, 52)  # a pixel of the display glass left of the number
ORIGIN = ((harness.SCREEN_WIDTH - 150) // 2, (harness.SCREEN_HEIGHT - 235) // 2)
TIME_LIMIT = 1.10
SIZE_LIMIT_MB = 3.0
START_TIMEOUT = 60.0
TICK_MS = 1000 / os.sysconf("SC_CLK_TCK")


def CpuTicks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def RssMiB(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    raise RuntimeError("no VmRSS for %d" % pid)


def WaitQuiet(pid, quiet=0.3, timeout=30.0):
    """Until the process has used no CPU for `quiet` seconds."""
    start = last = time.perf_counter()
    ticks = CpuTicks(pid)
    while time.perf_counter() - last < quiet:
        time.sleep(0.02)
        now = CpuTicks(pid)
        if now != ticks:
            ticks, last = now, time.perf_counter()
        if time.perf_counter() - start > timeout:
            break


class Subject:
    """One program to start again and again: "program" or "baseline" (a copy of the .exe in a
    fresh folder for each run) or "bare"."""

    def __init__(self, session, name, argv, label=None):
        self.session, self.name, self.argv = session, name, argv
        self.label = label or name
        self.runs = 0

    def Start(self):
        """Starts a fresh run; returns (process, seconds to the first frame)."""
        self.runs += 1
        folder = os.path.join(self.session.dir, "%s-%d" % (self.label, self.runs))
        os.mkdir(folder)
        argv = list(self.argv)
        if self.name not in ("bare", "text"):
            exe = os.path.join(folder, wh.EXE_NAME)
            shutil.copy2(argv[0], exe)
            argv[0] = exe
        x, y = ORIGIN[0] + PROBE[0], ORIGIN[1] + PROBE[1]
        screen = self.session.x
        start = time.perf_counter()
        process = self.session.Wine(argv, cwd=folder, stderr=subprocess.DEVNULL)
        while screen.GetImage(x, y, 1, 1).Pixel(0, 0) != GLASS:
            if process.poll() is not None or time.perf_counter() - start > START_TIMEOUT:
                raise RuntimeError("%s showed no window" % self.name)
            time.sleep(0.0002)
        return process, time.perf_counter() - start

    def Stop(self, process):
        process.send_signal(signal.SIGTERM)
        process.wait(30)
        x, y = ORIGIN[0] + PROBE[0], ORIGIN[1] + PROBE[1]
        harness.WaitUntil(
            lambda: self.session.x.GetImage(x, y, 1, 1).Pixel(0, 0) != GLASS, "the window to go"
        )


def Stripped(exe, folder, prefix="stripped-"):
    """A stripped copy of the .exe, as the ZIP carries it (the built one without a strip)."""
    strip = shutil.which("x86_64-w64-mingw32-strip")
    if strip is None:
        return exe
    copy = os.path.join(folder, prefix + wh.EXE_NAME)
    subprocess.run([strip, "-o", copy, exe], check=True)
    return copy


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("helper")
    parser.add_argument("--baseline", help="the .exe built from an older commit")
    parser.add_argument("--baseline-name", default="baseline")
    parser.add_argument("--runs", type=int, default=15)
    args = parser.parse_args()
    # Each run starts in a folder of its own.
    args.program, args.helper = os.path.abspath(args.program), os.path.abspath(args.helper)
    os.environ["MIRUKARU_WINE_HELPER"] = args.helper

    with wh.WineSession() as session:
        shipped = Stripped(args.program, session.dir)
        shippedSize = os.path.getsize(shipped) / 1e6
        # The session's Wine stays up between the runs.
        server = subprocess.Popen([wh.WINESERVER, "-p"], env=session.env)
        server.wait(30)
        session.SetRootColor((0x3A, 0x6E, 0xA5))
        subjects = [
            Subject(session, "program", [shipped]),
            Subject(
                session, "bare", [args.helper, "bare", "150", "235", str(ORIGIN[0]), str(ORIGIN[1])]
            ),
            Subject(
                session,
                "text",
                [args.helper, "bare-text", "150", "235", str(ORIGIN[0]), str(ORIGIN[1])],
            ),
        ]
        if args.baseline:
            subjects.append(
                Subject(
                    session,
                    "baseline",
                    [Stripped(os.path.abspath(args.baseline), session.dir, "baseline-")],
                )
            )
        for subject in subjects:  # warm the caches
            subject.Stop(subject.Start()[0])
        times = {s.name: [] for s in subjects}
        cpu = {s.name: [] for s in subjects}
        memory = {s.name: [] for s in subjects}
        for _ in range(args.runs):
            for subject in subjects:
                process, seconds = subject.Start()
                times[subject.name].append(seconds * 1000)
                cpu[subject.name].append(CpuTicks(process.pid) * TICK_MS)
                WaitQuiet(process.pid)
                memory[subject.name].append(RssMiB(process.pid))
                subject.Stop(process)

    failures = []
    older = args.baseline_name if args.baseline else None
    print(
        "mirukaru.exe under Wine (%s), Xvfb 1280x1024x24 with openbox; medians of %d "
        "interleaved runs."
        % (
            subprocess.run([wh.WINE, "--version"], capture_output=True, text=True).stdout.strip(),
            args.runs,
        )
    )
    names = [s.name for s in subjects]
    print(
        "%-24s" % ""
        + "".join(
            "%13s" % h[:12]
            for h in ["program", "bare window", "bare + text"] + ([older] if older else [])
        )
        + "%9s%9s" % ("/ bare", "/ text")
        + ("%10s" % ("/ " + older)[:9] if older else "")
    )
    for label, table, unit in [
        ("start to first frame", times, "ms"),
        ("CPU to first frame", cpu, "ms"),
        ("resident memory", memory, "MiB"),
    ]:
        medians = {name: statistics.median(table[name]) for name in names}
        p, b = medians["program"], medians["bare"]
        row = "%-24s" % label + "".join("%9.1f %-3s" % (medians[n], unit) for n in names)
        row += "%9.2f%9.2f" % (p / b, p / medians["text"])
        if older:
            row += "%10.2f" % (p / medians["baseline"])
        print(row)
        if table is times and p / b > TIME_LIMIT:
            failures.append(
                "start to first frame is %.2fx the bare window's (goal %.1fx)" % (p / b, TIME_LIMIT)
            )
    print(
        "%-24s %9.2f MB as built, %.2f MB as shipped (stripped; the one measured)"
        % ("mirukaru.exe", os.path.getsize(args.program) / 1e6, shippedSize)
    )
    if shippedSize >= SIZE_LIMIT_MB:
        failures.append("the exe is %.2f MB (goal under %.0f MB)" % (shippedSize, SIZE_LIMIT_MB))
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
