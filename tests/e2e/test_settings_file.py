"""A settings file in UTF-16 (as a Windows editor saves it as "Unicode") is read and written
back in UTF-16.

Where the settings file lives for an installed copy: `cmake --install` into a prefix of its
own (and, from test_install, the Debian package), run by root and by the user nobody. Each keeps a file of their own in their
configuration folder ($XDG_CONFIG_HOME/mirukaru/mirukaru.ini, 0600 in a 0700 folder); a second
start restores the place, the display and the backup switch without an error box; nothing is
written beside the installed program and root's state never reaches nobody.

And the real program killed while it saves at its end (SIGTERM, then SIGKILL 0-30 ms later):
the file holds the state before or after, whole, and no temporary file outlives the next save.
MIRUKARU_SAVE_ROUNDS sets the rounds (10 by default; the long form runs 200:
MIRUKARU_SAVE_ROUNDS=200 python3 -m unittest test_settings_file.KilledDuringExit, with the
environment the test command gives the e2e tests)."""

import os
import pwd
import random
import signal
import stat
import time
import unittest

import harness
import test_install as install
from harness import MAIN_TITLE


def Mode(path):
    return stat.S_IMODE(os.stat(path).st_mode)


def StartInstalled(session, link, env, argv=()):
    calc = harness.Calculator(session, name="run%d" % len(os.listdir(session.dir)))
    with open(calc.log, "wb") as log:
        calc.process = session._Spawn(list(argv) + [link], env=env, stderr=log, cwd=calc.folder)
    calc.window = calc.WaitWindow(MAIN_TITLE)
    return calc


def NoOtherWindow(test, calc):
    """Only the main window is shown: no error box came up."""
    session = calc.session
    test.assertEqual([session.Name(w) for w in calc.Windows()], [MAIN_TITLE])


def RunTwice(test, session, link, env, config, argv=()):
    """Two runs of one user: the first turns the backup on and types 12 at a place the file
    gives, the second finds them again."""
    folder = os.path.join(config, "mirukaru")
    ini = os.path.join(folder, "mirukaru.ini")
    calc = StartInstalled(session, link, env, argv)
    NoOtherWindow(test, calc)
    calc.Choose("バックアップ")
    message = calc.WaitMessage()
    session.Activate(message)
    session.Key("Return")
    calc.WaitGone(message)
    calc.Keys("1 2")
    session.ParkPointer()
    calc.WaitDisplay("12")
    place = calc.Origin()
    calc.Keys("exit")
    test.assertEqual(calc.WaitExit(), 0, calc.Log())
    test.assertEqual((Mode(folder), Mode(ini)), (0o700, 0o600))
    settings = harness.ReadIni(ini)
    test.assertEqual((settings[("buckup", "bool")], settings[("buckup", "ekisyou")]), ("1", "12"))
    test.assertEqual((settings[("pos", "left")], settings[("pos", "top")]), tuple(map(str, place)))

    again = StartInstalled(session, link, env, argv)
    session.ParkPointer()
    again.WaitDisplay("12")
    NoOtherWindow(test, again)
    test.assertEqual(again.Origin(), place)
    again.Keys("exit")
    test.assertEqual(again.WaitExit(), 0, again.Log())
    return ini


def UsersKeepTheirOwn(test, session, link, programFolder):
    """Root (the session's user on the test machine) and then nobody run the installed copy
    that `link` starts: each keeps a file of their own, a second start restores it, nothing
    is written beside the program and root's state never reaches nobody."""
    beside = sorted(os.listdir(programFolder))
    # HOME and XDG_CONFIG_HOME are the session's own.
    config = session.env["XDG_CONFIG_HOME"]
    rootIni = RunTwice(test, session, link, session.env, config)
    test.assertEqual(sorted(os.listdir(programFolder)), beside)
    with open(rootIni, "rb") as f:
        rootBytes = f.read()

    if os.geteuid() != 0:
        return
    # The user nobody, with no configuration folder yet: starts afresh, without root's
    # display and backup switch.
    os.chmod(session.dir, 0o755)
    user = install.NormalUser()
    try:
        env = user.Environment(session.env)
        del env["XDG_CONFIG_HOME"]  # the default, ~/.config
        nobodyConfig = os.path.join(user.home, ".config")
        calc = StartInstalled(session, link, env, user.argv)
        session.ParkPointer()
        calc.WaitDisplay("0")
        calc.Keys("exit")
        test.assertEqual(calc.WaitExit(), 0, calc.Log())
        first = harness.ReadIni(os.path.join(nobodyConfig, "mirukaru", "mirukaru.ini"))
        test.assertEqual(first[("buckup", "bool")], "0")
        nobodyIni = RunTwice(test, session, link, env, nobodyConfig, user.argv)
        test.assertEqual(os.stat(nobodyIni).st_uid, pwd.getpwnam("nobody").pw_uid)
        test.assertEqual(Mode(nobodyConfig), 0o700)
    finally:
        user.Close()
    test.assertEqual(sorted(os.listdir(programFolder)), beside)
    with open(rootIni, "rb") as f:
        test.assertEqual(f.read(), rootBytes)


