"""The real program as a native Wayland client: weston, nested in a private Xvfb, is the
compositor. The program must draw paced frames of its stored client size, move its fists, turn a
held Space into one press, and end with exit code 0 when told to quit, when its close button is
clicked and when the compositor goes away. On an output of scale 2 it shows each surface pixel as
a 2 x 2 block.

Run: python3 tests/e2e/test_wayland.py --program build/app/zarvel   (or: ctest -R e2e_wayland)
"""

import collections
import glob
import os
import shutil
import signal
import tempfile
import time
import unittest
from typing import NamedTuple, Optional

import harness
from harness import Audio, Display, Program, WindowManager

CLIENT_SIZE = [284, 117]   # the stored outer size: Wayland puts no frame of its own around it
CAPTION_ROWS = 12          # the caption line is written in the bottom 12 rows
WHITE = (255, 255, 255)
OUTPUT_WIDTH, OUTPUT_HEIGHT = 640, 400
WESTON_WINDOW_CLASS = "^Weston Compositor$"
WESTON_WINDOW_NAME = "Weston Compositor - screen0"
# libdecor's plugins: with one, the window gets a title bar with a close button; without, none.
DECORATION_PLUGINS = sorted(glob.glob("/usr/lib/*/libdecor/plugins-1/*.so"))
# The cairo plugin's title bar is 24 rows above the client area; its close button is the
# rightmost of its 32-pixel buttons.
TITLE_BAR_HEIGHT = 24
BUTTON_WIDTH = 32
NO_WESTON = "weston is not installed: run scripts/install-deps --tests"


class Rectangle(NamedTuple):
    x: int
    y: int
    width: int
    height: int


class Weston:
    """A weston compositor whose output is a window on the given X display; a context manager.
    Its socket lies in the display's private runtime directory, which the program shares."""

    def __init__(self, display: Display, socket: str = "wayland-zarvel", scale: int = 1):
        self.display = display
        self.socket = socket
        self.scale = scale
        self._log_directory = tempfile.TemporaryDirectory(prefix="zarvel-e2e-weston-")
        self.log_file = os.path.join(self._log_directory.name, "weston.log")
        self.process = None
        self.window = None

    def __enter__(self) -> "Weston":
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exception) -> None:
        self.close()

    def _start(self) -> None:
        runtime = self.display.environment()["XDG_RUNTIME_DIR"]
        socket_path = os.path.join(runtime, self.socket)
        # The pixman renderer needs no OpenGL; idle-time 0 keeps the screen from blanking.
        self.process = self.display.start_client(
            ["weston", "--backend=x11-backend.so", "--use-pixman", f"--socket={self.socket}",
             "--idle-time=0", f"--width={OUTPUT_WIDTH}", f"--height={OUTPUT_HEIGHT}",
             f"--scale={self.scale}", f"--log={self.log_file}"])

        def ready():
            if self.process.poll() is not None:
                raise harness.HarnessError(f"weston ended at its start: {self.log()}")
            return os.path.exists(socket_path)
        harness.poll(ready, harness.START_TIMEOUT, f"weston made no socket: {self.log()}")
        self.window = harness.poll(self._find_window, harness.START_TIMEOUT,
                                   f"weston's output window did not appear: {self.log()}")

    def _find_window(self) -> Optional[str]:
        found = self.display.command(["xdotool", "search", "--class", WESTON_WINDOW_CLASS],
                                     check=False).stdout.split()
        named = [window for window in found
                 if self.display.command(["xdotool", "getwindowname", window],
                                         check=False).stdout.rstrip("\n") == WESTON_WINDOW_NAME]
        return named[0] if len(named) == 1 else None

    def log(self) -> str:
        try:
            with open(self.log_file, "rb") as file:
                return file.read().decode(errors="replace")[-2000:]
        except OSError:
            return "(no log)"

    def environment(self) -> dict:
        """Variables that make SDL a client of this compositor and of nothing else."""
        return {"SDL_VIDEODRIVER": "wayland", "WAYLAND_DISPLAY": self.socket, "DISPLAY": None}

    def running(self) -> bool:
        return self.process is not None and self.process.poll() is None

    def screenshot(self, path: str) -> harness.Image:
        """The compositor's whole output as it is on the X screen now."""
        # Unfiltered rows are read quickly by the harness's PNG reader.
        self.display.command([harness.IMAGEMAGICK_IMPORT, "-window", self.window, "-define",
                              "png:compression-filter=0", "-define", "png:compression-level=1",
                              f"PNG24:{path}"])
        return harness.read_png(path)

    def focus(self) -> None:
        """Gives weston's window the X keyboard focus, so that keys sent by xdotool reach it."""
        self.display.command(["xdotool", "windowfocus", "--sync", self.window])

    def close(self) -> None:
        if self.process is not None:
            harness.stop(self.process)
        self._log_directory.cleanup()


