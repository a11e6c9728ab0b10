"""The main window of the real program, under Xvfb: caption, place and size with and without a
window manager, drawing, movement, resize, activation, closing, and the runs without a display.

Run: python3 tests/e2e/test_window.py --program build/app/zarvel   (or: ctest -L e2e)
"""

import os
import signal
import subprocess
import tempfile
import time
import unittest

import harness
from harness import Audio, Display, Geometry, Program, WindowManager

STORED_OUTER = Geometry(243, 153, 284, 117)  # the window's stored Left, Top, Width, Height
CAPTION_ROWS = 12                            # the caption line is written 12 rows above the bottom
WHITE = (255, 255, 255)
SECOND_WINDOW = "zarvel-e2e-other"


def caption_mask(width: int, height: int) -> set:
    """The caption line's white pixels on a surface of this size, as (x, y) from its bottom
    band's top: the pixels that are white in the bottom band of several headless frames whose
    fists lie elsewhere. The caption is written last, so nothing covers it in any frame."""
    masks = []
    for frames in (1, 45, 97):
        image = harness.headless_frame(["--size", f"{width}x{height}", "--seed", "1",
                                        "--frames", str(frames)])
        masks.append(white_pixels(image, height - CAPTION_ROWS))
    return set.intersection(*masks)


def white_pixels(image: harness.Image, top: int) -> set:
    return {(x, y - top) for y in range(top, image.height) for x in range(image.width)
            if image.pixel(x, y) == WHITE}


def wait_for_records(program: Program, count: int, timeout: float = 5.0) -> list:
    """The trace's records once there are at least count of them."""
    def enough():
        records = harness.read_trace(program.file("trace.jsonl"))
        return records if len(records) >= count else None
    return harness.poll(enough, timeout, f"the trace did not reach {count} steps")


def wait_until_steps_stop(program: Program, quiet: float = 0.3, timeout: float = 5.0) -> int:
    """The number of traced steps once no step has come for `quiet` seconds."""
    last = {"count": -1, "since": time.monotonic()}

    def quiet_now():
        count = len(harness.read_trace(program.file("trace.jsonl")))
        now = time.monotonic()
        if count != last["count"]:
            last.update(count=count, since=now)
            return None
        return count if now - last["since"] >= quiet else None
    return harness.poll(quiet_now, timeout, "the frame steps do not stop")


class CaptionCheck:
    """Checks that an image's bottom band shows the caption line of a surface of its size."""

    _masks: dict = {}

    def assert_caption_line(self, image: harness.Image) -> None:
        key = (image.width, image.height)
        if key not in self._masks:
            self._masks[key] = caption_mask(*key)
        mask = self._masks[key]
        # The text runs along the band from its left edge: a real line, not a stray fist.
        self.assertGreater(len(mask), 150, "the headless frames show no caption line")
        self.assertLess(min(x for x, _ in mask), 5)
        self.assertGreater(max(x for x, _ in mask), 150)
        top = image.height - CAPTION_ROWS
        missing = sorted((x, y) for x, y in mask if image.pixel(x, top + y) != WHITE)
        self.assertEqual(missing, [], "caption pixels that are not white in the window")