class Utf16File(unittest.TestCase):
    """A settings file saved as "Unicode" by a Windows editor: UTF-16LE with its byte order
    mark. It is read, and written back in UTF-16LE with the mark, its other lines as they were."""

    def test_read_and_written_back_in_utf16(self):
        mark = b"\xff\xfe"
        note = "; メモ é 😀\r\n"
        before = (
            note + "[pos]\r\ntop=100\r\nleft=200\r\n\r\n[buckup]\r\nbool=1\r\n"
            "ekisyou=12\r\nekisyou_buck=0\r\n"
        )
        with harness.Session() as session:
            calc = harness.Calculator(session)
            with open(calc.iniPath, "wb") as f:
                f.write(mark + before.encode("utf-16-le"))
            calc.Start()
            session.ParkPointer()
            calc.WaitDisplay("12")
            self.assertEqual(calc.Origin(), (200, 100))
            NoOtherWindow(self, calc)
            session.Type("3")
            calc.WaitDisplay("123")
            calc.Keys("exit")
            self.assertEqual(calc.WaitExit(), 0, calc.Log())
            with open(calc.iniPath, "rb") as f:
                after = f.read()
        self.assertEqual(after[:2], mark)
        self.assertEqual(
            after[2:].decode("utf-16-le"),
            note + "[pos]\r\ntop=100\r\nleft=200\r\n\r\n[buckup]\r\nbool=1\r\n"
            "ekisyou=123\r\nekisyou_buck=12\r\nmain=0\r\nmemorys=0\r\n\r\n"
            "[display]\r\nmemory=0\r\nplus=0\r\nminas=0\r\n",
        )


class InstalledCopy(unittest.TestCase):
    def test_each_user_keeps_their_own_settings(self):
        with harness.Session() as session:
            prefix = os.path.join(session.dir, "prefix")
            install.Run([install.CMAKE, "--install", install.BUILD, "--prefix", prefix])
            programFolder = os.path.join(prefix, "lib", "mirukaru")
            self.assertTrue(os.path.isfile(os.path.join(programFolder, "mirukaru.installed")))
            UsersKeepTheirOwn(self, session, os.path.join(prefix, "bin", "mirukaru"), programFolder)


class KilledDuringExit(unittest.TestCase):
    def test_a_killed_save_leaves_one_whole_state(self):
        rounds = int(os.environ.get("MIRUKARU_SAVE_ROUNDS", "10"))
        with harness.Session() as session:
            calc = harness.Calculator(
                session,
                "[pos]\ntop=100\nleft=200\n\n[buckup]\nbool=1\n"
                "main=0\nmemorys=1\nekisyou=1\nekisyou_buck=0\n\n"
                "[display]\nmemory=1\nplus=0\nminas=0\n",
            )
            before, killedMidSave = "1", 0
            for state in range(2, rounds + 2):
                with self.subTest(round=state - 1):
                    calc.Start()
                    calc.Keys("AC " + " ".join(str(state)) + " MS")
                    session.ParkPointer()
                    calc.WaitDisplay(str(state))
                    calc.Signal(signal.SIGTERM)
                    # The moment of the kill is the point of the round: a random one.
                    time.sleep(random.uniform(0, 0.03))
                    if calc.process.poll() is None:
                        calc.Signal(signal.SIGKILL)
                    calc.WaitExit()
                    settings = calc.Settings()
                    shown = settings.get(("buckup", "ekisyou"))
                    self.assertIn(shown, (before, str(state)), settings)
                    self.assertEqual(
                        (
                            settings.get(("buckup", "memorys")),
                            settings.get(("display", "memory")),
                            settings.get(("pos", "top")),
                            settings.get(("pos", "left")),
                        ),
                        (shown, "1", "100", "200"),
                        "a mixed state: %s" % settings,
                    )
                    left = [n for n in os.listdir(calc.folder) if n.endswith(".tmp")]
                    self.assertLessEqual(len(left), 1, left)
                    killedMidSave += len(left)
                    before = shown
            calc.Start()
            calc.Exit()
            self.assertEqual([n for n in os.listdir(calc.folder) if n.startswith(".")], [])
            print(
                "\n%d rounds, %d killed while writing the temporary file" % (rounds, killedMidSave)
            )


OTHER_USER = 65534  # nobody: the one who plants links and folders


def MarkedCopy(session, name):
    """A copy of the program with the install marker beside it, in a folder others may read."""
    calc = harness.Calculator(session, name=name)
    with open(os.path.join(calc.folder, "mirukaru.installed"), "w") as f:
        f.write("installed\n")
    os.chmod(session.dir, 0o755)
    return calc


def StartWithEnvironment(calc, env, argv=()):
    with open(calc.log, "wb") as log:
        calc.process = calc.session._Spawn(
            list(argv) + [calc.exe], env=env, stderr=log, cwd=calc.folder
        )
    calc.window = calc.WaitWindow(MAIN_TITLE)
    return calc