def trace(program: Program) -> list:
    """The records written so far; none before the program has made its trace file."""
    path = program.file("trace.jsonl")
    return harness.read_trace(path) if os.path.exists(path) else []


def wait_for_records(program: Program, count: int, timeout: float = 5.0) -> list:
    def enough():
        if not program.running():
            raise AssertionError(f"the program ended: {program.wait(0)}")
        records = trace(program)
        return records if len(records) >= count else None
    return harness.poll(enough, timeout, f"the trace did not reach {count} steps")


def pressed(records: list) -> list:
    """The steps that started a sound."""
    return [record for record in records if record["sound"] is not None]


def wait_for_sounds(program: Program, count: int, timeout: float = harness.START_TIMEOUT) -> list:
    """The trace's records once count steps have started a sound; as long as a start may take
    on a loaded machine, since the poll ends as soon as the sound starts."""
    def enough():
        records = trace(program)
        return records if len(pressed(records)) >= count else None
    return harness.poll(enough, timeout, f"press {count} of Space started no sound")


# F9: a key that is neither in the toy's key table nor one of the window's own keys.
PROBE_KEY, PROBE_KEYCODE = "F9", "keycode=1073741890"


def wait_for_keys_to_arrive(display: Display, program: Program, timeout: float = 5.0) -> None:
    """Taps a key of no meaning until SDL's event log (SDL_EVENT_LOGGING, on standard error)
    shows that it reached the program: then the compositor has given the program its keyboard.
    The window's focus alone does not tell (SDL takes it from the window's activation, which may
    come first), and a key already held when the keyboard enters is not seen: SDL takes up only
    the modifiers among them."""
    def arrived():
        display.command(["xdotool", "key", PROBE_KEY])
        with open(program.file("stderr.txt"), errors="replace") as file:
            return PROBE_KEYCODE in file.read()
    harness.poll(arrived, timeout, "no key reached the program", interval=0.05)


def colour_counts(image: harness.Image) -> collections.Counter:
    data = image.rgb
    return collections.Counter(data[i:i + 3] for i in range(0, len(data), 3))


