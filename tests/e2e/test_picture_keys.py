"""PrintScreen and F12 in the window: each press saves the frame as shown as a new PNG in the
user's pictures folder (XDG's user-dirs.dirs, else ~/Pictures, made when missing) and writes
its path to standard output. They are not the toy's keys: no sound, and the run goes on.
Window managers often take PrintScreen for their own screenshots (openbox's default set-up runs
scrot with it), so it is pressed on a bare X server, and F12 under openbox.

Run: python3 tests/e2e/test_picture_keys.py --program build/app/zarvel   (or: ctest -L e2e)
"""

import os
import re
import tempfile
import unittest

import harness
from harness import Audio, Display, Program, WindowManager

TRACE = "trace.jsonl"
NAME = re.compile(r"^zarvel-\d{8}-\d{6}(-\d+)?\.png$")


def printed_paths(program: Program) -> list:
    with open(program.file("stdout.txt")) as file:
        return [line for line in file.read().split("\n")[:-1]]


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


if __name__ == "__main__":
    harness.main()
