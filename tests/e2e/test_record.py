"""--record: the frames of a run as shown, as a looping animated GIF. Every frame of the toy's
scene is exact (at most 256 colours): frame N equals the --screenshot of a run that ends at step
N. The delays follow the pace of the run, and the recording never holds more than two frames.

Run: python3 tests/e2e/test_record.py --program build/app/zarvel   (or: ctest -L e2e)
"""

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


def record(arguments: list) -> tuple:
    """A run with --record r.gif: its result and the recording read back."""
    kept = {}

    def keep(program):
        kept["gif"] = harness.read_gif(program.file("r.gif"))
    result = harness.run([*arguments, "--record", "r.gif"], keep=keep, timeout=30.0)
    return result, kept.get("gif")


class Record(unittest.TestCase):

    def test_sixty_headless_frames_are_the_screenshots_of_their_steps(self):
        result, gif = record(["--headless", "--seed", SEED, "--frames", str(FRAMES), "--press",
                              "20-25"])
        self.assertEqual((result.exit_code, result.stderr), (0, ""))
        self.assertEqual((gif.version, gif.width, gif.height, gif.loops), ("GIF89a", 276, 90, 0))
        self.assertEqual(len(gif.frames), FRAMES)
        with ThreadPoolExecutor(max_workers=4) as pool:
            shots = list(pool.map(screenshot_at, range(1, FRAMES + 1)))
        for step, (frame, shot) in enumerate(zip(gif.frames, shots), start=1):
            self.assertEqual(frame.image.count_differences(shot), 0, f"frame {step}")
        self.assertGreater(len({frame.image.rgb for frame in gif.frames}), FRAMES // 2,
                           "the frames move")
        # A headless run steps every few milliseconds: the delays, in hundredths of a second,
        # add up to the run's own length, however short.
        self.assertLessEqual(sum(frame.delay for frame in gif.frames), result.seconds * 100 + 1)

    def test_every_pixel_format_records_exactly(self):
        for bpp in ("8", "15", "16", "24"):
            with self.subTest(bpp=bpp):
                result, gif = record(["--headless", "--seed", SEED, "--frames", "30", "--bpp",
                                      bpp, "--press", "20-25"])
                self.assertEqual((result.exit_code, result.stderr), (0, ""))
                self.assertEqual(len(gif.frames), 30)
                for step in (1, 30):
                    self.assertEqual(gif.frames[step - 1].image.count_differences(
                        screenshot_at(step, ("--bpp", bpp))), 0, f"frame {step}")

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
        self.assertEqual(len(gif.frames), len(drawn))
        self.assertEqual(gif.frames[-1].image.count_differences(shot), 0, "the last frame")
        # Paced by the display (about 60 frames a second under Xvfb): the delays are the
        # hundredths between frames, each 1 or 2 for the most part, together the run's length.
        total = sum(frame.delay for frame in gif.frames[:-1])
        self.assertGreaterEqual(total, (len(drawn) - 1) * 100 // 75, [f.delay for f in gif.frames])
        self.assertLessEqual(total, result.seconds * 100 + 1)
        self.assertGreater(sum(1 for frame in gif.frames if frame.delay in (1, 2)),
                           len(gif.frames) // 2, [frame.delay for frame in gif.frames])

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


if __name__ == "__main__":
    harness.main()
