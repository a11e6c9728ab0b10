"""--record: the frames of a run as shown, as a looping animated GIF. Every frame of the toy's
scene is exact (at most 256 colours): a recorded frame equals the --screenshot of a run that
ends at its step. No delay is under 2 hundredths of a second, which browsers play as 10: a frame
drawn sooner after the one before takes its place. The delays add up to the run's length, a
headless run timed as a window at 60 Hz would show it (a 60th of a second a step), and the
recording never holds more than two frames.

Run: python3 tests/e2e/test_record.py --program build/app/zarvel   (or: ctest -L e2e)
"""

import os
import shutil
import subprocess
import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor

import harness
from harness import Audio, Display, Program, WindowManager

SEED = "7"
FRAMES = 60


def screenshot_at(step: int, extra: tuple = ()) -> harness.Image:
    """The last drawn frame of a headless run that ends at `step`."""
    shots = {}

    def keep(program):
        shots["image"] = harness.read_png(program.file("shot.png"))
    result = harness.run(["--headless", "--seed", SEED, "--frames", str(step), "--press",
                          "20-25", "--screenshot", "shot.png", *extra], keep=keep)
    if result.exit_code != 0:
        raise AssertionError(f"the run to step {step} failed: {result.stderr}")
    return shots["image"]


def headless_frames(steps: int) -> list:
    """(step, delay) of each frame a headless run of `steps` steps records: step k is shown from
    (k - 1) / 60 s, times are counted in milliseconds and then in hundredths, each rounded, and
    a step shown less than 2 hundredths after the frame before takes that frame's place."""
    def hundredths(done: int) -> int:
        return ((done * 1000 + 30) // 60 + 5) // 10
    frames = []  # [step, shown from]
    for step in range(1, steps + 1):
        if frames and hundredths(step - 1) - frames[-1][1] < 2:
            frames[-1][0] = step
        else:
            frames.append([step, hundredths(step - 1)])
    ends = [shown for _, shown in frames[1:]] + [hundredths(steps)]
    return [(step, max(2, end - shown)) for (step, shown), end in zip(frames, ends)]


def record(arguments: list) -> tuple:
    """A run with --record r.gif: its result and the recording read back."""
    kept = {}

    def keep(program):
        kept["gif"] = harness.read_gif(program.file("r.gif"))
    result = harness.run([*arguments, "--record", "r.gif"], keep=keep, timeout=30.0)
    return result, kept.get("gif")


class Record(unittest.TestCase):

    def test_sixty_headless_steps_are_a_second_of_frames_of_their_steps(self):
        result, gif = record(["--headless", "--seed", SEED, "--frames", str(FRAMES), "--press",
                              "20-25"])
        self.assertEqual((result.exit_code, result.stderr), (0, ""))
        self.assertEqual((gif.version, gif.width, gif.height, gif.loops), ("GIF89a", 276, 90, 0))
        expected = headless_frames(FRAMES)
        # 40 frames a second, with delays of 2 and 3 hundredths that make the second.
        self.assertEqual([frame.delay for frame in gif.frames], [delay for _, delay in expected])
        self.assertEqual(len(gif.frames), FRAMES * 2 // 3)
        self.assertEqual(sum(frame.delay for frame in gif.frames), FRAMES * 100 // 60)
        with ThreadPoolExecutor(max_workers=4) as pool:
            shots = list(pool.map(screenshot_at, [step for step, _ in expected]))
        for (step, _), frame, shot in zip(expected, gif.frames, shots):
            self.assertEqual(frame.image.count_differences(shot), 0, f"the frame of step {step}")
        self.assertEqual(expected[-1][0], FRAMES, "the last step is the last frame")
        self.assertGreater(len({frame.image.rgb for frame in gif.frames}), len(expected) // 2,
                           "the frames move")

    def test_every_pixel_format_records_exactly(self):
        for bpp in ("8", "15", "16", "24"):
            with self.subTest(bpp=bpp):
                result, gif = record(["--headless", "--seed", SEED, "--frames", "30", "--bpp",
                                      bpp, "--press", "20-25"])
                self.assertEqual((result.exit_code, result.stderr), (0, ""))
                self.assertEqual(len(gif.frames), len(headless_frames(30)))
                for frame, step in ((gif.frames[0], 1), (gif.frames[-1], 30)):
                    self.assertEqual(frame.image.count_differences(
                        screenshot_at(step, ("--bpp", bpp))), 0, f"step {step}")

    def test_a_windowed_run_is_recorded_at_its_own_pace(self):
        with Display(WindowManager.OPENBOX) as display:
            with Program(["--frames", "90", "--record", "r.gif", "--trace", "t.jsonl",
                          "--screenshot", "shot.png"], display=display,
                         audio=Audio.DUMMY) as program:
                result = program.wait(timeout=30.0)
                self.assertEqual((result.exit_code, result.stderr), (0, ""))
                gif = harness.read_gif(program.file("r.gif"))
                records = harness.read_trace(program.file("t.jsonl"))
                shot = harness.read_png(program.file("shot.png"))
        drawn = [r for r in records if r["drawn"]]
        delays = [frame.delay for frame in gif.frames]
        self.assertEqual(gif.frames[-1].image.count_differences(shot), 0, "the last frame")
        # Paced by the display (about 60 frames a second under Xvfb, fewer on a loaded machine):
        # frames drawn sooner than 2 hundredths after the one before merge into it, and the
        # delays, none under 2, add up to the run's length (at 75 frames a second at most).
        self.assertGreaterEqual(min(delays), 2, delays)
        self.assertLessEqual(len(gif.frames), len(drawn), delays)
        self.assertGreaterEqual(sum(delays), (len(drawn) - 1) * 100 // 75, delays)
        self.assertLessEqual(sum(delays), result.seconds * 100 + 2, delays)

    def test_a_recording_holds_two_frames_however_long_it_runs(self):
        # 512 x 512 pixels: a quarter of a megabyte a frame as palette indices, so that holding
        # all 300 would take 75 MB more than holding 30.
        usage = {}
        for frames in (30, 300):
            with Program(["--headless", "--size", "512x512", "--frames", str(frames), "--record",
                          "r.gif"], audio=Audio.DUMMY, measure=True) as program:
                result, usage[frames] = program.wait_with_usage(60.0)
                self.assertEqual((result.exit_code, result.stderr), (0, ""))
        self.assertLess(usage[300].peak_megabytes - usage[30].peak_megabytes, 8.0, usage)

    def test_a_recording_is_about_as_small_as_gifsicle_makes_it(self):
        # gifsicle -O3 rebuilds every frame of a file as small as it can: the recording of a
        # fixed run, as the toy writes it, is held within 1 % of what it makes of it (about
        # 0.6 % larger today: its encoder still chooses a little better where pixels may stay).
        if not shutil.which("gifsicle"):
            self.skipTest("no gifsicle here (scripts/install-deps --tests installs it)")
        kept = {}

        def keep(program):
            with open(program.file("r.gif"), "rb") as file:
                kept["gif"] = file.read()
        result = harness.run(["--headless", "--seed", SEED, "--frames", "600", "--press", "20-25",
                              "--record", "r.gif"], keep=keep, timeout=60.0)
        self.assertEqual((result.exit_code, result.stderr), (0, ""))
        with tempfile.TemporaryDirectory(prefix="zarvel-gifsicle-") as folder:
            ours = os.path.join(folder, "r.gif")
            smallest = os.path.join(folder, "o.gif")
            with open(ours, "wb") as file:
                file.write(kept["gif"])
            subprocess.run(["gifsicle", "-O3", ours, "-o", smallest], check=True,
                           capture_output=True, timeout=120)
            theirs = os.path.getsize(smallest)
        self.assertLessEqual(len(kept["gif"]), theirs * 1.01,
                             f"{len(kept['gif'])} bytes, gifsicle -O3 makes {theirs} of them")


if __name__ == "__main__":
    harness.main()
