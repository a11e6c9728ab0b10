"""PrintScreen and F12 in the window: each press saves the frame as shown as a new PNG in the
user's pictures folder (XDG's user-dirs.dirs, else ~/Pictures, made when missing) and writes
its path to standard output. They are not the toy's keys: no sound, and the run goes on.
Window managers often take PrintScreen for their own screenshots (openbox's default set-up runs
scrot with it), so it is pressed on a bare X server, and F12 under openbox.

The save never holds the animation up: a user-dirs.dirs that is a device, a FIFO or a huge file
is ignored at once with one line, a burst of presses on a large window keeps the frames coming,
and a home that is missing or relative gets nothing written anywhere.

Run: python3 tests/e2e/test_picture_keys.py --program build/app/zarvel   (or: ctest -L e2e)
"""

import os
import re
import struct
import tempfile
import time
import unittest

import harness
from harness import Audio, Display, Program, WindowManager

TRACE = "trace.jsonl"
NAME = re.compile(r"^zarvel-\d{8}-\d{6}(-\d+)?\.png$")
# Enough to run a window, and a cap on a program that reads /dev/zero without a limit (it would
# grow by gigabytes within seconds). Only that case has it: a sanitizer build cannot start
# under any such cap.
DATA_LIMIT = 1 << 30
SKIPPED = ("zarvel: A picture was skipped: earlier pictures are still being written, and "
           "presses are skipped until they are.")


def is_whole_png(path: str) -> bool:
    """Whether the file is a PNG written to its end: its chunks, each with its length, down to
    IEND (the pixels of a large one take too long to decode here)."""
    with open(path, "rb") as file:
        data = file.read()
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        return False
    position = 8
    while position + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        position += 12 + length
        if kind == b"IEND":
            return position == len(data)
    return False


def frame_gaps(trace: str, seconds: float) -> float:
    """The longest time within `seconds` in which the trace file did not grow (it takes a
    line at every frame step)."""
    longest = 0.0
    size = os.path.getsize(trace)
    grown = started = time.monotonic()
    while time.monotonic() - started < seconds:
        time.sleep(0.01)
        now = time.monotonic()
        if os.path.getsize(trace) != size:
            size = os.path.getsize(trace)
            longest = max(longest, now - grown)
            grown = now
    return max(longest, time.monotonic() - grown)


def printed_paths(program: Program) -> list:
    with open(program.file("stdout.txt")) as file:
        return [line for line in file.read().split("\n")[:-1]]


def printed_errors(program: Program) -> str:
    with open(program.file("stderr.txt")) as file:
        return file.read()


