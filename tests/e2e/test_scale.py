"""Scaling and fullscreen in the real window, under Xvfb and openbox, driven by keys as a user
presses them: Ctrl+= and Ctrl+- change the scale by one step, Ctrl+0 goes back to 1, F11 and
Alt+Enter toggle fullscreen (the surface at the largest factor that fits, centred, the rest
black) and leave it for the window's old place and size, as Esc does; --fullscreen starts in
it; --scale auto follows the screen; pictures and screenshots are saved as shown. The drawing
surface keeps its size in surface pixels throughout. The scale and fullscreen chosen with the
keys are kept in the user's settings folder for the next start, where --scale and
--fullscreen win over them.

Run: python3 tests/e2e/test_scale.py --program build/app/zarvel   (or: ctest -R e2e_scale)
"""

import ctypes
import os
import signal
import tempfile
import time
import unittest

import harness
from harness import Audio, Display, Geometry, Program, WindowManager

TRACE = "trace.jsonl"
STORED_OUTER = Geometry(243, 153, 284, 117)
SURFACE = [282, 92]  # the stored outer size less openbox's frame
SCREEN = (harness.SCREEN_WIDTH, harness.SCREEN_HEIGHT)


def records_of(program: Program) -> list:
    return harness.read_trace(program.file(TRACE))


def wait_for_drawn_steps(program: Program, count: int, after: int = 0) -> list:
    """The trace once `count` steps after the first `after` ones have been drawn."""
    def enough():
        records = records_of(program)
        return records if sum(1 for r in records[after:] if r["drawn"]) >= count else None
    return harness.poll(enough, 5.0, f"{count} more steps were not drawn")


def unscaled_frame(seed: int, steps: int) -> harness.Image:
    """The frame a run without a window draws at `steps` with this seed, at the window's
    surface size."""
    return harness.headless_frame(["--seed", str(seed), "--size", "x".join(map(str, SURFACE)),
                                   "--frames", str(steps)])


def in_blocks(image: harness.Image, factor: int) -> bool:
    """Whether the image is made of factor x factor blocks of one colour each."""
    width, height = image.width // factor, image.height // factor
    if (width * factor, height * factor) != (image.width, image.height):
        return False
    corners = bytearray()
    for y in range(height):
        for x in range(width):
            corners += image.rgb[(y * factor * image.width + x * factor) * 3:][:3]
    return harness.Image(width, height, bytes(corners)).blown_up(factor).rgb == image.rgb


def pixels_outside(image: harness.Image, x: int, y: int, width: int, height: int) -> int:
    """How many pixels outside the rectangle are not black."""
    row_bytes = image.width * 3
    count = 0
    for row in range(image.height):
        data = image.rgb[row * row_bytes:(row + 1) * row_bytes]
        if y <= row < y + height:
            data = data[:x * 3] + data[(x + width) * 3:]
        count += sum(1 for i in range(0, len(data), 3) if data[i:i + 3] != b"\0\0\0")
    return count


