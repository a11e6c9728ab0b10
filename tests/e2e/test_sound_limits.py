"""The sound output at its limits, in the real program with SDL's disk audio driver: SDL's own
format variables set to values that would hang SDL's audio thread (the program runs on silently
and ends at once), and a flood of presses whose mix clamps at the sample type's limits instead of
wrapping around.

Run: python3 tests/e2e/test_sound_limits.py --program build/app/zarvel
     (or: ctest -R e2e_sound_limits)

How the flood is checked. The output runs at the sounds' own 22,050 Hz, mono, so every voice adds
its sound's samples one for one, and every voice starts at the first frame of one of the output's
buffers of 256 frames (the mixer takes a start over at its next buffer). The trace gives the
sound that each press drew, in order. The capture is then decoded buffer by buffer: the voices
already found give the sum for the buffer, and the next presses' sounds are added one at a time
until the sum clamped to the sample type equals the captured buffer exactly. A mix that wrapped
around instead of clamping would match no number of voices and fail the decoding at the first
buffer where the sum passes a limit; a lost or cut-off voice would fail it as well. A voice
started late by a preempted output thread may land one buffer after a later press, so when the
voices in order do not match, one of them is tried a buffer later.
"""

import operator
import os
import unittest
from typing import Optional

import harness
from harness import Audio, Program
from test_sound import BUFFER_FRAMES, SIGNED_16, UNSIGNED_8, OutputFormat, output_environment, \
    sound_samples

# Within this the program must have started, drawn its frames and ended.
PROMPT_EXIT_SECONDS = 2.0


class OutputFormatOutOfBounds(unittest.TestCase):
    """SDL reads SDL_AUDIO_FREQUENCY, SDL_AUDIO_CHANNELS and SDL_AUDIO_SAMPLES into any field of a
    request left at 0 and trusts the number: a rate of -5 or 1 made its audio thread sleep for
    weeks or minutes after every buffer, and the program's end waits for that thread. Out of the
    output's bounds (8,000 to 384,000 Hz, 1 to 8 channels) there is no output; SDL's defaults
    (0) and the buffer size, which the program never leaves to SDL, change nothing."""

    def test_bad_values_neither_hang_nor_stop_the_program(self):
        frames = 40
        cases = [  # (variable, value, whether the output opens)
            ("SDL_AUDIO_FREQUENCY", "-5", False),
            ("SDL_AUDIO_FREQUENCY", "0", True),
            ("SDL_AUDIO_FREQUENCY", "1", False),
            ("SDL_AUDIO_FREQUENCY", "99999999", False),
            ("SDL_AUDIO_CHANNELS", "0", True),
            ("SDL_AUDIO_CHANNELS", "-1", False),
            ("SDL_AUDIO_CHANNELS", "200", False),
            ("SDL_AUDIO_SAMPLES", "0", True),
            ("SDL_AUDIO_SAMPLES", "1", True),
            ("SDL_AUDIO_SAMPLES", "-1", True),
        ]
        for variable, value, opens in cases:
            with self.subTest(f"{variable}={value}"):
                found = {}

                def keep(program):
                    found["records"] = harness.read_trace(program.file("trace.jsonl"))
                    found["capture"] = os.path.exists(program.audio_file) and \
                        os.path.getsize(program.audio_file) > 0

                result = harness.run(["--headless", "--frames", str(frames), "--press", "3",
                                      "--trace", "trace.jsonl"], audio=Audio.DISK,
                                     environment={variable: value}, timeout=10.0, keep=keep)
                self.assertEqual(result.exit_code, 0, result.stderr)
                self.assertLess(result.seconds, PROMPT_EXIT_SECONDS, "the run took too long")
                self.assertEqual(len(found["records"]), frames)
                self.assertTrue(all(record["drawn"] for record in found["records"]))
                self.assertIsNotNone(found["records"][2]["sound"], "the press drew no sound")
                self.assertEqual(found["capture"], opens)
                if not opens:
                    self.assertEqual(result.stderr, "", "the refused output was not silent")