class PictureKeys(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.display = Display(WindowManager.OPENBOX).__enter__()
        cls.addClassCleanup(cls.display.close)
        cls.bare_display = Display(WindowManager.NONE).__enter__()
        cls.addClassCleanup(cls.bare_display.close)

    def run_with_keys(self, home: str, keys: list, display: Display) -> tuple:
        """Starts the toy with HOME at `home`, presses each key once it draws, then ends it:
        the paths it printed, its result and its trace."""
        environment = {"HOME": home, "XDG_CONFIG_HOME": None, "XDG_PICTURES_DIR": None}
        with Program(["--trace", TRACE], display=display, audio=Audio.DUMMY,
                     environment=environment) as program:
            program.wait_for_window()
            harness.poll(lambda: os.path.exists(program.file(TRACE)) and
                         len(harness.read_trace(program.file(TRACE))) >= 5, 10.0,
                         "the toy does not draw")
            for count, key in enumerate(keys, start=1):
                display.command(["xdotool", "key", key])
                harness.poll(lambda: len(printed_paths(program)) >= count, 5.0,
                             f"{key} printed no path")
            program.terminate()
            result = program.wait()
            return printed_paths(program), result, harness.read_trace(program.file(TRACE))

    def test_each_press_saves_a_new_picture_in_the_pictures_folder(self):
        with tempfile.TemporaryDirectory(prefix="zarvel-e2e-home-") as home:
            paths, result, records = self.run_with_keys(home, ["Print", "F12", "Print"],
                                                        self.bare_display)
            self.assertEqual((result.exit_code, result.stderr), (0, ""))
            self.assertEqual(len(paths), 3, paths)
            self.assertEqual(len(set(paths)), 3, "each press a file of its own")
            for path in paths:
                self.assertEqual(os.path.dirname(path), os.path.join(home, "Pictures"))
                self.assertRegex(os.path.basename(path), NAME)
                image = harness.read_png(path)
                self.assertEqual([image.width, image.height], records[-1]["size"])
                self.assertGreater(len(image.colours()), 4, "the picture is nearly one colour")
            self.assertTrue(all(r["sound"] is None for r in records), "a picture key made a sound")

    def test_the_folder_that_user_dirs_names(self):
        with tempfile.TemporaryDirectory(prefix="zarvel-e2e-home-") as home:
            os.mkdir(os.path.join(home, ".config"))
            with open(os.path.join(home, ".config", "user-dirs.dirs"), "w") as file:
                file.write('XDG_DESKTOP_DIR="$HOME/Desktop"\nXDG_PICTURES_DIR="$HOME/Bilder"\n')
            paths, result, _ = self.run_with_keys(home, ["F12"], self.display)
            self.assertEqual((result.exit_code, result.stderr), (0, ""))
            self.assertEqual([os.path.dirname(path) for path in paths],
                             [os.path.join(home, "Bilder")])
            self.assertFalse(os.path.exists(os.path.join(home, "Pictures")))

    def start(self, home: str, display: Display, data_limit=None) -> Program:
        """The toy with HOME at `home` and no XDG folders of its own, drawing on `display`."""
        environment = {"HOME": home, "XDG_CONFIG_HOME": None, "XDG_PICTURES_DIR": None}
        program = Program(["--trace", TRACE], display=display, audio=Audio.DUMMY,
                          environment=environment, data_limit=data_limit)
        program.wait_for_window()
        harness.poll(lambda: os.path.exists(program.file(TRACE)) and
                     len(harness.read_trace(program.file(TRACE))) >= 5, 10.0,
                     "the toy does not draw")
        return program

    def press_and_see_it_go_on(self, program: Program, display: Display) -> str:
        """Presses F12, waits briefly for the path (or an error line), and checks the toy keeps
        drawing; the error output then."""
        display.command(["xdotool", "key", "F12"])
        harness.poll(lambda: printed_paths(program) or printed_errors(program), 3.0,
                     "F12 printed nothing within 3 s")
        before = len(harness.read_trace(program.file(TRACE)))
        harness.poll(lambda: len(harness.read_trace(program.file(TRACE))) >= before + 30, 5.0,
                     "the toy stopped drawing after F12")
        return printed_errors(program)

    def test_a_user_dirs_that_is_no_list_of_folders_is_ignored_at_once(self):
        def dev_zero(path):
            os.symlink("/dev/zero", path)

        def fifo(path):
            os.mkfifo(path)

        def one_huge_line(path):
            with open(path, "w") as file:
                file.write('XDG_PICTURES_DIR="$HOME/')
                file.truncate(200_000_000)  # sparse, so made at once

        for name, make, why, limit in [
                ("a link to /dev/zero", dev_zero, "it is not a regular file", DATA_LIMIT),
                ("a FIFO", fifo, "it is not a regular file", None),
                ("200 MB on one line", one_huge_line, "it is larger than 16 KiB", None)]:
            with self.subTest(name), \
                    tempfile.TemporaryDirectory(prefix="zarvel-e2e-home-") as home:
                os.mkdir(os.path.join(home, ".config"))
                user_dirs = os.path.join(home, ".config", "user-dirs.dirs")
                make(user_dirs)
                with self.start(home, self.bare_display, limit) as program:
                    errors = self.press_and_see_it_go_on(program, self.bare_display)
                    program.terminate()
                    result = program.wait()
                    paths = printed_paths(program)
                self.assertEqual(errors, f"zarvel: Ignoring {user_dirs}: {why}.\n")
                self.assertEqual((result.exit_code, result.stderr), (0, errors))
                self.assertEqual([os.path.dirname(path) for path in paths],
                                 [os.path.join(home, "Pictures")])
                self.assertTrue(is_whole_png(paths[0]))

    def test_a_missing_or_relative_home_gets_nothing_written(self):
        with tempfile.TemporaryDirectory(prefix="zarvel-e2e-root-") as root:
            missing = os.path.join(root, "nonexistent", "h")
            for home, error in [
                    (missing, f"zarvel: Cannot make {missing}/Pictures: the folder {missing} "
                              f"does not exist.\n"),
                    ("relative/h", "zarvel: Cannot find the pictures folder: HOME (relative/h) "
                                   "is not an absolute path.\n")]:
                with self.subTest(home), self.start(home, self.bare_display) as program:
                    errors = self.press_and_see_it_go_on(program, self.bare_display)
                    program.terminate()
                    result = program.wait()
                    self.assertEqual((result.exit_code, result.stdout, errors), (0, "", error))
                    self.assertEqual(os.listdir(root), [], "a folder was made for the home")
                    made = sorted(set(os.listdir(program.directory)) -
                                  {TRACE, "stdout.txt", "stderr.txt", "runtime"})
                    self.assertEqual(made, [], "written under the working folder")

    def test_a_burst_of_presses_on_a_large_window_never_holds_the_animation(self):
        with Display(WindowManager.NONE, screen_size=(1920, 1080)) as display, \
                tempfile.TemporaryDirectory(prefix="zarvel-e2e-home-") as home:
            with self.start(home, display) as program:
                display.command(["xdotool", "windowsize", program.wait_for_window(),
                                 "1900", "1000"])
                harness.poll(lambda: harness.read_trace(program.file(TRACE))[-1]["size"] ==
                             [1900, 1000], 5.0, "the window did not take 1900 x 1000")
                # 100 presses within a second, faster than any PNG of this size is written;
                # the frames are watched meanwhile and two seconds after.
                presses = display.start_client(["xdotool", "key", "--delay", "5", "--repeat",
                                                "100", "F12"])
                gap = frame_gaps(program.file(TRACE), 3.0)
                self.assertIsNotNone(presses.poll(), "xdotool still presses after 3 s")
                self.assertLess(gap, 1.0, f"no frame for {gap:.2f} s during the presses")
                program.terminate()
                result = program.wait()
                paths = printed_paths(program)
            self.assertEqual(result.exit_code, 0)
            errors = result.stderr.splitlines()
            self.assertEqual(errors, [SKIPPED] * len(errors), "only skipped presses are said")
            self.assertGreaterEqual(len(paths), 4)
            self.assertLessEqual(len(paths) + len(errors), 100)
            # Every picture printed is there whole, the last presses' too, and nothing else is.
            folder = os.path.join(home, "Pictures")
            self.assertEqual(sorted(paths), sorted(os.path.join(folder, name)
                                                   for name in os.listdir(folder)))
            self.assertTrue(all(is_whole_png(path) for path in paths))
            image = harness.read_png(paths[-1])
            self.assertEqual((image.width, image.height), (1900, 1000))


if __name__ == "__main__":
    harness.main()