class PlantedByAnotherUser(unittest.TestCase):
    """What another user may have put in the way of the save is never written through: the
    error box names what is refused, the program ends with status 1 and the file it would have
    reached keeps its bytes."""

    def test_a_link_planted_in_a_shared_folder_is_refused(self):
        if os.geteuid() != 0:
            self.skipTest("planting another user's link needs root")
        with harness.Session() as session:
            calc = harness.Calculator(session)
            # The copy runs from a folder everyone may write in, like /tmp.
            os.chmod(calc.folder, 0o1777)
            secret = os.path.join(session.dir, "secret.txt")
            with open(secret, "wb") as f:
                f.write(b"the user's own bytes\n")
            os.chmod(secret, 0o600)
            os.symlink(secret, calc.iniPath)
            os.lchown(calc.iniPath, OTHER_USER, OTHER_USER)
            calc.Start()
            message, status = calc.ExitWithError()
            self.assertEqual(message, calc.iniPath + " に書き込めません.")
            self.assertEqual(status, 1)
            with open(secret, "rb") as f:
                self.assertEqual(f.read(), b"the user's own bytes\n")
            self.assertEqual([n for n in os.listdir(calc.folder) if n.startswith(".")], [])

    def test_a_settings_folder_of_another_user_is_refused(self):
        if os.geteuid() != 0:
            self.skipTest("making another user's folder needs root")
        with harness.Session() as session:
            calc = MarkedCopy(session, "installed")
            folder = os.path.join(session.env["XDG_CONFIG_HOME"], "mirukaru")
            os.makedirs(folder)
            os.chown(folder, OTHER_USER, OTHER_USER)
            os.chmod(folder, 0o777)
            ini = os.path.join(folder, "mirukaru.ini")
            harness.WriteIni(ini, "[pos]\ntop=100\nleft=200\n")
            StartWithEnvironment(calc, session.env)
            self.assertEqual(calc.Origin(), (200, 100))
            message, status = calc.ExitWithError()
            self.assertEqual(message, folder + " はほかのユーザーも変更できるフォルダーなので書き込めません.")
            self.assertEqual(status, 1)
            self.assertEqual(harness.ReadIni(ini), {("pos", "top"): "100", ("pos", "left"): "200"})
            self.assertEqual(os.listdir(folder), ["mirukaru.ini"])

    def test_a_settings_folder_link_planted_by_another_user_is_refused(self):
        """In a configuration folder others may write in (sticky like /tmp, or not), another
        user's link in the settings folder's place leads to a folder of the user's own: the
        folder box, status 1, and the folder the link leads to stays empty."""
        if os.geteuid() != 0:
            self.skipTest("planting another user's link needs root")
        for mode in (0o1777, 0o777):
            with self.subTest(mode=oct(mode)), harness.Session() as session:
                calc = MarkedCopy(session, "installed")
                config = session.env["XDG_CONFIG_HOME"]
                os.makedirs(config, exist_ok=True)
                os.chmod(config, mode)
                own = os.path.join(session.dir, "own")
                os.mkdir(own, 0o700)
                folder = os.path.join(config, "mirukaru")
                os.symlink(own, folder)
                os.lchown(folder, OTHER_USER, OTHER_USER)
                StartWithEnvironment(calc, session.env)
                message, status = calc.ExitWithError()
                self.assertEqual(message, folder + " はほかのユーザーも変更できるフォルダーなので書き込めません.")
                self.assertEqual(status, 1)
                self.assertEqual(os.listdir(own), [])
                self.assertEqual(os.readlink(folder), own)


class NoConfigurationFolder(unittest.TestCase):
    def test_without_home_or_account_the_box_says_so(self):
        if os.geteuid() != 0:
            self.skipTest("running as a user without an account needs root")
        uid = 54321
        while True:
            try:
                pwd.getpwuid(uid)
                uid += 1
            except KeyError:
                break
        with harness.Session() as session:
            calc = MarkedCopy(session, "installed")
            env = {k: v for k, v in session.env.items() if k not in ("HOME", "XDG_CONFIG_HOME")}
            # A runtime folder of its own, or Qt makes one in /tmp.
            env["XDG_RUNTIME_DIR"] = os.path.join(session.dir, "runtime-other")
            os.mkdir(env["XDG_RUNTIME_DIR"], 0o700)
            os.chown(env["XDG_RUNTIME_DIR"], uid, uid)
            argv = ["setpriv", "--reuid=%d" % uid, "--regid=%d" % uid, "--clear-groups"]
            StartWithEnvironment(calc, env, argv)
            message, status = calc.ExitWithError()
            self.assertEqual(message, "設定ファイルを置くフォルダーが見つからないため、設定を保存できません.")
            self.assertEqual(status, 1)
            self.assertEqual(
                sorted(os.listdir(calc.folder)), ["mirukaru", "mirukaru.installed", "stderr.txt"]
            )


if __name__ == "__main__":
    unittest.main()