def decode_flood(capture: list, output: OutputFormat, sounds: list) -> Optional[str]:
    """Finds, buffer by buffer, at which buffer each press's voice started such that the capture
    is exactly the clamped sum of all voices (see the module's description). Returns None, or
    what went wrong, and the largest magnitude the sum reached."""
    scale = 1 if output.bytes_per_sample == 1 else 256
    lowest, highest = output.lowest - output.silence, output.highest - output.silence
    values = {}
    for sound in set(sounds):
        values[sound] = [(byte - 128) * scale for byte in sound_samples(sound)]
    signed = [value - output.silence for value in capture]
    length = len(signed)
    sums = [0] * length
    largest = 0
    pending = list(range(len(sounds)))  # presses whose voice has not been found yet, in order

    def clamped(buffer):
        return [lowest if value < lowest else highest if value > highest else value
                for value in buffer]

    def with_voices(buffer, presses):
        for press in presses:
            voice = values[sounds[press]]
            buffer = list(map(operator.add, buffer, voice)) + buffer[len(voice):]
        return buffer

    for start in range(0, length, BUFFER_FRAMES):
        end = min(length, start + BUFFER_FRAMES)
        wanted = signed[start:end]
        base = sums[start:end]
        found = None
        # The next presses in order, as many as match; the usual case.
        buffer = base
        for count in range(0, len(pending) + 1):
            if count > 0:
                buffer = with_voices(buffer, [pending[count - 1]])
            if clamped(buffer) == wanted:
                found = pending[:count]
                break
            if count >= 32:
                break
        if found is None:
            # One press of the first few taken over a buffer late, behind a later one.
            for count in range(2, min(len(pending), 8) + 1):
                for late in range(count - 1):
                    chosen = [press for index, press in enumerate(pending[:count])
                              if index != late]
                    if clamped(with_voices(base, chosen)) == wanted:
                        found = chosen
                        break
                if found is not None:
                    break
        if found is None:
            return (f"the capture's frames {start} to {end} are no clamped sum of the voices "
                    f"before them and the next presses' sounds (frame {start}: "
                    f"{capture[start:start + 8]}); {len(sounds) - len(pending)} of "
                    f"{len(sounds)} presses were found before"), largest
        for press in found:
            voice = values[sounds[press]]
            stop = min(length, start + len(voice))
            sums[start:stop] = list(map(operator.add, sums[start:stop], voice))
            pending.remove(press)
        largest = max(largest, max(abs(value) for value in sums[start:end]))
    if pending:
        return f"{len(pending)} presses left no voice in the capture", largest
    return None, largest


class FloodOfPresses(unittest.TestCase):
    """10,000 presses, as fast as the frame steps take them (one every other step, so every one
    is a new press): four runs of 2,500 at once, two in each integer sample type. A frame step
    comes every 2 ms or more and the longest sound lasts two seconds, so a run keeps several
    hundred voices sounding together after its first two seconds whatever its length; four
    shorter runs reach the same depth in a quarter of the time of one long one."""

    def test_the_mix_of_a_flood_clamps_and_never_wraps(self):
        presses_per_run = 2500
        # The last press, then time for its voice to reach the output.
        frames = presses_per_run * 2 + 100
        press_list = ",".join(str(step) for step in range(1, presses_per_run * 2, 2))
        runs = [(UNSIGNED_8, 21), (SIGNED_16, 22), (UNSIGNED_8, 23), (SIGNED_16, 24)]
        programs = []
        try:
            for output, seed in runs:
                programs.append(Program(
                    ["--headless", "--seed", str(seed), "--frames", str(frames), "--press",
                     press_list, "--trace", "trace.jsonl"],
                    audio=Audio.DISK, environment=output_environment(output)))
            finished = []
            for (output, seed), program in zip(runs, programs):
                result = program.wait(60.0)
                self.assertEqual(result.exit_code, 0, result.stderr)
                with open(program.audio_file, "rb") as file:
                    capture = output.read(file.read())
                records = harness.read_trace(program.file("trace.jsonl"))
                finished.append((output, seed, capture, records))
        finally:
            for program in programs:
                program.close()

        for output, seed, capture, records in finished:
            with self.subTest(format=output.sdl_name, seed=seed):
                self.assertEqual(len(records), frames)
                sounds = [record["sound"] for record in records if record["sound"] is not None]
                self.assertEqual(len(sounds), presses_per_run, "not every press drew a sound")
                failure, largest = decode_flood(capture, output, sounds)
                if failure is not None:
                    self.fail(failure)
                # The flood went far past the sample type's range (16 times in trials), so the mix
                # had to clamp often.
                self.assertGreater(largest, 8 * (output.highest - output.silence))


if __name__ == "__main__":
    harness.main()
