"""Bad command lines given to the real program, each with its exit code and its one line on
standard error, and each bounded: no case may take more than a second or 50 MB, however large
the numbers or lists it names. Lists and numbers at the limits are accepted and start at once.
The files a run writes are made before it starts, so that a path that cannot be written fails
at once, and a write that fails at the end names its reason. A screenshot costs a row of memory.

Run: python3 tests/e2e/test_command_line_limits.py --program build/app/zarvel   (or: ctest -L e2e)
"""

import os
import tempfile
import unittest

import harness
from harness import Audio, Program

SECONDS_A_CASE = 1.0
MEGABYTES_A_CASE = 50.0
MOST_STEPS = "2000000000000"  # the largest frame step --frames and --press accept
MOST_ITEMS = 10000            # the most items a --press list may have
MISSING = "/nonexistent-zarvel-folder"
# A link to /dev/full, made by the tests, in place of the device for screenshots: the program
# removes a screenshot it could not write whole, and a mistake there must never reach a device.
FULL = "{full}"


def separate_steps(count: int) -> str:
    """A --press list of `count` items that no merge joins: 1,3,5,..."""
    return ",".join(str(2 * i + 1) for i in range(count))


# (arguments, exit code, the start of the one line on standard error). Headless, so that a case
# that is accepted by mistake runs without a display, and without --frames unless it is meant to
# end: a check that does not happen at the start then shows as a run that does not end. Which
# message each bad value gets is the unit tests' table (tests/app/test_command_line.cpp); here
# are only the values whose size could cost a real process time or memory, and the files.
BAD_COMMAND_LINES = [
    (["--press", "18446744073709551615"], 2,
     "zarvel: --press: expected frame steps like 5,10-20, each from 1 to 2000000000000, not "
     "'18446744073709551615'"),
    (["--press", "1-18446744073709551615"], 2, "zarvel: --press: expected frame steps"),
    (["--press", "1-99999999999999999999999"], 2, "zarvel: --press: expected frame steps"),
    (["--press", "7" * 100000], 2, "zarvel: --press: expected frame steps"),
    (["--press", separate_steps(MOST_ITEMS + 1)], 2,
     "zarvel: --press: at most 10000 items, not 10001"),
    (["--frames", "18446744073709551616"], 2,
     "zarvel: --frames: expected a number of frame steps from 1 to 2000000000000, not "
     "'18446744073709551616'"),
    (["--seed", "7" * 100000], 2, "zarvel: --seed: expected a number from 0 to 4294967295"),
    (["--size", "99999999999999999999x1"], 2, "zarvel: --size: expected WIDTHxHEIGHT"),
    # Files: made before anything runs, so these end at once although no --frames is given.
    (["--screenshot", f"{MISSING}/shot.png"], 1,
     f"zarvel: Cannot write {MISSING}/shot.png: No such file or directory."),
    (["--screenshot", "."], 1, "zarvel: Cannot write .: Is a directory."),
    (["--trace", f"{MISSING}/trace.jsonl"], 1,
     f"zarvel: Cannot write {MISSING}/trace.jsonl: No such file or directory."),
    (["--record", f"{MISSING}/run.gif"], 1,
     f"zarvel: Cannot write {MISSING}/run.gif: No such file or directory."),
    (["--record", "."], 1, "zarvel: Cannot write .: Is a directory."),
    # A full device takes the file but not the bytes: the run ends, then says why.
    (["--frames", "3", "--trace", "/dev/full"], 1,
     "zarvel: Cannot write /dev/full: No space left on device."),
    (["--frames", "3", "--screenshot", FULL], 1,
     f"zarvel: Cannot write {FULL}: No space left on device."),
    (["--frames", "3", "--record", FULL], 1,
     f"zarvel: Cannot write {FULL}: No space left on device."),
]

# Lists and numbers at the limits: accepted, and the run starts (and here ends) at once.
GOOD_COMMAND_LINES = [
    ["--press", "1-9999999"],
    ["--press", f"1-{MOST_STEPS}"],
    ["--press", f"{MOST_STEPS}"],
    ["--press", separate_steps(MOST_ITEMS)],
    ["--press", "1-5,3-9,10,12-11000000"],
]