def bounding_box(image: harness.Image, colour: bytes) -> Optional[Rectangle]:
    """The smallest rectangle holding every pixel of this colour."""
    row_bytes = image.width * 3
    rows = [y for y in range(image.height)
            if _find_pixel(image.rgb, colour, y * row_bytes, (y + 1) * row_bytes) >= 0]
    if not rows:
        return None
    left, right = image.width, -1
    for y in rows:
        start = y * row_bytes
        first = _find_pixel(image.rgb, colour, start, start + row_bytes)
        last = _rfind_pixel(image.rgb, colour, start, start + row_bytes)
        left = min(left, (first - start) // 3)
        right = max(right, (last - start) // 3)
    return Rectangle(left, rows[0], right - left + 1, rows[-1] - rows[0] + 1)


def _find_pixel(data: bytes, colour: bytes, start: int, end: int) -> int:
    at = data.find(colour, start, end)
    while at >= 0 and (at - start) % 3:  # a match across two pixels is none
        at = data.find(colour, at + 1, end)
    return at


def _rfind_pixel(data: bytes, colour: bytes, start: int, end: int) -> int:
    at = data.rfind(colour, start, end)
    while at >= 0 and (at - start) % 3:
        at = data.rfind(colour, start, at + 2)
    return at


class OnWeston(unittest.TestCase):
    """One compositor for the class; every test starts a program of its own, whose new window
    takes the compositor's keyboard focus."""

    @classmethod
    def setUpClass(cls):
        if not shutil.which("weston"):
            raise unittest.SkipTest(NO_WESTON)
        cls.display = Display(WindowManager.NONE).__enter__()
        cls.addClassCleanup(cls.display.close)
        cls.weston = Weston(cls.display).__enter__()
        cls.addClassCleanup(cls.weston.close)
        # An empty plugin directory gives the undecorated window of a machine without plugins.
        no_plugins = tempfile.TemporaryDirectory(prefix="zarvel-e2e-no-plugins-")
        cls.addClassCleanup(no_plugins.cleanup)
        cls.no_plugins = no_plugins.name

    def setUp(self):
        self.assertTrue(self.weston.running(), f"weston has ended: {self.weston.log()}")

    def start(self, decorations: bool = False, event_log: bool = False) -> Program:
        environment = self.weston.environment()
        if event_log:
            environment["SDL_EVENT_LOGGING"] = "1"
        environment["LIBDECOR_PLUGIN_DIR"] = (os.path.dirname(DECORATION_PLUGINS[0])
                                              if decorations else self.no_plugins)
        program = Program(["--trace", "trace.jsonl"], display=self.display, audio=Audio.DUMMY,
                          environment=environment)
        self.addCleanup(program.close)
        return program

    def require_decorations(self) -> None:
        if not DECORATION_PLUGINS:
            self.skipTest("no libdecor plugin (libdecor-0-plugin-1-cairo): no title bar to test")

    def screenshot(self, program: Program, name: str) -> harness.Image:
        return self.weston.screenshot(program.file(name))

    def locate_client_area(self, program: Program) -> Rectangle:
        """Where the program's surface lies on the output: the extent of its background, which
        is the large area of one colour that fills the smallest rectangle (the desktop's own
        colours spread over the whole output)."""
        image = self.screenshot(program, "locate.png")
        threshold = CLIENT_SIZE[0] * CLIENT_SIZE[1] // 3
        boxes = [bounding_box(image, colour) for colour, count in colour_counts(image).items()
                 if count > threshold]
        self.assertTrue(boxes, "the output shows no large area of one colour")
        return min(boxes, key=lambda box: box.width * box.height)

    # -----------------------------------------------------------------------------------------

    def check_frames(self, program: Program) -> None:
        first = wait_for_records(program, 1, timeout=harness.START_TIMEOUT)
        started = time.monotonic()
        records = wait_for_records(program, len(first) + 30)
        rate = (len(records) - len(first)) / (time.monotonic() - started)
        self.assertEqual([r["step"] for r in records], list(range(1, len(records) + 1)))
        self.assertTrue(all(r["drawn"] for r in records), "a step was not drawn")
        self.assertTrue(all(r["size"] == CLIENT_SIZE for r in records),
                        f"sizes {sorted({tuple(r['size']) for r in records})}")
        # The compositor's frame callbacks pace the frames: tens a second, not hundreds.
        self.assertLess(rate, 100, "the frames are not paced by the display")
        for before, after in zip(records, records[1:]):
            for slot, (old, new) in enumerate(zip(before["fists"], after["fists"]), start=1):
                self.assertEqual((new[0], new[1]), (old[0] + old[2], old[1] + old[3]),
                                 f"slot {slot} from step {before['step']} to {after['step']}")
        self.assertEqual(len(records[-1]["fists"]), 8)
        self.assertNotEqual(records[0]["fists"], records[-1]["fists"])

        # What the compositor shows: a surface of that size, the caption line at its bottom,
        # and fists that move between two looks at it.
        area = self.locate_client_area(program)
        self.assertEqual([area.width, area.height], CLIENT_SIZE, f"the surface lies at {area}")
        crop = (area.x, area.y, area.width, area.height)
        earlier = self.screenshot(program, "earlier.png").crop(*crop)
        time.sleep(0.2)
        later = self.screenshot(program, "later.png").crop(*crop)
        self.assertGreater(earlier.count_differences(later), 50,
                           "two looks 200 ms apart show nearly the same picture")
        band = later.crop(0, area.height - CAPTION_ROWS, area.width, CAPTION_ROWS)
        caption = [x for y in range(band.height) for x in range(band.width)
                   if band.pixel(x, y) == WHITE]
        self.assertGreater(len(caption), 150, "no caption line at the bottom of the surface")
        self.assertLess(min(caption), 5)
        self.assertGreater(max(caption), 150)
        self.assertTrue(program.running())

    def test_frames_without_decorations(self):
        self.check_frames(self.start())

    def test_frames_with_decorations(self):
        self.require_decorations()
        self.check_frames(self.start(decorations=True))

    def test_held_space_is_one_press_and_a_new_press_another(self):
        program = self.start(event_log=True)
        before = len(wait_for_records(program, 5, timeout=harness.START_TIMEOUT))
        self.weston.focus()
        # A Space sent before the compositor has given the program the keyboard would be held
        # at the keyboard's entry, and not seen.
        wait_for_keys_to_arrive(self.display, program)
        # A key left down would reach every later test: it goes up again whatever happens.
        self.addCleanup(self.display.command, ["xdotool", "keyup", "space"], check=False)
        for press in (1, 2):
            self.display.command(["xdotool", "keydown", "space"])
            records = wait_for_sounds(program, press)
            first_sound = pressed(records)[-1]["step"]
            # Held for twenty more steps, it stays one press.
            records = wait_for_records(program, first_sound + 20)
            self.display.command(["xdotool", "keyup", "space"])
            sounds = pressed(records)
            self.assertEqual(len(sounds), press, [r["step"] for r in sounds])
            self.assertIn(sounds[-1]["sound"], (0, 1, 2))
            if press == 1:
                self.assertGreater(first_sound, before, "a sound before Space was pressed")
            # Released for a few steps, so that the next keydown is a new press.
            released = len(wait_for_records(program, len(records) + 10))
        records = wait_for_records(program, released + 5)
        self.assertEqual(len(pressed(records)), 2)

    def test_quit_signals_end_the_program_with_exit_code_0(self):
        # SDL turns SIGINT (Ctrl+C in a terminal) and SIGTERM into a quit request.
        for number in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=number.name):
                program = self.start()
                wait_for_records(program, 5, timeout=harness.START_TIMEOUT)
                sent = time.monotonic()
                program.process.send_signal(number)
                result = program.wait(timeout=5.0)
                self.assertEqual(result.exit_code, 0, result.stderr)
                self.assertLess(time.monotonic() - sent, 2.0)

    def test_close_button_ends_the_program_with_exit_code_0(self):
        self.require_decorations()
        program = self.start(decorations=True)
        wait_for_records(program, 5, timeout=harness.START_TIMEOUT)
        area = self.locate_client_area(program)
        self.assertEqual([area.width, area.height], CLIENT_SIZE)
        self.assertGreaterEqual(area.y, TITLE_BAR_HEIGHT, "the title bar is off the output")
        button = (area.x + area.width - BUTTON_WIDTH // 2, area.y - TITLE_BAR_HEIGHT // 2)
        # weston follows the X pointer only from the moment it enters the output window.
        self.display.command(["xdotool", "mousemove", str(OUTPUT_WIDTH + 50),
                              str(OUTPUT_HEIGHT + 50)])
        self.display.command(["xdotool", "mousemove", "--window", self.weston.window,
                              str(button[0]), str(button[1])])
        self.display.command(["xdotool", "click", "1"])
        result = program.wait(timeout=5.0)
        self.assertEqual(result.exit_code, 0, result.stderr)


class ScaledOutput(unittest.TestCase):
    """An output of scale 2, as on a HiDPI screen: the window has its stored size in the
    compositor's logical pixels and fills all of its pixels, each surface pixel a 2 x 2 block,
    which the screenshot saves as shown."""

    def test_auto_scale_follows_the_output(self):
        if not shutil.which("weston"):
            self.skipTest(NO_WESTON)
        with Display(WindowManager.NONE) as display, Weston(display, scale=2) as weston:
            with Program(["--scale", "auto", "--seed", "2", "--frames", "120", "--trace",
                          "trace.jsonl", "--screenshot", "shot.png"], display=display,
                         audio=Audio.DUMMY, environment=weston.environment()) as program:
                result = program.wait(timeout=15.0)
                self.assertEqual((result.exit_code, result.stderr), (0, ""))
                records = trace(program)
                self.assertTrue(all(r["size"] == CLIENT_SIZE and r["drawn"] for r in records))
                shot = harness.read_png(program.file("shot.png"))
        unscaled = harness.headless_frame(["--seed", "2", "--size",
                                           "x".join(map(str, CLIENT_SIZE)), "--frames",
                                           str(len(records))])
        self.assertEqual(shot.count_differences(unscaled.blown_up(2)), 0,
                         "the frame is not the unscaled one in 2 x 2 blocks")


class CompositorEnding(unittest.TestCase):
    """The compositor goes away under the running program: like a quit, not a crash or a hang."""

    def test_the_program_ends_with_exit_code_0(self):
        if not shutil.which("weston"):
            self.skipTest(NO_WESTON)
        with Display(WindowManager.NONE) as display, Weston(display) as weston:
            with Program(["--trace", "trace.jsonl"], display=display, audio=Audio.DUMMY,
                         environment=weston.environment()) as program:
                wait_for_records(program, 5, timeout=harness.START_TIMEOUT)
                ended = time.monotonic()
                harness.stop(weston.process)
                result = program.wait(timeout=5.0)
                self.assertEqual(result.exit_code, 0, result.stderr)
                self.assertLess(time.monotonic() - ended, 3.0)


if __name__ == "__main__":
    harness.main()