class WithWindowManager(CaptionCheck, unittest.TestCase):
    """Under openbox, as a user's desktop would run it."""

    @classmethod
    def setUpClass(cls):
        cls.display = Display(WindowManager.OPENBOX).__enter__()
        cls.addClassCleanup(cls.display.close)

    def start(self, *arguments) -> Program:
        program = Program(["--trace", "trace.jsonl", *arguments], display=self.display,
                          audio=Audio.DUMMY)
        self.addCleanup(program.close)
        self.window = program.wait_for_window()
        return program

    def wait_for_stored_place(self, program: Program) -> harness.Geometry:
        # The program places its window once openbox has framed it: wait for that to settle.
        harness.poll(lambda: program.outer_geometry() == STORED_OUTER, 3.0,
                     "the outer frame never reached the stored place and size")
        return program.client_geometry()

    def test_caption_outer_frame_and_drawing(self):
        program = self.start()
        name = self.display.command(["xdotool", "getwindowname", self.window]).stdout
        self.assertEqual(name.rstrip("\n"), "ZARVEL!")
        client = self.wait_for_stored_place(program)
        self.assertEqual(program.outer_geometry(), STORED_OUTER)
        frame = program.frame_extents()
        self.assertIsNotNone(frame, "openbox put no frame around the window")
        self.assertEqual((client.x, client.y), (STORED_OUTER.x + frame.left,
                                                STORED_OUTER.y + frame.top))
        # Wait until steps have been drawn at the client's size, then look at the picture.
        size = [client.width, client.height]
        records = harness.poll(
            lambda: [r for r in harness.read_trace(program.file("trace.jsonl"))
                     if r["size"] == size and r["drawn"]][2:],
            5.0, f"no frames drawn at the client size {size}")
        self.assertTrue(records)
        image = program.screenshot()
        self.assertEqual((image.width, image.height), (client.width, client.height))
        self.assertGreater(len(image.colours()), 4, "the client area is nearly one colour")
        self.assert_caption_line(image)

    def test_icon_is_the_white_fist(self):
        self.start()
        # _NET_WM_ICON: width, height, then one 0xAARRGGBB word a pixel, top row first.
        words = self.display.command(["xprop", "-id", self.window, "-notype", "32c",
                                      "_NET_WM_ICON"]).stdout.split("=", 1)[1]
        values = [int(word) for word in words.replace(",", " ").split()]
        self.assertEqual(values[:2], [32, 32])
        pixels = values[2:2 + 32 * 32]
        self.assertEqual(pixels.count(0xFFFFFFFF), 318, "the fist's pixels, opaque white")
        self.assertEqual(sum(1 for pixel in pixels if pixel >> 24 == 0), 1024 - 318,
                         "everything else transparent")

    def test_fists_move(self):
        program = self.start()
        wait_for_records(program, 5)
        first = program.screenshot(name="first.png")
        time.sleep(0.2)
        second = program.screenshot(name="second.png")
        self.assertGreater(first.count_differences(second), 50,
                           "two screenshots 200 ms apart are nearly the same")
        records = wait_for_records(program, 20)
        drawn = [r for r in records if r["drawn"]]
        self.assertGreaterEqual(len(drawn), 15)
        self.assertEqual([r["step"] for r in records], list(range(1, len(records) + 1)))
        for before, after in zip(drawn, drawn[1:]):
            self.assertEqual(len(after["fists"]), 8)
            for slot, (old, new) in enumerate(zip(before["fists"], after["fists"]), start=1):
                # Every drawn step moves every fist by the speed that the step before left.
                self.assertEqual((new[0], new[1]), (old[0] + old[2], old[1] + old[3]),
                                 f"slot {slot} from step {before['step']} to {after['step']}")
                self.assertIn(new[2], (-3, -2, -1, 1, 2, 3))
                self.assertIn(new[3], (-3, -2, -1, 1, 2, 3))
            self.assertEqual(after["phase"], (before["phase"] - 1) % 256)

    def test_close_ends_the_program_with_exit_code_0(self):
        program = self.start()
        wait_for_records(program, 3)
        closed = time.monotonic()
        program.close_window()
        result = program.wait(timeout=5.0)
        took = time.monotonic() - closed
        self.assertEqual(result.exit_code, 0, result.stderr)
        self.assertLess(took, 2.0, "the program took long to end after its window was closed")
        self.assertNotIn("Error", result.stderr)

    def test_ctrl_q_ends_the_program_as_the_close_button_does(self):
        program = Program(["--trace", "trace.jsonl", "--screenshot", "shot.png"],
                          display=self.display, audio=Audio.DUMMY)
        self.addCleanup(program.close)
        self.window = program.wait_for_window()
        wait_for_records(program, 3)
        self.display.command(["xdotool", "key", "--window", self.window, "ctrl+q"])
        result = program.wait(timeout=5.0)
        self.assertEqual((result.exit_code, result.stderr), (0, ""))
        records = harness.read_trace(program.file("trace.jsonl"))
        self.assertTrue(all(r["sound"] is None for r in records), "Ctrl+Q reached the toy")
        shot = harness.read_png(program.file("shot.png"))
        self.assertEqual([shot.width, shot.height], [r for r in records if r["drawn"]][-1]["size"])

    def test_resize_gives_steps_of_the_new_size(self):
        program = self.start()
        self.wait_for_stored_place(program)
        before = len(wait_for_records(program, 3))
        self.display.command(["xdotool", "windowsize", "--sync", self.window, "400", "200"])
        self.assertEqual(program.client_geometry()[2:], (400, 200))

        def resized():
            records = harness.read_trace(program.file("trace.jsonl"))
            later = [r for r in records[before:] if r["size"] == [400, 200]]
            return records if len(later) >= 5 else None
        records = harness.poll(resized, 5.0, "no steps of the size 400 x 200")
        first_new = next(i for i, r in enumerate(records) if r["size"] == [400, 200])
        self.assertGreaterEqual(first_new, before, "the size changed before the resize")
        self.assertTrue(all(r["size"] == [400, 200] for r in records[first_new:]),
                        "a step after the resize had another size")
        self.assertTrue(all(r["drawn"] for r in records[first_new:]))
        self.assert_caption_line(program.screenshot())

    def assert_steps_stop_and_restart(self, program: Program, deactivate) -> None:
        wait_for_records(program, 5)
        deactivate()
        stopped = wait_until_steps_stop(program)
        time.sleep(0.5)
        self.assertEqual(len(harness.read_trace(program.file("trace.jsonl"))), stopped,
                         "frame steps ran while the application was not active")
        self.display.command(["xdotool", "windowactivate", "--sync", self.window])
        wait_for_records(program, stopped + 10, timeout=3.0)
        self.assertTrue(program.running())

    def test_minimising_stops_the_steps_and_activating_restarts_them(self):
        program = self.start()
        self.assert_steps_stop_and_restart(program, lambda: self.display.command(
            ["xdotool", "windowminimize", "--sync", self.window]))

    def test_another_window_in_front_stops_the_steps(self):
        program = self.start()

        def other_window_in_front():
            client = self.display.start_client(["xmessage", "-name", SECOND_WINDOW, "-title",
                                                SECOND_WINDOW, "-geometry", "+20+20", "in front"])
            self.addCleanup(harness.stop, client)
            other = harness.poll(lambda: self.display.command(
                ["xdotool", "search", "--name", f"^{SECOND_WINDOW}$"], check=False)
                .stdout.split(), 5.0, "the second window did not appear")[0]
            self.display.command(["xdotool", "windowactivate", "--sync", other])
        self.assert_steps_stop_and_restart(program, other_window_in_front)