def run_measured(arguments: list, timeout: float = SECONDS_A_CASE + 2.0) -> tuple:
    with Program(["--headless", *arguments], audio=Audio.DUMMY, measure=True) as program:
        return program.wait_with_usage(timeout)


class CommandLineLimits(unittest.TestCase):

    def setUp(self):
        links = tempfile.TemporaryDirectory(prefix="zarvel-e2e-links-")
        self.addCleanup(links.cleanup)
        self.full = os.path.join(links.name, "full.png")
        os.symlink("/dev/full", self.full)

    def with_full(self, text: str) -> str:
        return text.replace(FULL, self.full)

    def assert_bounded(self, usage: harness.Usage) -> None:
        self.assertLessEqual(usage.seconds, SECONDS_A_CASE, usage)
        self.assertLessEqual(usage.peak_megabytes, MEGABYTES_A_CASE, usage)

    def test_the_measure_is_of_the_program_alone(self):
        # Without a parent of its own the program's peak would include this runner's memory at
        # the fork; with one, a run that stops at its options costs only a few megabytes, and a
        # surface of 64 MB shows.
        _, small = run_measured(["--colour"])
        _, large = run_measured(["--size", "4096x4096", "--bpp", "32", "--frames", "1"],
                                timeout=30.0)
        self.assertLess(small.peak_megabytes, 20.0, small)
        self.assertGreater(large.peak_megabytes - small.peak_megabytes, 64.0, (small, large))

    def test_bad_command_lines_give_one_line_and_their_exit_code_at_once(self):
        for arguments, exit_code, line in BAD_COMMAND_LINES:
            shown = [argument if len(argument) < 60 else argument[:20] + "..."
                     for argument in arguments]
            with self.subTest(arguments=shown):
                result, usage = run_measured([self.with_full(a) for a in arguments])
                self.assertEqual(result.exit_code, exit_code, result.stderr)
                self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
                self.assertTrue(result.stderr.startswith(self.with_full(line)), result.stderr)
                self.assertLess(len(result.stderr), 200, "one short line, whatever the value")
                self.assert_bounded(usage)
        self.assertTrue(os.path.islink(self.full), "what a screenshot names is removed only "
                                                   "when it is a plain file")

    def test_lists_and_numbers_at_the_limits_start_at_once(self):
        for arguments in GOOD_COMMAND_LINES:
            with self.subTest(arguments=[argument[:40] for argument in arguments]):
                result, usage = run_measured([*arguments, "--frames", "1"])
                self.assertEqual((result.exit_code, result.stderr), (0, ""))
                self.assert_bounded(usage)

    def test_both_files_failing_are_both_reported(self):
        result, _ = run_measured(["--frames", "2", "--screenshot", self.full, "--trace",
                                  "/dev/full"])
        self.assertEqual(result.exit_code, 1)
        self.assertEqual(result.stderr,
                         f"zarvel: Cannot write {self.full}: No space left on device.\n"
                         "zarvel: Cannot write /dev/full: No space left on device.\n")

    def test_a_screenshot_costs_a_row_of_memory(self):
        # 4096 x 4096 pixels of 32 bits: the surface itself is 64 MB; two more copies of the
        # picture would add more than 100 MB.
        arguments = ["--size", "4096x4096", "--bpp", "32", "--frames", "1"]
        _, without = run_measured(arguments, timeout=30.0)
        with Program(["--headless", *arguments, "--screenshot", "shot.png"],
                     audio=Audio.DUMMY, measure=True) as program:
            result, with_screenshot = program.wait_with_usage(60.0)
            self.assertEqual(result.exit_code, 0, result.stderr)
            image = harness.read_png(program.file("shot.png"))
        self.assertEqual((image.width, image.height), (4096, 4096))
        self.assertLess(with_screenshot.peak_megabytes - without.peak_megabytes, 8.0,
                        (without, with_screenshot))


if __name__ == "__main__":
    harness.main()
