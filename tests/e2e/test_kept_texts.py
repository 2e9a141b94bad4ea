"""The texts kept from one run to the next (in ~/.cache/mirukaru/drawn-texts): a start after the
first draws its first frame before it loads any font and shows what the first start showed; a
store the fonts disagree with is mended, and one that is damaged, not a plain file or in a folder
others can write to changes nothing the user sees."""

import os
import shutil
import struct
import unittest

import harness

# A display restored with the memory mark beside it: two texts in two fonts in the first frame.
INI = "[buckup]\nbool=1\nekisyou=-1234.5\n[display]\nmemory=1\n"
MARK = b"mirukaru drawn texts\n"


class TracedCalculator(harness.Calculator):
    """The calculator with its start trace on stderr."""

    def _Launch(self, log):
        env = dict(self.session.env, MIRUKARU_TRACE_START="1")
        return self.session._Spawn([self.exe], env=env, stderr=log, cwd=self.folder)

    def Phases(self):
        """The names of the start's phases in the order they ended."""
        return [
            line.split(")", 1)[1].strip()
            for line in self.Log().splitlines()
            if line.startswith("mirukaru: start")
        ]


def StorePath(session):
    return os.path.join(session.dir, ".cache", "mirukaru", "drawn-texts")


def ReadStore(path):
    """The renderer's name and the texts of a store file: {(text, pixel size): [family, pixel
    size, bold, italic, box width and height, ink's first and end column, ink's left, top,
    width and height, coverage]}."""
    with open(path, "rb") as f:
        data = f.read()
    assert data.startswith(MARK), data[:40]
    at = len(MARK)

    def Number():
        nonlocal at
        (value,) = struct.unpack_from("<i", data, at)
        at += 4
        return value

    def Bytes(size):
        nonlocal at
        at += size
        return data[at - size : at]

    renderer = Bytes(Number())
    texts = {}
    for _ in range(Number()):
        family = Bytes(Number())
        numbers = [Number() for _ in range(3)]
        text = Bytes(Number()).decode()
        fields = [family] + numbers + [Number() for _ in range(8)]
        fields.append(Bytes(fields[-1] * fields[-2]))
        texts[text, fields[1]] = fields
    assert at == len(data)
    return renderer, texts


def WriteStore(path, renderer, texts):
    out = [MARK, struct.pack("<i", len(renderer)), renderer, struct.pack("<i", len(texts))]
    for (text, _), fields in texts.items():
        family, numbers, coverage = fields[0], fields[1:-1], fields[-1]
        encoded = text.encode()
        out += [struct.pack("<i", len(family)), family, struct.pack("<3i", *numbers[:3])]
        out += [struct.pack("<i", len(encoded)), encoded, struct.pack("<8i", *numbers[3:])]
        out.append(coverage)
    with open(path, "wb") as f:
        f.write(b"".join(out))


def Shown(session, name):
    """Starts a traced calculator, returns it and its face once painted, and ends it."""
    calc = TracedCalculator(session, INI, name=name).Start()
    session.ParkPointer()
    face = session.StablePicture(calc.window)
    calc.Exit()
    return calc, face


class FirstFrame(unittest.TestCase):
    def test_a_second_start_draws_before_any_font_and_shows_the_same(self):
        with harness.Session() as session:
            first, face = Shown(session, "first")
            self.assertNotIn("kept texts read", first.Phases())
            _, texts = ReadStore(StorePath(session))
            self.assertIn(("-1234.5", 21), texts)
            self.assertIn(("M", 11), texts)

            second, again = Shown(session, "second")
            self.assertEqual(again, face)
            phases = second.Phases()
            self.assertEqual(phases[0], "kept texts read", phases)
            self.assertFalse([p for p in phases if "second thread" in p], phases)
            self.assertLess(
                phases.index("first paint shown"),
                phases.index("fonts: loaded after the first frame"),
                phases,
            )


class StoreMended(unittest.TestCase):
    def test_texts_the_fonts_draw_otherwise_are_drawn_again_and_kept_anew(self):
        with harness.Session() as session:
            _, face = Shown(session, "first")
            path = StorePath(session)
            renderer, texts = ReadStore(path)
            # The display's text as other fonts drew it: wider, and all ink.
            doctored = dict(texts)
            fields = list(texts["-1234.5", 21])
            fields[6] -= 30  # its ink starts further left
            fields[-1] = b"\xff" * len(fields[-1])
            doctored["-1234.5", 21] = fields
            WriteStore(path, renderer, doctored)

            calc, shown = Shown(session, "doctored")
            self.assertIn("kept texts read", calc.Phases())
            self.assertEqual(shown, face)
            self.assertEqual(ReadStore(path)[1]["-1234.5", 21], texts["-1234.5", 21])


class PassedOver(unittest.TestCase):
    def test_a_store_that_cannot_be_trusted_is_not_read(self):
        # name, what is made of the store, whether the program replaces it at its end
        cases = [
            ("damaged", lambda path, good: WriteFile(path, MARK + b"\x00" * 7), True),
            ("pipe", lambda path, good: os.mkfifo(path), True),
            ("link", lambda path, good: os.symlink(good, path), True),
            ("shared_folder", lambda path, good: ShareFolder(path, good), False),
        ]
        with harness.Session() as session:
            _, face = Shown(session, "first")
            path = StorePath(session)
            good = os.path.join(session.dir, "good-store")
            shutil.copy(path, good)
            with open(good, "rb") as f:
                goodBytes = f.read()
            for name, make, replaced in cases:
                with self.subTest(name):
                    os.unlink(path)
                    os.chmod(os.path.dirname(path), 0o700)
                    make(path, good)
                    before = os.lstat(path)
                    calc, shown = Shown(session, name)
                    self.assertNotIn("kept texts read", calc.Phases())
                    self.assertEqual(shown, face)
                    after = os.lstat(path)
                    if replaced:
                        self.assertNotEqual(after.st_ino, before.st_ino)
                        ReadStore(path)
                    else:
                        self.assertEqual(
                            (after.st_ino, after.st_mtime_ns), (before.st_ino, before.st_mtime_ns)
                        )
                    # A link's target is never written through.
                    with open(good, "rb") as f:
                        self.assertEqual(f.read(), goodBytes)
            os.chmod(os.path.dirname(path), 0o700)


def WriteFile(path, data):
    with open(path, "wb") as f:
        f.write(data)


def ShareFolder(path, good):
    shutil.copy(good, path)
    os.chmod(os.path.dirname(path), 0o777)


if __name__ == "__main__":
    unittest.main()
