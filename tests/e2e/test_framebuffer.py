"""The program's ways of presenting on X displays whose OpenGL is Mesa's software rasteriser
(Xvfb's, as in many virtual machines and remote desktops) or is missing: an X server without GLX
(as many VNC servers and remote displays are) and an 8-bit screen. On the first it presents
through the window's framebuffer unless the user names a render driver (SDL_RENDER_DRIVER),
without ever loading OpenGL (no GL library, no Mesa rasteriser is mapped into the process);
without OpenGL the window is made without it and shown through its framebuffer. In each case
the window appears, frames are drawn at the display's pace (60 a second where the display
names no rate, not hundreds: SDL's software renderer says it waits for the vertical blank and
does not), the pixels on the screen are the program's own (on the 8-bit screen through its
palette), and closing it gives exit code 0. Scaled (--scale 3), the window is three times as large
and shows the frame of an unscaled run at the same step in 3 x 3 blocks, on the screen and in
the screenshot the program saves.

Run: python3 tests/e2e/test_framebuffer.py --program build/app/zarvel   (or: ctest -L e2e)
"""

import os
import re
import time
import unittest

import harness
from harness import Audio, Display, Program, WindowManager

TRACE = "trace.jsonl"
OTHER_WINDOW = "zarvel-e2e-framebuffer-other"
CLIENT_SIZE = [282, 92]      # the stored outer size less openbox's frame
PACE_SECONDS = 3.0
# Xvfb names no refresh rate, which counts as 60 a second; a loaded machine may lose a few.
SLOWEST_PACE, FASTEST_PACE = 40.0, 75.0


def opengl_libraries(program: Program) -> set:
    """The OpenGL libraries (GLX, Mesa's drivers, the LLVM they run on) the program has mapped."""
    with open(f"/proc/{program.process.pid}/maps") as maps:
        names = {os.path.basename(line.split()[-1]) for line in maps if "/" in line}
    return {name for name in names
            if re.match(r"lib(GL|GLX|GLdispatch|EGL|LLVM|gallium)\b|.*(_dri|swrast)", name)}


def last_step(program: Program) -> int:
    records = harness.read_trace(program.file(TRACE))
    return records[-1]["step"] if records else 0


class PresentChecks:
    """The checks, on a display of DEPTH bits started with SERVER_ARGUMENTS, with the program's
    ENVIRONMENT."""

    DEPTH = 24
    SERVER_ARGUMENTS: tuple = ()
    ENVIRONMENT: dict = {}
    # Whether OpenGL's libraries are to be mapped into the running program (None: either).
    LOADS_OPENGL = False

    @classmethod
    def setUpClass(cls):
        cls.display = Display(WindowManager.OPENBOX, depth=cls.DEPTH,
                              server_arguments=cls.SERVER_ARGUMENTS).__enter__()
        cls.addClassCleanup(cls.display.close)

    def test_frames_are_drawn_paced_and_shown_as_drawn(self):
        self.check_run([], lambda drawn: drawn)

    def test_a_scaled_window_shows_the_unscaled_frame_in_blocks(self):
        drawn, records, client = self.check_run(["--scale", "3"], lambda drawn: drawn)
        self.assertEqual([client.width, client.height], [3 * side for side in CLIENT_SIZE])
        self.assertTrue(all(r["size"] == CLIENT_SIZE for r in records),
                        "the surface was not of the unscaled client size all along")
        # The same seed, size and format without a window: its frame at the same drawn step.
        steps = sum(1 for r in records if r["drawn"])
        unscaled = harness.headless_frame(
            ["--seed", "5", "--bpp", "8" if self.DEPTH == 8 else "32",
             "--size", "x".join(map(str, CLIENT_SIZE)), "--frames", str(steps)])
        self.assertEqual(drawn.count_differences(unscaled.blown_up(3)), 0,
                         "the scaled frame is not the unscaled one in 3 x 3 blocks")

    def check_run(self, arguments: list, shown_from_drawn) -> tuple:
        """Runs the program, checks its pace, then compares what the window shows once the
        steps have stopped with shown_from_drawn(the program's last frame). Returns that frame,
        the trace's records and the client area's geometry."""
        with Program(["--seed", "5", "--trace", TRACE, "--screenshot", "last.png", *arguments],
                     display=self.display, audio=Audio.DUMMY,
                     environment=self.ENVIRONMENT) as program:
            window = program.wait_for_window()
            harness.poll(lambda: last_step(program) >= 10, 5.0, "no frame steps ran")
            if self.LOADS_OPENGL is not None:
                self.assertEqual(bool(opengl_libraries(program)), self.LOADS_OPENGL,
                                 f"OpenGL libraries mapped: {opengl_libraries(program)}")
            first, started = last_step(program), time.monotonic()
            time.sleep(PACE_SECONDS)
            pace = (last_step(program) - first) / (time.monotonic() - started)
            self.assertGreaterEqual(pace, SLOWEST_PACE, "frames come slower than the display")
            self.assertLessEqual(pace, FASTEST_PACE, "frames are not paced by the display")
            records = harness.read_trace(program.file(TRACE))
            self.assertTrue(all(r["drawn"] for r in records[-20:]), "recent steps did not draw")
            self.assertEqual(records[-1]["size"], CLIENT_SIZE)

            # Another window in front stops the frame steps: what the window shows then is the
            # last drawn frame, which the program saves as its screenshot at the end.
            self.put_another_window_in_front(program)
            records = harness.read_trace(program.file(TRACE))
            client = program.client_geometry(window)
            shown = program.screenshot(window, "shown.png")
            program.close_window()
            result = program.wait()
            self.assertEqual(result.exit_code, 0, result.stderr)
            self.assertEqual(result.stderr.count("Error"), 0, result.stderr)
            drawn = harness.read_png(program.file("last.png"))
            self.assertEqual((shown.width, shown.height), (drawn.width, drawn.height))
            self.assertGreater(len(drawn.colours()), 4, "the frame is nearly one colour")
            self.assertEqual(shown.count_differences(shown_from_drawn(drawn)), 0,
                             "the window does not show the pixels the program drew")
            return drawn, records, client

    def put_another_window_in_front(self, program: Program) -> None:
        client = self.display.start_client(["xmessage", "-name", OTHER_WINDOW, "-title",
                                            OTHER_WINDOW, "-geometry", "+700+500", "other"])
        self.addCleanup(harness.stop, client)
        other = harness.poll(lambda: self.display.command(
            ["xdotool", "search", "--name", f"^{OTHER_WINDOW}$"], check=False).stdout.split(),
            5.0, "the other window did not appear")[0]
        self.display.command(["xdotool", "windowactivate", "--sync", other])
        seen = {"step": -1, "since": time.monotonic()}

        def quiet_now():
            step, now = last_step(program), time.monotonic()
            if step != seen["step"]:
                seen.update(step=step, since=now)
                return False
            return now - seen["since"] >= 0.4
        harness.poll(quiet_now, 5.0, "the frame steps do not stop behind another window")


