"""The installed program: `cmake --install` into a prefix of its own, and the Debian package
built with cpack, installed with apt from the built file and run by a normal user, whose
settings go to their own configuration folder."""

import fcntl
import glob
import grp
import os
import pwd
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
import zlib

import harness
import xproto
from harness import APP_TITLE, MAIN_TITLE

# The build folder: named, or the one the program was built in (BUILD/app/mirukaru).
BUILD = os.environ.get("MIRUKARU_BUILD_DIR") or os.path.dirname(
    os.path.dirname(os.path.abspath(os.environ.get("MIRUKARU_EXE", ".")))
)
CMAKE = os.environ.get("MIRUKARU_CMAKE", "cmake")
CPACK = os.environ.get("MIRUKARU_CPACK", "cpack")
ICON_SIZE = 32
PACKAGE_LOCK = "/tmp/mirukaru-e2e-package.lock"


def Run(argv, timeout=300, **kwargs):
    result = subprocess.run(argv, capture_output=True, text=True, timeout=timeout, **kwargs)
    if result.returncode != 0:
        raise AssertionError(
            "%s failed (%d):\n%s%s"
            % (" ".join(argv), result.returncode, result.stdout, result.stderr)
        )
    return result.stdout


def ReadPng(path):
    """A non-interlaced 8-bit PNG (grey, RGB, palette or RGBA) as an xproto.Image and whether
    every pixel is opaque."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path + " is no PNG"
    at, chunks = 8, {}
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        chunks.setdefault(kind, []).append(data[at + 8 : at + 8 + length])
        at += 12 + length
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"][0])
    assert depth == 8 and interlace == 0, "%s: depth %d, interlace %d" % (path, depth, interlace)
    channels = {0: 1, 2: 3, 3: 1, 6: 4}[colour]
    raw = zlib.decompress(b"".join(chunks[b"IDAT"]))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        at = y * (stride + 1)
        kind, line = raw[at], bytearray(raw[at + 1 : at + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    pixels = b"".join(rows)
    if colour == 0:
        rgb = bytes(v for g in pixels for v in (g, g, g))
    elif colour == 3:
        palette = chunks[b"PLTE"][0]
        rgb = b"".join(palette[3 * i : 3 * i + 3] for i in pixels)
    elif colour == 6:
        rgb = b"".join(pixels[i : i + 3] for i in range(0, len(pixels), 4))
    else:
        rgb = pixels
    opaque = colour != 6 or all(a == 255 for a in pixels[3::4])
    if colour == 3 and b"tRNS" in chunks:
        opaque = all(a == 255 for a in chunks[b"tRNS"][0])
    return xproto.Image(width, height, rgb), opaque


def ReadDesktopEntry(path):
    values, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith("["):
                group = line.strip("[]")
            elif group == "Desktop Entry" and "=" in line:
                key, value = line.split("=", 1)
                values[key] = value
    return values


class InstalledFiles:
    """Checks shared by the prefix install and the package."""

    def CheckLayout(self, prefix):
        program = os.path.join(prefix, "lib", "mirukaru", "mirukaru")
        link = os.path.join(prefix, "bin", "mirukaru")
        self.assertTrue(os.path.isfile(program) and os.access(program, os.X_OK), program)
        self.assertEqual(os.readlink(link), "../lib/mirukaru/mirukaru")
        self.assertEqual(os.path.realpath(link), os.path.realpath(program))
        return link

    def CheckDesktopEntry(self, prefix, link):
        path = os.path.join(prefix, "share", "applications", "mirukaru.desktop")
        result = subprocess.run(
            ["desktop-file-validate", path], capture_output=True, text=True, timeout=60
        )
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        entry = ReadDesktopEntry(path)
        self.assertEqual(
            (entry["Type"], entry["Name"], entry["Exec"], entry["Icon"]),
            ("Application", "ミルカル改", link, "mirukaru"),
        )
        self.assertLessEqual({"Utility", "Calculator"}, set(entry["Categories"].split(";")))

    def CheckIcons(self, prefix):
        """The icon the program shows, at 32 px and at whole multiples of it, each pixel
        repeated (nearest neighbour), opaque."""
        drawn, _ = ReadPng(os.path.join(BUILD, "assets", "icon.png"))
        theme = os.path.join(prefix, "share", "icons", "hicolor")
        sizes = sorted(
            int(os.path.basename(os.path.dirname(os.path.dirname(p))).split("x")[0])
            for p in glob.glob(os.path.join(theme, "*", "apps", "mirukaru.png"))
        )
        self.assertEqual(sizes[0], ICON_SIZE)
        self.assertGreater(len(sizes), 1)
        for size in sizes:
            with self.subTest(icon=size):
                self.assertEqual(size % ICON_SIZE, 0)
                path = os.path.join(theme, "%dx%d" % (size, size), "apps", "mirukaru.png")
                icon, opaque = ReadPng(path)
                self.assertEqual((icon.width, icon.height, opaque), (size, size, True))
                factor = size // ICON_SIZE
                wrong = [
                    (x, y)
                    for y in range(size)
                    for x in range(size)
                    if icon.Pixel(x, y) != drawn.Pixel(x // factor, y // factor)
                ]
                self.assertEqual(wrong[:5], [], "pixels that are not the drawn icon's")


class Install(InstalledFiles, unittest.TestCase):
    def test_install_into_a_prefix(self):
        with harness.Session() as session:
            prefix = os.path.join(session.dir, "prefix")
            Run([CMAKE, "--install", BUILD, "--prefix", prefix])
            link = self.CheckLayout(prefix)
            self.CheckDesktopEntry(prefix, link)
            self.CheckIcons(prefix)

            # Installed (the marker beside the program), it keeps its settings in the user's
            # configuration folder, never beside the program.
            calc = harness.Calculator(session)
            calc.exe = link
            calc.iniPath = os.path.join(session.env["XDG_CONFIG_HOME"], "mirukaru", "mirukaru.ini")
            calc.Start()
            calc.Keys("7")
            session.ParkPointer()
            calc.WaitDisplay("7")
            settings = calc.Exit()
            self.assertEqual(settings[("buckup", "bool")], "0")
            self.assertEqual(sorted(os.listdir(os.path.join(prefix, "bin"))), ["mirukaru"])
            self.assertFalse(os.path.exists(os.path.join(calc.folder, "mirukaru.ini")))
            self.assertEqual(
                sorted(os.listdir(os.path.join(prefix, "lib", "mirukaru"))),
                ["mirukaru", "mirukaru.installed"],
            )


def PackageInstalled(name):
    result = subprocess.run(
        ["dpkg-query", "-W", "-f=${Status}", name], capture_output=True, text=True, timeout=60
    )
    return "install ok installed" in result.stdout


def Apt(*args):
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    return Run(
        ["apt-get", "-y", "-q", "--no-install-recommends", "-o", "DPkg::Lock::Timeout=120", *args],
        timeout=600,
        env=env,
    )


class PackageLock:
    """One package test on this machine at a time."""

    def __enter__(self):
        self.file_ = open(PACKAGE_LOCK, "w")
        deadline = time.monotonic() + 600
        while True:
            try:
                fcntl.flock(self.file_, fcntl.LOCK_EX | fcntl.LOCK_NB)
                return self
            except BlockingIOError:
                if time.monotonic() > deadline:
                    raise harness.Timeout("another package test holds %s" % PACKAGE_LOCK)
                time.sleep(0.5)

    def __exit__(self, *args):
        self.file_.close()


class NormalUser:
    """A throwaway home for the user nobody, and the command prefix that runs as them."""

    def __init__(self):
        self.uid, self.gid = pwd.getpwnam("nobody").pw_uid, grp.getgrnam("nogroup").gr_gid
        self.home = tempfile.mkdtemp(prefix="mirukaru-e2e-nobody-")
        self.runtime = os.path.join(self.home, "runtime")
        os.mkdir(self.runtime, 0o700)
        for path in (self.home, self.runtime):
            os.chown(path, self.uid, self.gid)
        self.argv = ["setpriv", "--reuid=%d" % self.uid, "--regid=%d" % self.gid, "--clear-groups"]

    def Environment(self, env):
        return dict(
            env,
            HOME=self.home,
            XDG_RUNTIME_DIR=self.runtime,
            XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
        )

    def Close(self):
        shutil.rmtree(self.home, ignore_errors=True)


@unittest.skipUnless(os.geteuid() == 0, "installs a Debian package: needs root")
class DebianPackage(InstalledFiles, unittest.TestCase):
    def test_package_installs_and_keeps_settings_per_user(self):
        with PackageLock(), harness.Session() as session:
            if PackageInstalled("mirukaru"):
                self.skipTest("a mirukaru package is installed already; it is left alone")
            out = os.path.join(session.dir, "package")
            Run(
                [
                    CPACK,
                    "--config",
                    os.path.join(BUILD, "CPackConfig.cmake"),
                    "-G",
                    "DEB",
                    "-B",
                    out,
                ],
                timeout=600,
            )
            debs = glob.glob(os.path.join(out, "*.deb"))
            self.assertEqual(len(debs), 1, debs)
            depends = {
                d.strip().split()[0] for d in Run(["dpkg-deb", "-f", debs[0], "Depends"]).split(",")
            }
            self.assertLessEqual(
                {"libqt6widgets6", "libqt6gui6", "fonts-ipafont-gothic", "fonts-ipafont-mincho"},
                depends,
            )
            # The package passes Debian's own checks: no error (copyright, changelog, ...).
            Run(["lintian", "--fail-on", "error", debs[0]], timeout=600)
            # The users' runs are the installed-copy test's (a module that imports this one).
            import test_settings_file

            try:
                Apt("install", debs[0])
                link = self.CheckLayout("/usr")
                self.CheckDesktopEntry("/usr", link)
                self.CheckIcons("/usr")
                test_settings_file.UsersKeepTheirOwn(self, session, link, "/usr/lib/mirukaru")
                self.assertFalse(os.path.exists("/usr/lib/mirukaru/mirukaru.ini"))
            finally:
                Apt("purge", "mirukaru")
            self.assertFalse(os.path.lexists("/usr/bin/mirukaru"))
            self.assertFalse(os.path.exists("/usr/lib/mirukaru"))


if __name__ == "__main__":
    unittest.main()
