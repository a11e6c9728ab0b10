"""The window's size has a limit: 16384 x 16384, the largest drawing surface (--size takes no
more either). X lets a client or a window manager ask for up to 32767 x 32767; such a request
leaves the program running with its frames at the largest size. And a storm of resizes of
every size, with maximising, minimising and restoring, leaves it drawing at the last size.

Run: python3 tests/e2e/test_resize_limits.py --program build/app/zarvel   (or: ctest -L e2e)
"""

import os
import time
import unittest

import harness
from harness import Audio, Display, Program, WindowManager

TRACE = "trace.jsonl"
LARGEST = 16384
X_LARGEST = 32767
# A frame of 16384 x 16384 moves a gigabyte of pixels several times over (through Mesa's
# software OpenGL here): the first takes several seconds.
LARGEST_FRAME_TIMEOUT = 45.0
END_TIMEOUT = 30.0
STORM_ROUNDS = 12
STORM_RESIZES_A_ROUND = 30
REST = 0.15  # after each round's other change, so that frames are drawn meanwhile
# A burst may catch the program drawing a frame at one of its largest sizes, which takes
# seconds; the burst's last size is drawn after that.
ROUND_TIMEOUT = 20.0
LAST_SIZE = (400, 300)


def records(program: Program) -> list:
    path = program.file(TRACE)
    return harness.read_trace(path) if os.path.exists(path) else []


def wait_for_steps(program: Program, condition, timeout: float, message: str) -> list:
    """The trace once condition(records) holds; AssertionError if the program ended first."""
    def holds():
        if not program.running():
            raise AssertionError(f"the program ended: {program.wait(0)}")
        found = records(program)
        return found if condition(found) else None
    return harness.poll(holds, timeout, message, interval=0.1)


class LargerThanTheLimit(unittest.TestCase):
    """Without a window manager nothing stops the request: the window takes it, then goes
    back to the largest size."""

    def test_the_largest_x_window_gives_frames_at_the_largest_size(self):
        with Display(WindowManager.NONE) as display:
            with Program(["--trace", TRACE], display=display, audio=Audio.DUMMY) as program:
                window = program.wait_for_window()
                before = len(wait_for_steps(program, lambda r: len(r) >= 5, 5.0, "no steps"))
                display.command(["xdotool", "windowsize", window, str(X_LARGEST),
                                 str(X_LARGEST)])
                largest = [LARGEST, LARGEST]
                found = wait_for_steps(
                    program, lambda r: any(x["size"] == largest and x["drawn"] for x in r),
                    LARGEST_FRAME_TIMEOUT, "no frame drawn at the largest size")
                later = found[before:]
                self.assertTrue(all(max(r["size"]) <= LARGEST for r in later),
                                [r["size"] for r in later if max(r["size"]) > LARGEST])
                self.assertEqual(program.client_geometry()[2:], (LARGEST, LARGEST))
                program.terminate()
                result = program.wait(END_TIMEOUT)
                self.assertEqual(result.exit_code, 0, result.stderr)


class ResizeStorm(unittest.TestCase):
    """Under openbox: a few hundred resizes from 1 x 1 past the limit, maximised, minimised and
    restored in between."""

    def test_the_program_draws_at_the_last_size_and_closes_normally(self):
        with Display(WindowManager.OPENBOX) as display:
            with Program(["--trace", TRACE], display=display, audio=Audio.DUMMY) as program:
                window = program.wait_for_window()
                wait_for_steps(program, lambda r: len(r) >= 5, 5.0, "no steps")
                hints = display.command(["xprop", "-id", window, "WM_NORMAL_HINTS"]).stdout
                self.assertIn(f"program specified maximum size: {LARGEST} by {LARGEST}", hints)
                started = time.monotonic()
                for round_number in range(STORM_ROUNDS):
                    sizes = storm_sizes(round_number)
                    chain = []
                    for width, height in sizes:
                        chain += ["windowsize", window, str(width), str(height)]
                    display.command(["xdotool", *chain])
                    # The burst's last size reaches the frames before the next change.
                    resting = list(sizes[-1])
                    wait_for_steps(program, lambda r: r and r[-1]["size"] == resting and
                                   r[-1]["drawn"], ROUND_TIMEOUT,
                                   f"no frame drawn at {resting} after round {round_number}")
                    step = round_number % 3
                    if step == 0:
                        display.command(["wmctrl", "-i", "-r", window, "-b",
                                         "add,maximized_vert,maximized_horz"])
                        display.command(["wmctrl", "-i", "-r", window, "-b",
                                         "remove,maximized_vert,maximized_horz"])
                    elif step == 1:
                        display.command(["xdotool", "windowminimize", window])
                        display.command(["xdotool", "windowactivate", "--sync", window])
                    else:
                        # Drawn maximised for a moment (a maximised window takes no resizes).
                        display.command(["wmctrl", "-i", "-r", window, "-b",
                                         "add,maximized_vert,maximized_horz"])
                        time.sleep(REST)
                        display.command(["wmctrl", "-i", "-r", window, "-b",
                                         "remove,maximized_vert,maximized_horz"])
                    time.sleep(REST)
                display.command(["xdotool", "windowsize", "--sync", window, *map(str, LAST_SIZE)])
                # Back on the screen as a whole, so that a screenshot sees all of it.
                display.command(["xdotool", "windowmove", "--sync", window, "100", "100"])
                storm_seconds = time.monotonic() - started
                last = list(LAST_SIZE)

                def settled(found):
                    tail = found[-10:]
                    return len(tail) == 10 and all(r["size"] == last and r["drawn"] for r in tail)
                found = wait_for_steps(program, settled, 20.0, f"no steps drawn at {LAST_SIZE}")
                drawn_sizes = {tuple(r["size"]) for r in found if r["drawn"]}
                self.assertIn((1, 1), drawn_sizes)
                self.assertLessEqual(max(max(size) for size in drawn_sizes), LARGEST,
                                     sorted(drawn_sizes))
                self.assertEqual(program.client_geometry()[2:], LAST_SIZE)
                image = program.screenshot(window)
                self.assertEqual((image.width, image.height), LAST_SIZE)
                self.assertGreater(len(image.colours()), 4, "the window is nearly one colour")
                program.close_window()
                result = program.wait(END_TIMEOUT)
                self.assertEqual(result.exit_code, 0, result.stderr)
                self.assertLess(storm_seconds, 45.0, "the storm took long to take")


def storm_sizes(round_number: int) -> list:
    """A round of sizes from 1 x 1 up and back down, different in each round, ending at a
    small size of its own (the first round at 1 x 1). Every fourth round goes past the limit
    (up to X's 32767) in its middle; the others stop at 2048, since a frame drawn at the
    largest sizes takes seconds."""
    top = 15 if round_number % 4 == 0 else 11
    exponents = list(range(top + 1)) + list(range(top, -1, -1))
    sizes = []
    for index in range(STORM_RESIZES_A_ROUND - 1):
        exponent = exponents[index % len(exponents)]
        side = min(X_LARGEST, max(1, (1 << exponent) + round_number * 7 - index))
        sizes.append((side, max(1, side // (1 + round_number % 3))))
    sizes.append((1 + round_number * 61, 1 + round_number * 37))
    return sizes


if __name__ == "__main__":
    harness.main()