class SoftwareRasteriser(PresentChecks, unittest.TestCase):
    """Xvfb's OpenGL, llvmpipe: the window's framebuffer; 16-bit frames converted into it."""

    def test_a_16_bit_surface_is_shown_as_drawn(self):
        self.check_run(["--bpp", "16"], lambda drawn: drawn)


class SoftwareRendererNamedByTheUser(PresentChecks, unittest.TestCase):
    """SDL's software renderer straight on the window's framebuffer, as where no accelerated
    renderer can be had: it says that it waits for the vertical blank, and does not."""

    ENVIRONMENT = {"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"}
    LOADS_OPENGL = None

    def test_a_16_bit_surface_is_shown_as_drawn(self):
        self.check_run(["--bpp", "16"], lambda drawn: drawn)


class OpenGlNamedByTheUser(PresentChecks, unittest.TestCase):
    """The OpenGL renderer on llvmpipe, as the user asked, though it costs more."""

    ENVIRONMENT = {"SDL_RENDER_DRIVER": "opengl"}
    LOADS_OPENGL = True


class WithoutGlx(PresentChecks, unittest.TestCase):
    """A 24-bit X server started without its GLX extension."""

    SERVER_ARGUMENTS = ("-extension", "GLX")


def in_colour_cube(image: harness.Image) -> harness.Image:
    """Each colour as an 8-bit window shows a 24-bit picture: the top 3, 3 and 2 bits of red,
    green and blue, widened again by repeating them."""
    def widen(value: int, bits: int) -> int:
        top = value >> (8 - bits)
        result, filled = 0, 0
        while filled < 8:
            shift = 8 - filled - bits
            result |= top << shift if shift >= 0 else top >> -shift
            filled += bits
        return result & 0xFF
    rgb = bytearray(image.rgb)
    for i in range(0, len(rgb), 3):
        rgb[i], rgb[i + 1], rgb[i + 2] = widen(rgb[i], 3), widen(rgb[i + 1], 3), widen(rgb[i + 2], 2)
    return harness.Image(image.width, image.height, bytes(rgb))


class EightBitScreen(PresentChecks, unittest.TestCase):
    """An 8-bit screen (PseudoColor): the back surface is 8-bit too, shown through its palette;
    a 32-bit one (--bpp 32) is shown in a colour cube."""

    DEPTH = 8

    def test_a_32_bit_surface_is_shown_in_the_colour_cube(self):
        self.check_run(["--bpp", "32"], in_colour_cube)


class DefaultFormatFollowsTheScreen(unittest.TestCase):
    """Without --bpp the surface takes the screen's format, as --help says, the 15-bit one too:
    the saved frame is that of a headless run in that format, and no other's."""

    def test_each_depth(self):
        cases = [(8, "8"), (15, "15"), (16, "16"), (24, "32")]
        for depth, bpp in cases:
            with self.subTest(depth=depth), Display(WindowManager.NONE, depth=depth) as display:
                shots = {}
                result = harness.run(["--seed", "1", "--frames", "20", "--screenshot", "s.png"],
                                     display=display, timeout=15.0,
                                     keep=lambda program: shots.update(
                                         shot=harness.read_png(program.file("s.png"))))
                self.assertEqual((result.exit_code, result.stderr), (0, ""))
                shot = shots["shot"]
                size = f"{shot.width}x{shot.height}"
                differences = {other: shot.count_differences(harness.headless_frame(
                    ["--seed", "1", "--size", size, "--frames", "20", "--bpp", other]))
                    for other in ("8", "15", "16", "32")}
                self.assertEqual([other for other, count in differences.items() if count == 0],
                                 [bpp], f"pixels that differ from each format: {differences}")


if __name__ == "__main__":
    harness.main()