class Scaling(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.display = Display(WindowManager.OPENBOX).__enter__()
        cls.addClassCleanup(cls.display.close)

    def start(self, *arguments, environment=None) -> Program:
        program = Program(["--trace", TRACE, *arguments], display=self.display,
                          audio=Audio.DUMMY, environment=environment)
        self.addCleanup(program.close)
        self.window = program.wait_for_window()
        return program

    def wait_for_stored_place(self, program: Program, what: str) -> None:
        harness.poll(lambda: program.outer_geometry() == STORED_OUTER, 3.0,
                     f"{what}: the outer frame is at {program.outer_geometry()}, not "
                     f"{STORED_OUTER}")

    def key(self, keys: str) -> None:
        self.display.command(["xdotool", "key", "--window", self.window, keys])

    def wait_for_client(self, program: Program, want: Geometry, what: str) -> None:
        harness.poll(lambda: program.client_geometry() == want, 3.0,
                     f"{what}: the client area is {program.client_geometry()}, not {want}")

    def assert_surface_kept(self, program: Program) -> None:
        sizes = {tuple(r["size"]) for r in records_of(program)}
        self.assertEqual(sizes, {tuple(SURFACE)}, "the surface changed its size")

    def test_ctrl_equals_grows_the_window_by_a_step_and_ctrl_minus_shrinks_it(self):
        program = self.start("--scale", "2")
        harness.poll(lambda: program.outer_geometry().x == STORED_OUTER.x and
                     program.client_geometry().width == 2 * SURFACE[0], 3.0,
                     "the window was not placed at scale 2")
        place = program.client_geometry()
        self.assertEqual([place.width, place.height], [2 * side for side in SURFACE])
        self.key("ctrl+equal")
        grown = Geometry(place.x, place.y, 3 * SURFACE[0], 3 * SURFACE[1])
        self.wait_for_client(program, grown, "Ctrl+=")
        # Fullscreen and back keeps the new scale.
        self.key("F11")
        self.wait_for_client(program, Geometry(0, 0, *SCREEN), "F11")
        self.key("F11")
        self.wait_for_client(program, grown, "the second F11")
        count = len(wait_for_drawn_steps(program, 5))
        self.key("ctrl+minus")
        self.key("ctrl+minus")
        self.wait_for_client(program, Geometry(place.x, place.y, *SURFACE), "Ctrl+- twice")
        # At scale 1 there is no smaller step.
        self.key("ctrl+minus")
        wait_for_drawn_steps(program, 5, after=count)
        self.assertEqual(program.client_geometry(), Geometry(place.x, place.y, *SURFACE))
        self.assert_surface_kept(program)
        self.assertTrue(all(r["sound"] is None for r in records_of(program)))

    def test_a_maximised_window_keeps_its_size_and_the_surface_takes_the_new_scale(self):
        program = self.start()
        self.wait_for_stored_place(program, "the start")
        self.display.command(["wmctrl", "-i", "-r", self.window, "-b",
                              "add,maximized_vert,maximized_horz"])
        maximised = harness.poll(
            lambda: (lambda client: client if client.width > 2 * SURFACE[0] else None)(
                program.client_geometry()), 3.0, "the window was not maximised")

        def surface_of_last_step():
            records = records_of(program)
            return records[-1]["size"] if records else None
        harness.poll(lambda: surface_of_last_step() == [maximised.width, maximised.height],
                     3.0, "the surface did not take the maximised size")
        self.key("ctrl+equal")
        halved = [maximised.width // 2, maximised.height // 2]
        harness.poll(lambda: surface_of_last_step() == halved, 3.0,
                     f"Ctrl+= left the surface at {surface_of_last_step()}, not {halved}")
        self.assertEqual(program.client_geometry(), maximised)

    def test_f11_fills_the_screen_and_a_second_f11_puts_the_window_back(self):
        program = self.start()
        self.wait_for_stored_place(program, "the start")
        self.key("F11")
        self.wait_for_client(program, Geometry(0, 0, *SCREEN), "F11")
        wait_for_drawn_steps(program, 10, after=len(records_of(program)))
        # 1280 x 800 holds the surface 4 times (1128 x 368), centred; the rest is black.
        factor = min(SCREEN[0] // SURFACE[0], SCREEN[1] // SURFACE[1])
        shown_width, shown_height = SURFACE[0] * factor, SURFACE[1] * factor
        left, top = (SCREEN[0] - shown_width) // 2, (SCREEN[1] - shown_height) // 2
        screen = self.display.screenshot_root()
        self.assertEqual(pixels_outside(screen, left, top, shown_width, shown_height), 0,
                         "the screen around the surface is not black")
        inside = screen.crop(left, top, shown_width, shown_height)
        self.assertGreater(len(inside.colours()), 4, "the surface is not shown in the middle")
        self.key("F11")
        self.wait_for_stored_place(program, "the second F11")
        wait_for_drawn_steps(program, 5, after=len(records_of(program)))
        self.assert_surface_kept(program)

    def test_alt_enter_toggles_fullscreen_and_the_toy_takes_no_press(self):
        program = self.start()
        self.wait_for_stored_place(program, "the start")
        self.key("alt+Return")
        self.wait_for_client(program, Geometry(0, 0, *SCREEN), "Alt+Enter")
        self.key("alt+KP_Enter")
        self.wait_for_stored_place(program, "the second Alt+Enter")
        wait_for_drawn_steps(program, 5, after=len(records_of(program)))
        # Enter is a key of the toy's table, but nothing reads its state: no sound, no change.
        records = records_of(program)
        self.assertTrue(all(r["sound"] is None for r in records), "Alt+Enter made a sound")
        self.assert_surface_kept(program)

    def keys_while_busy(self, program: Program, keys: list, close: bool = False) -> None:
        """Sends the keys (and the close) as a busy machine delivers them: one right after the
        other (the X server stamps them within a millisecond or two), while the program is
        held back, so that it meets them all in one go."""
        os.kill(program.process.pid, signal.SIGSTOP)
        try:
            self.display.command(["xdotool", "key", "--delay", "0", "--window", self.window,
                                  *keys])
            if close:
                program.close_window()
            time.sleep(0.1)  # the window manager's part is done meanwhile
        finally:
            os.kill(program.process.pid, signal.SIGCONT)

    def test_f11_twice_and_a_close_that_come_together_are_each_carried_out(self):
        program = self.start()
        self.wait_for_stored_place(program, "the start")
        for attempt in range(3):
            self.keys_while_busy(program, ["F11", "F11"])
            wait_for_drawn_steps(program, 5, after=len(records_of(program)))
            self.assertEqual(program.outer_geometry(), STORED_OUTER,
                             f"F11 twice at once, attempt {attempt + 1}: not back in the window")
        self.keys_while_busy(program, ["F11", "F11", "F11"], close=True)
        result = program.wait(timeout=5.0)
        self.assertEqual((result.exit_code, result.stderr), (0, ""), "the close was lost")
        self.assert_surface_kept(program)

    def test_esc_leaves_fullscreen_and_is_left_to_the_toy_in_a_window(self):
        program = self.start()
        self.wait_for_stored_place(program, "the start")
        # Esc is no key of the toy's table: in a window nothing happens at all.
        self.key("Escape")
        count = len(wait_for_drawn_steps(program, 5))
        self.assertEqual(program.outer_geometry(), STORED_OUTER)
        self.key("F11")
        self.wait_for_client(program, Geometry(0, 0, *SCREEN), "F11")
        self.key("Escape")
        self.wait_for_stored_place(program, "Esc")
        wait_for_drawn_steps(program, 5, after=count)
        self.assert_surface_kept(program)
        self.assertTrue(all(r["sound"] is None for r in records_of(program)), "Esc made a sound")

    def test_ctrl_0_shows_the_surface_at_scale_1_again(self):
        program = self.start("--scale", "3")
        harness.poll(lambda: program.outer_geometry().x == STORED_OUTER.x and
                     program.client_geometry().width == 3 * SURFACE[0], 3.0,
                     "the window was not placed at scale 3")
        place = program.client_geometry()
        self.key("ctrl+0")
        self.wait_for_client(program, Geometry(place.x, place.y, *SURFACE), "Ctrl+0")
        wait_for_drawn_steps(program, 5, after=len(records_of(program)))
        self.assert_surface_kept(program)

    def test_fullscreen_starts_fullscreen_and_saves_the_frame_as_shown(self):
        program = self.start("--fullscreen", "--seed", "3", "--frames", "400", "--screenshot",
                             "shot.png")
        self.wait_for_client(program, Geometry(0, 0, *SCREEN), "--fullscreen")
        result = program.wait(timeout=15.0)
        self.assertEqual((result.exit_code, result.stderr), (0, ""))
        records = records_of(program)
        self.assert_surface_kept(program)
        steps = sum(1 for r in records if r["drawn"])
        shot = harness.read_png(program.file("shot.png"))
        self.assertEqual(shot.count_differences(unscaled_frame(3, steps).blown_up(4)), 0,
                         "the screenshot is not the unscaled frame in 4 x 4 blocks")


    def test_a_picture_key_saves_the_frame_as_shown(self):
        with tempfile.TemporaryDirectory(prefix="zarvel-e2e-home-") as home:
            environment = {"HOME": home, "XDG_CONFIG_HOME": None, "XDG_PICTURES_DIR": None}
            program = Program(["--trace", TRACE, "--scale", "2"], display=self.display,
                              audio=Audio.DUMMY, environment=environment)
            self.addCleanup(program.close)
            self.window = program.wait_for_window()
            wait_for_drawn_steps(program, 5)
            self.key("F12")
            path = harness.poll(lambda: open(program.file("stdout.txt")).read().strip(), 5.0,
                                "F12 printed no path")
            self.assertEqual(os.path.dirname(path), os.path.join(home, "Pictures"))
            picture = harness.read_png(path)
        self.assertEqual([picture.width, picture.height], [2 * side for side in SURFACE])
        self.assertTrue(in_blocks(picture, 2), "the picture is not made of 2 x 2 blocks")
        self.assertGreater(len(picture.colours()), 4)


class RememberedChoice(unittest.TestCase):
    """What the keys chose is there at the next start, in $XDG_CONFIG_HOME/zarvel."""

    @classmethod
    def setUpClass(cls):
        cls.display = Display(WindowManager.OPENBOX).__enter__()
        cls.addClassCleanup(cls.display.close)

    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="zarvel-e2e-config-")
        self.addCleanup(folder.cleanup)
        self.config = folder.name
        self.file = os.path.join(self.config, "zarvel", "window.conf")

    def start(self, *arguments) -> Program:
        program = Program(["--trace", TRACE, *arguments], display=self.display,
                          audio=Audio.DUMMY, environment={"XDG_CONFIG_HOME": self.config})
        self.addCleanup(program.close)
        self.window = program.wait_for_window()
        return program

    def key(self, keys: str) -> None:
        self.display.command(["xdotool", "key", "--window", self.window, keys])

    def client_once_placed(self, program: Program) -> Geometry:
        """The client area once the outer frame stands at the stored place (fullscreen: once
        it fills the screen)."""
        def placed():
            client, outer = program.client_geometry(), program.outer_geometry()
            return client if outer[:2] == STORED_OUTER[:2] or client[:2] == (0, 0) else None
        return harness.poll(placed, 3.0, "the window was never placed")

    def quit(self, program: Program) -> harness.Result:
        wait_for_drawn_steps(program, 3, after=len(records_of(program)))
        self.key("ctrl+q")
        result = program.wait(timeout=5.0)
        self.assertEqual(result.exit_code, 0, result.stderr)
        return result

    def test_the_scale_and_fullscreen_chosen_are_kept_and_the_options_win_for_one_run(self):
        program = self.start()
        self.assertEqual(self.client_once_placed(program)[2:], tuple(SURFACE))
        self.key("ctrl+equal")
        harness.poll(lambda: program.client_geometry().width == 2 * SURFACE[0], 3.0,
                     "Ctrl+= did not scale the window")
        self.assertEqual(self.quit(program).stderr, "")
        with open(self.file) as file:
            self.assertEqual(file.read(), "# zarvel's window, as its keys last left it.\n"
                                          "scale=2\nfullscreen=false\n")

        # The next start: scale 2 again, the outer frame at the stored place.
        program = self.start()
        client = self.client_once_placed(program)
        self.assertEqual(client[2:], (2 * SURFACE[0], 2 * SURFACE[1]))
        self.assertEqual(program.outer_geometry()[:2], STORED_OUTER[:2])
        self.assert_surface(program)
        self.quit(program)

        # --scale wins for its run, and leaves the file as it was.
        program = self.start("--scale", "1")
        self.assertEqual(self.client_once_placed(program)[2:], tuple(SURFACE))
        self.quit(program)
        with open(self.file) as file:
            self.assertIn("scale=2\n", file.read())

        # F11, then the end: the next start is fullscreen; Esc there leaves it, kept too.
        program = self.start()
        self.client_once_placed(program)
        self.key("F11")
        harness.poll(lambda: program.client_geometry() == Geometry(0, 0, *SCREEN), 3.0,
                     "F11 did not fill the screen")
        self.quit(program)
        program = self.start()
        harness.poll(lambda: program.client_geometry() == Geometry(0, 0, *SCREEN), 3.0,
                     "the next start was not fullscreen")
        self.key("Escape")
        harness.poll(lambda: program.client_geometry()[2:] == (2 * SURFACE[0], 2 * SURFACE[1]),
                     3.0, "Esc did not give the window back at scale 2")
        self.quit(program)
        with open(self.file) as file:
            self.assertIn("fullscreen=false\n", file.read())

    def assert_surface(self, program: Program) -> None:
        records = wait_for_drawn_steps(program, 3)
        self.assertEqual({tuple(r["size"]) for r in records}, {tuple(SURFACE)})

    def test_a_malformed_file_is_one_line_and_the_toy_runs(self):
        os.makedirs(os.path.dirname(self.file))
        with open(self.file, "w") as file:
            file.write("scale=huge\n")
        program = self.start()
        self.assertEqual(self.client_once_placed(program)[2:], tuple(SURFACE))
        self.assert_surface(program)
        result = self.quit(program)
        self.assertEqual(result.stderr,
                         f"zarvel: ignoring the window's saved settings in {self.file}: line 1: "
                         f"the scale must be a whole number from 1 to 16, not \"huge\"\n")


class _ScreenSaverInfo(ctypes.Structure):
    _fields_ = [("window", ctypes.c_ulong), ("state", ctypes.c_int), ("kind", ctypes.c_int),
                ("til_or_since", ctypes.c_ulong), ("idle", ctypes.c_ulong),
                ("event_mask", ctypes.c_ulong)]


class ServerScreenSaver:
    """The X server's own screensaver, through Xlib and its screensaver extension: set to come
    on after a second without input, and asked whether it is on."""
    ON = 1

    def __init__(self, display_name: str):
        self._x11 = ctypes.CDLL("libX11.so.6")
        self._xss = ctypes.CDLL("libXss.so.1")
        self._x11.XOpenDisplay.restype = ctypes.c_void_p
        self._x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self._x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self._x11.XSetScreenSaver.argtypes = [ctypes.c_void_p] + [ctypes.c_int] * 4
        self._x11.XFlush.argtypes = [ctypes.c_void_p]
        self._x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._xss.XScreenSaverQueryInfo.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                                    ctypes.POINTER(_ScreenSaverInfo)]
        self._display = self._x11.XOpenDisplay(display_name.encode())
        if not self._display:
            raise harness.HarnessError(f"cannot open {display_name}")
        # A one-second timeout, no cycling, no blanking, exposures allowed.
        self._x11.XSetScreenSaver(self._display, 1, 0, 0, 1)
        self._x11.XFlush(self._display)

    def on(self) -> bool:
        info = _ScreenSaverInfo()
        self._xss.XScreenSaverQueryInfo(self._display, self._x11.XDefaultRootWindow(self._display),
                                        ctypes.byref(info))
        return info.state == self.ON

    def close(self) -> None:
        self._x11.XCloseDisplay(self._display)


class ScreenSaver(unittest.TestCase):
    """The screen may sleep while the toy is a window; only fullscreen holds the screensaver
    off."""

    def test_the_screensaver_is_held_off_only_while_fullscreen(self):
        with Display(WindowManager.OPENBOX) as display:
            # Closed before the server goes: Xlib ends the process on a lost connection.
            saver = ServerScreenSaver(display.name)
            try:
                self.check_screen_saver(display, saver)
            finally:
                saver.close()

    def check_screen_saver(self, display: Display, saver: ServerScreenSaver) -> None:
        with Program(["--trace", TRACE], display=display, audio=Audio.DUMMY) as program:
            window = program.wait_for_window()

            def key(name):
                display.command(["xdotool", "key", "--window", window, name])

            harness.poll(saver.on, 4.0, "the screensaver never came on over the window")
            for enter, leave in (("F11", "Escape"), ("alt+Return", "F11")):
                key(enter)
                harness.poll(lambda: program.client_geometry() == Geometry(0, 0, *SCREEN),
                             3.0, f"{enter} did not fill the screen")
                time.sleep(2.0)
                self.assertFalse(saver.on(), f"the screensaver came on over {enter}'s "
                                             "fullscreen")
                key(leave)
                harness.poll(lambda: program.outer_geometry() == STORED_OUTER, 3.0,
                             f"{leave} did not give the window back")
                harness.poll(saver.on, 4.0, f"the screensaver stayed off after {leave}")


class AutomaticScale(unittest.TestCase):
    """--scale auto fits the stored outer width four times across the screen."""

    def client_size(self, screen_size: tuple) -> list:
        with Display(WindowManager.OPENBOX, screen_size=screen_size) as display:
            with Program(["--scale", "auto", "--trace", TRACE], display=display,
                         audio=Audio.DUMMY) as program:
                program.wait_for_window()
                harness.poll(lambda: program.outer_geometry()[:2] == STORED_OUTER[:2], 3.0,
                             "the window never reached its stored place")
                wait_for_drawn_steps(program, 3)
                client = program.client_geometry()
                surface = records_of(program)[-1]["size"]
                self.assertEqual(surface, SURFACE)
                return [client.width, client.height]

    def test_an_ordinary_screen_keeps_scale_1(self):
        self.assertEqual(self.client_size((1920, 1080)), SURFACE)

    def test_a_3840_pixel_screen_takes_scale_3(self):
        self.assertEqual(self.client_size((3840, 2160)), [3 * side for side in SURFACE])


if __name__ == "__main__":
    harness.main()
