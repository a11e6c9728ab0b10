"""A normal run says nothing on the terminal: no sound library's complaints on a machine without
a sound card (SDL's own choice of driver, as a user has it), in a window or headless. What the
program does print goes where it is asked: --trace - writes the trace to standard output.

Run: python3 tests/e2e/test_quiet_start.py --program build/app/zarvel   (or: ctest -L e2e)
"""

import json
import os
import unittest

import harness
from harness import Audio, Display, Program, WindowManager

FRAMES = 40


def has_sound_card() -> bool:
    return os.path.isdir("/dev/snd") and any(name.startswith("pcm")
                                             for name in os.listdir("/dev/snd"))


class QuietStart(unittest.TestCase):

    def test_a_run_without_a_sound_card_prints_nothing(self):
        if has_sound_card():
            self.skipTest("this machine has a sound card: the case needs one without")
        with Display(WindowManager.OPENBOX) as display:
            for name, arguments, display_given in (
                    ("window", ["--frames", str(FRAMES)], display),
                    ("headless", ["--headless", "--frames", str(FRAMES)], None)):
                with self.subTest(run=name):
                    with Program(arguments, display=display_given, audio=Audio.SYSTEM) as program:
                        result = program.wait(timeout=20.0)
                    self.assertEqual(result.exit_code, 0, result.stderr)
                    self.assertEqual(result.stderr, "")
                    self.assertEqual(result.stdout, "")

    def test_the_trace_goes_to_standard_output_when_named_so(self):
        with Program(["--headless", "--frames", "12", "--seed", "3", "--trace", "-",
                      "--press", "5"], audio=Audio.DUMMY) as program:
            result = program.wait()
            self.assertFalse(os.path.exists(program.file("-")), "no file named '-'")
        self.assertEqual((result.exit_code, result.stderr), (0, ""))
        self.assertTrue(result.stdout.endswith("}\n"), result.stdout[-80:])
        records = [json.loads(line) for line in result.stdout.splitlines()]
        self.assertEqual([r["step"] for r in records], list(range(1, 13)))
        self.assertIsInstance(records[4]["sound"], int)

        # The same steps as a file: the very same lines.
        def keep(program):
            with open(program.file("trace.jsonl")) as file:
                kept["text"] = file.read()
        kept = {}
        harness.run(["--headless", "--frames", "12", "--seed", "3", "--trace", "trace.jsonl",
                     "--press", "5"], keep=keep)
        self.assertEqual(kept["text"], result.stdout)


if __name__ == "__main__":
    harness.main()