class WithoutWindowManager(CaptionCheck, unittest.TestCase):
    """A bare X server: no frame, the client area takes the stored outer place and size."""

    @classmethod
    def setUpClass(cls):
        cls.display = Display(WindowManager.NONE).__enter__()
        cls.addClassCleanup(cls.display.close)

    def test_no_frame_and_the_client_area_at_the_stored_place(self):
        with Program(["--trace", "trace.jsonl"], display=self.display,
                     audio=Audio.DUMMY) as program:
            program.wait_for_window()
            self.assertIsNone(program.frame_extents(), "a frame without a window manager")
            self.assertEqual(program.client_geometry(), STORED_OUTER)
            records = wait_for_records(program, 5)
            self.assertEqual(records[-1]["size"], [STORED_OUTER.width, STORED_OUTER.height])
            self.assertTrue(all(r["drawn"] for r in records))
            self.assert_caption_line(program.screenshot())
            # Ctrl+C in a terminal is a quit request like closing the window.
            program.process.send_signal(signal.SIGINT)
            result = program.wait(timeout=5.0)
            self.assertEqual(result.exit_code, 0, result.stderr)


class WithoutFonts(unittest.TestCase):
    """fontconfig knows no font at all: the toy says so in one line and runs on, in a window and
    headless, with its bottom band left without the caption line."""

    LINE = 'zarvel: No font was found for "MS Sans Serif": the caption line is left out.\n'

    def test_one_line_and_the_toy_runs_on(self):
        with tempfile.TemporaryDirectory(prefix="zarvel-e2e-fonts-") as folder:
            config = os.path.join(folder, "fonts.conf")
            with open(config, "w") as file:
                file.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n'
                           "<fontconfig></fontconfig>\n")
            environment = {"FONTCONFIG_FILE": config, "XDG_CACHE_HOME": folder}
            with Display(WindowManager.NONE) as display:
                for name, given in (("headless", None), ("window", display)):
                    with self.subTest(run=name):
                        arguments = ["--frames", "30", "--screenshot", "shot.png"]
                        if given is None:
                            arguments.append("--headless")
                        shots = {}

                        def keep(program):
                            shots["shot"] = harness.read_png(program.file("shot.png"))
                        result = harness.run(arguments, display=given, environment=environment,
                                             timeout=15.0, keep=keep)
                        self.assertEqual((result.exit_code, result.stderr), (0, self.LINE))
                        shot = shots["shot"]
                        # Where the caption's ink lies with a font, the band is not white now
                        # (bar a fist that may pass there).
                        top = shot.height - CAPTION_ROWS
                        mask = caption_mask(shot.width, shot.height)
                        inked = [(x, y) for x, y in mask if shot.pixel(x, top + y) == WHITE]
                        self.assertLess(len(inked), len(mask) // 4,
                                        "the caption line is there without a font")


class WithoutDisplay(CaptionCheck, unittest.TestCase):
    """No X server, no Wayland, no SDL video driver named."""

    def test_the_window_cannot_open(self):
        # With no runtime folder either, as under `env -i`, no library's complaint comes first.
        for name, environment in (("with a runtime folder", None),
                                  ("without XDG_RUNTIME_DIR", {"XDG_RUNTIME_DIR": None}),
                                  ("with an empty environment", "empty")):
            with self.subTest(name):
                if environment == "empty":
                    started = time.monotonic()
                    completed = subprocess.run([harness.program_path()], env={},
                                               capture_output=True, text=True, timeout=5.0,
                                               stdin=subprocess.DEVNULL, cwd=tempfile.gettempdir())
                    result = harness.Result(completed.returncode, completed.stdout,
                                            completed.stderr, time.monotonic() - started)
                else:
                    result = harness.run(environment=environment, timeout=5.0)
                self.assertEqual(result.exit_code, 1, result.stderr)
                # In plain words: the box's caption and the exception's class are not for a
                # terminal.
                self.assertEqual(result.stderr,
                                 "zarvel: Cannot open the display: no display was found.\n")
                self.assertLess(result.seconds, 3.0)

    def test_help_version_and_bad_options(self):
        result = harness.run(["--help"], timeout=5.0)
        self.assertEqual(result.exit_code, 0, result.stderr)
        for option in ("--seed", "--bpp", "--headless", "--size", "--frames", "--press",
                       "--screenshot", "--trace", "--record"):
            self.assertIn(option, result.stdout)
        result = harness.run(["--version"], timeout=5.0)
        self.assertEqual(result.exit_code, 0, result.stderr)
        self.assertTrue(result.stdout.startswith("zarvel 1.04\nCopyright (C) "), result.stdout)
        for bad in (["--bpp", "12"], ["--colour"], ["--size", "10x10"], ["--frames"]):
            with self.subTest(arguments=bad):
                result = harness.run(bad, timeout=5.0)
                self.assertEqual(result.exit_code, 2, result.stderr)
                self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
                self.assertTrue(result.stderr.startswith(f"zarvel: {bad[0]}:"), result.stderr)

    def test_headless_runs_write_the_trace_and_the_screenshot(self):
        # Without --size the off-screen surface has the drawing control's stored size.
        cases = [((), 276, 90), (("--size", "300x100"), 300, 100)]
        for extra, width, height in cases:
            with self.subTest(size=f"{width}x{height}"):
                files = {}

                def keep(program):
                    files["records"] = harness.read_trace(program.file("trace.jsonl"))
                    files["image"] = harness.read_png(program.file("shot.png"))
                result = harness.run(["--headless", *extra, "--frames", "7", "--screenshot",
                                      "shot.png", "--trace", "trace.jsonl"], keep=keep)
                self.assertEqual(result.exit_code, 0, result.stderr)
                records, image = files["records"], files["image"]
                self.assertEqual([r["step"] for r in records], list(range(1, 8)))
                self.assertTrue(all(r["drawn"] and r["size"] == [width, height] for r in records))
                self.assertEqual((image.width, image.height), (width, height))
                self.assertGreater(len(image.colours()), 4)
                self.assert_caption_line(image)


if __name__ == "__main__":
    harness.main()
