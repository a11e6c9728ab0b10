"""The drum sounds of the real program, as SDL's disk audio driver captures them: silence until a
press, then exactly the samples of the sound that the frame step drew, starting within a frame
step and a buffer of the press; two presses overlap without cutting each other off; a Space key
sent by xdotool under Xvfb does the same; and with no sound output at all the program runs the
same random sequence.

Run: python3 tests/e2e/test_sound.py --program build/app/zarvel   (or: ctest -R e2e_sound)

The output is fixed at 22,050 frames a second, one channel, 8-bit unsigned or 16-bit signed
samples: the sounds' own rate, so the mixer steps through each sound one frame per output frame
and never interpolates. A sound byte b then comes out as b itself (8 bits) or (b - 128) * 256
(16 bits), and voices that sound together are summed and clamped once to the sample type's
range. So every captured sample can be compared exactly.

How a capture position is tied to a moment in time. The disk driver mixes one buffer of 256
frames (the program asks for about 10 ms, rounded up to a power of two), writes it, sleeps 11 ms,
and so on; the writes go through a stdio buffer of 4096 bytes, so the file grows in steps of
4096 bytes, and each step shows at the moment the driver writes the buffer that begins at the
new size (that write is what pushes the full stdio buffer out; strace shows the write(2) in the
17th period at 8 bits, the 9th at 16). A thread of this test watches the file's size and the
trace every half millisecond: each size step is an anchor (a buffer position and a time, known
to within one watch interval), and the time at which any other buffer was written is
interpolated between the anchors around it; the driver's period is steady (11.1 ms, a little
faster than the nominal 11.6 ms of 256 frames). The trace is written line by line at the end of
each frame step, so a step started its sound after the previous step's line appeared and before
its own did. Headless, a step takes microseconds: its own line marks the press. In a window, a
step ends by waiting for the vertical blank and the next one starts as soon as that returns:
the previous step's line marks it. The latency measured is from the frame step that consumed the
press (or from the key going down) to the moment the buffer holding the sound's first frame was
written by the driver.
"""

import json
import os
import statistics
import struct
import sys
import threading
import time
import unittest
import wave
from typing import NamedTuple, Optional, Sequence

import harness
from harness import Audio, Display, Program, WindowManager

MEDIA_DIRECTORY = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                               "media")
SOUND_NAMES = ("roll2", "snaretun", "cimbroll")  # the sound list's items, by index
SAMPLE_RATE = 22050
# The program asks for about 10 ms of frames, rounded up to a power of two: 256 at 22,050 Hz.
BUFFER_FRAMES = 256
BUFFER_SECONDS = BUFFER_FRAMES / SAMPLE_RATE
WATCH_INTERVAL = 0.0005
# What the watch's timing may be off by: the interpolation between anchors 8 or 16 buffers
# apart, and a watch thread or audio thread that the machine lets run a little late.
TIMING_TOLERANCE = 0.010
RUN_TIMEOUT = 20.0


class OutputFormat(NamedTuple):
    sdl_name: str
    bytes_per_sample: int
    silence: int
    lowest: int
    highest: int

    def from_sound(self, byte: int) -> int:
        """A sound's unsigned 8-bit sample as the mixer writes it in this format, alone."""
        return byte if self.bytes_per_sample == 1 else (byte - 128) * 256

    def mix(self, voices: Sequence[tuple], length: int) -> list:
        """The output of `length` frames with each (start, sound bytes) voice playing once from
        its start: the voices' signed values summed, clamped once, and stored."""
        sums = [0] * length
        for start, sound in voices:
            for index, byte in enumerate(sound[:max(0, length - start)]):
                sums[start + index] += self.from_sound(byte) - self.silence
        return [min(max(total, self.lowest - self.silence), self.highest - self.silence) +
                self.silence for total in sums]

    def read(self, data: bytes) -> list:
        if self.bytes_per_sample == 1:
            return list(data)
        count = len(data) // 2
        return list(struct.unpack(f"<{count}h", data[:count * 2]))


UNSIGNED_8 = OutputFormat("U8", 1, 128, 0, 255)
SIGNED_16 = OutputFormat("S16LSB", 2, 0, -32768, 32767)


def output_environment(output: OutputFormat) -> dict:
    return {"SDL_AUDIO_FREQUENCY": str(SAMPLE_RATE), "SDL_AUDIO_FORMAT": output.sdl_name,
            "SDL_AUDIO_CHANNELS": "1"}


_sounds: dict = {}


def sound_samples(index: int) -> bytes:
    """The samples of the sound list's item `index`, read from its media file."""
    if index not in _sounds:
        with wave.open(os.path.join(MEDIA_DIRECTORY, SOUND_NAMES[index] + ".wav"), "rb") as file:
            if (file.getnchannels(), file.getsampwidth(), file.getframerate()) != \
                    (1, 1, SAMPLE_RATE):
                raise AssertionError(f"{SOUND_NAMES[index]}.wav is not 8-bit mono at "
                                     f"{SAMPLE_RATE} Hz")
            _sounds[index] = file.readframes(file.getnframes())
    return _sounds[index]


def leading_silence(sound: bytes) -> int:
    return next(index for index, byte in enumerate(sound) if byte != 128)


class Moment(NamedTuple):
    """When something was first seen: after `earliest`, at the latest at `latest`."""
    earliest: float
    latest: float

    def middle(self) -> float:
        return (self.earliest + self.latest) / 2


class CaptureWatch:
    """Watches a running program's capture file and trace from a thread of its own, noting when
    each size of the capture and each frame step's trace line first appeared."""

    def __init__(self, program: Program, output: OutputFormat, trace_name: str = "trace.jsonl"):
        self._program = program
        self._audio_path = program.audio_file
        self._trace_path = program.file(trace_name)
        self.bytes_per_frame = output.bytes_per_sample
        self.anchors: list = []   # (Moment, size in bytes), in order of growth
        self.steps: dict = {}     # step -> Moment its trace line appeared
        self.sounds: dict = {}    # step -> sound index drawn in it
        self._lock = threading.Lock()
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._watch, daemon=True)
        self._thread.start()

    def __enter__(self) -> "CaptureWatch":
        return self

    def __exit__(self, *exception) -> None:
        self.stop()

    def stop(self) -> None:
        self._stop.set()
        self._thread.join(timeout=5)

    def _watch(self) -> None:
        size = -1
        trace = None
        pending = b""
        # Whatever a look finds new appeared after the previous look began, and before this
        # look ended.
        previous_start = time.monotonic()
        try:
            while not self._stop.is_set():
                start = time.monotonic()
                running = self._program.running()
                try:
                    new_size = os.stat(self._audio_path).st_size
                except FileNotFoundError:
                    new_size = -1
                if trace is None:
                    try:
                        trace = open(self._trace_path, "rb")
                    except FileNotFoundError:
                        pass
                lines = []
                if trace is not None:
                    pending += trace.read()
                    *lines, pending = pending.split(b"\n")
                seen = Moment(previous_start, time.monotonic())
                with self._lock:
                    # The flush of the file's last piece at the end is off the driver's beat.
                    if new_size != size and running:
                        self.anchors.append((seen, new_size))
                    size = new_size
                    for line in lines:
                        record = json.loads(line)
                        self.steps[record["step"]] = seen
                        if record["sound"] is not None:
                            self.sounds[record["step"]] = record["sound"]
                previous_start = start
                time.sleep(WATCH_INTERVAL)
        finally:
            if trace is not None:
                trace.close()

    def size(self) -> int:
        with self._lock:
            return self.anchors[-1][1] if self.anchors else -1

    def step_count(self) -> int:
        with self._lock:
            return len(self.steps)

    def step_moment(self, step: int) -> Moment:
        """When frame step `step` played its sound: after the previous step had written its
        trace line (and so ended), before this step's line was written."""
        with self._lock:
            return Moment(self.steps[step - 1].earliest, self.steps[step].latest)

    def step_interval(self) -> float:
        """The usual time from one frame step to the next."""
        with self._lock:
            times = [self.steps[step].latest for step in sorted(self.steps)]
        return statistics.median(later - earlier for earlier, later in zip(times, times[1:]))

    def write_time(self, frame: int) -> Moment:
        """When the driver wrote the buffer that begins at `frame`, from the anchors around it."""
        position = frame * self.bytes_per_frame
        with self._lock:
            anchors = [(moment, size) for moment, size in self.anchors if size > 0]
        buffer_bytes = BUFFER_FRAMES * self.bytes_per_frame
        for moment, size in anchors:
            if size % buffer_bytes != 0:
                raise AssertionError(f"the capture grew to {size} bytes, not a whole number of "
                                     f"buffers: the timing model does not hold")
        for (first, first_size), (second, second_size) in zip(anchors, anchors[1:]):
            if first_size <= position <= second_size:
                share = (position - first_size) / (second_size - first_size)
                return Moment(first.earliest + (second.earliest - first.earliest) * share,
                              first.latest + (second.latest - first.latest) * share)
        sizes = [size for _, size in anchors]
        raise AssertionError(f"capture byte {position} lies outside the anchors' sizes "
                             f"{sizes[:1]} to {sizes[-1:]}: the press came too early or the run "
                             f"ended too soon")


class SoundCheck(unittest.TestCase):
    """Assertions on a capture."""

    def assert_capture(self, capture: list, expected: list, what: str) -> None:
        self.assertEqual(len(capture), len(expected))
        first = next((index for index, (got, wanted) in enumerate(zip(capture, expected))
                      if got != wanted), None)
        if first is not None:
            self.fail(f"{what}: capture frame {first} is {capture[first]}, not {expected[first]} "
                      f"(frames {first} to {first + 8}: {capture[first:first + 8]} instead of "
                      f"{expected[first:first + 8]})")

    def sound_start(self, capture: list, output: OutputFormat, sound: bytes) -> int:
        """The frame at which a sound begins in the capture: as far before the capture's first
        frame that is not silence as the sound's own first such frame lies in the sound."""
        audible = next((index for index, value in enumerate(capture)
                        if value != output.silence), None)
        self.assertIsNotNone(audible, "the capture is silent throughout")
        return audible - leading_silence(sound)

    def assert_started_in_time(self, watch: CaptureWatch, start: int, press: Moment,
                               allowance: float, what: str,
                               estimate: Optional[float] = None) -> None:
        """The buffer that holds the sound's first frame was written no earlier than the press
        and at most `allowance` after it. The latency from `estimate`, the likeliest moment of
        the press (by default the middle of its range), goes to standard error."""
        self.assertEqual(start % BUFFER_FRAMES, 0,
                         f"{what}: the sound begins at frame {start}, not at the start of one of "
                         f"the output's buffers of {BUFFER_FRAMES} frames")
        written = watch.write_time(start)
        earliest_latency = written.earliest - press.latest
        latest_latency = written.latest - press.earliest
        self.assertGreaterEqual(latest_latency, -TIMING_TOLERANCE,
                                f"{what}: the sound reached the output before the press (or the "
                                f"output's buffer is not {BUFFER_FRAMES} frames, which the timing "
                                f"of the capture assumes)")
        self.assertLessEqual(earliest_latency, allowance + TIMING_TOLERANCE,
                             f"{what}: the sound reached the output "
                             f"{earliest_latency * 1000:.1f} ms after the press, more than "
                             f"{allowance * 1000:.1f} ms")
        latency = written.middle() - (press.middle() if estimate is None else estimate)
        print(f"{what}: press to first sound frame written {latency * 1000:.1f} ms "
              f"(between {earliest_latency * 1000:.1f} and {latest_latency * 1000:.1f}; "
              f"frame step {watch.step_interval() * 1000:.1f} ms, buffer "
              f"{BUFFER_SECONDS * 1000:.1f} ms)", file=sys.stderr)


def run_headless(test: SoundCheck, output: OutputFormat, seed: int, presses: str, frames: int):
    """Runs the program headless with the disk driver and the watch; returns the capture,
    the trace and the watch."""
    arguments = ["--headless", "--seed", str(seed), "--frames", str(frames), "--press", presses,
                 "--trace", "trace.jsonl"]
    with Program(arguments, audio=Audio.DISK, environment=output_environment(output)) as program:
        with CaptureWatch(program, output) as watch:
            result = program.wait(RUN_TIMEOUT)
        test.assertEqual(result.exit_code, 0, result.stderr)
        with open(program.audio_file, "rb") as file:
            capture = output.read(file.read())
        records = harness.read_trace(program.file("trace.jsonl"))
    test.assertEqual(len(records), frames)
    return capture, records, watch


def traced_sounds(records: list) -> list:
    return [(record["step"], record["sound"]) for record in records if record["sound"] is not None]


class HeadlessPress(SoundCheck):
    """--press in headless mode: the capture is silence, then exactly the drawn sound."""

    def assert_headless_start(self, watch: CaptureWatch, start: int, step: int,
                              what: str) -> None:
        # A headless step takes microseconds and writes its trace line right after it has
        # started the sound, so that line's moment is the likeliest moment of the press.
        self.assert_started_in_time(watch, start, watch.step_moment(step), BUFFER_SECONDS, what,
                                    estimate=watch.steps[step].middle())

    def test_one_press_plays_the_drawn_sound_once_and_in_time(self):
        # (format, seed, press step, sound that seed draws there): every sound, both formats.
        cases = [(UNSIGNED_8, 1, 150, 0), (SIGNED_16, 4, 150, 2)]
        for output, seed, press, drawn in cases:
            with self.subTest(format=output.sdl_name, seed=seed):
                sound = sound_samples(drawn)
                # Frame steps come every 2 ms or more, so 700 more steps outlast the sound.
                capture, records, watch = run_headless(self, output, seed, str(press), press + 700)
                self.assertEqual(traced_sounds(records), [(press, drawn)])
                start = self.sound_start(capture, output, sound)
                self.assertGreaterEqual(len(capture), start + len(sound) + BUFFER_FRAMES,
                                        "the run ended before the sound did")
                self.assert_capture(capture, output.mix([(start, sound)], len(capture)),
                                    f"{SOUND_NAMES[drawn]} alone")
                self.assert_headless_start(watch, start, press,
                                           f"headless {output.sdl_name}, {SOUND_NAMES[drawn]}")

    def test_two_presses_close_together_overlap_without_cutting_off(self):
        # Seed 15 draws "snaretun", the longest sound (1.98 s), at both steps: the second copy
        # starts 30 steps after the first, while the first is still ringing.
        seed, first_press, second_press, drawn = 15, 150, 180, 1
        sound = sound_samples(drawn)
        for output in (UNSIGNED_8, SIGNED_16):
            with self.subTest(format=output.sdl_name):
                capture, records, watch = run_headless(self, output, seed,
                                                       f"{first_press},{second_press}",
                                                       second_press + 1200)
                self.assertEqual(traced_sounds(records),
                                 [(first_press, drawn), (second_press, drawn)])
                first = self.sound_start(capture, output, sound)
                alone = output.mix([(first, sound)], len(capture))
                # The second copy starts where the capture first departs from the first alone,
                # on the grid of the output's buffers (a clamped sum can hide a few frames).
                departure = next((index for index in range(first, len(capture))
                                  if capture[index] != alone[index]), None)
                self.assertIsNotNone(departure, "only one copy of the sound is in the capture")
                second = (departure - leading_silence(sound)) // BUFFER_FRAMES * BUFFER_FRAMES
                self.assertGreater(second, first)
                self.assertGreaterEqual(len(capture), second + len(sound) + BUFFER_FRAMES,
                                        "the run ended before the second copy did")
                self.assert_capture(capture,
                                    output.mix([(first, sound), (second, sound)], len(capture)),
                                    "two overlapping copies of snaretun")
                self.assert_headless_start(watch, first, first_press,
                                           f"headless {output.sdl_name}, first press")
                self.assert_headless_start(watch, second, second_press,
                                           f"headless {output.sdl_name}, second press")


class KeyUnderXvfb(SoundCheck):
    """Space sent by xdotool to the window: silence before, the drawn sound after, in time."""

    def test_space_key_plays_the_drawn_sound(self):
        output = SIGNED_16
        longest = max(len(sound_samples(index)) for index in range(len(SOUND_NAMES)))
        with Display(WindowManager.NONE) as display:
            with Program(["--seed", "3", "--trace", "trace.jsonl"], display=display,
                         audio=Audio.DISK, environment=output_environment(output)) as program:
                with CaptureWatch(program, output) as watch:
                    window = program.wait_for_window()
                    display.command(["xdotool", "windowfocus", "--sync", window])
                    harness.poll(lambda: watch.step_count() >= 30, 5.0,
                                 "the frame steps do not run")
                    # Every buffer below this size was written before the key went down.
                    size_before_key = watch.size()
                    before_key = time.monotonic()
                    display.command(["xdotool", "keydown", "space"])
                    key = Moment(before_key, time.monotonic())
                    # Held down for many frames: still one sound only.
                    time.sleep(0.3)
                    display.command(["xdotool", "keyup", "space"])
                    harness.poll(lambda: watch.sounds, 5.0, "the key press played no sound")
                    # The capture file grows in steps of 4096 bytes: wait until it holds all of
                    # the longest sound after the key and a little silence.
                    wanted = size_before_key + 4096 + \
                        (longest + 4 * BUFFER_FRAMES) * output.bytes_per_sample
                    harness.poll(lambda: watch.size() >= wanted, 10.0,
                                 "the capture does not grow past the sound")
                    program.terminate()
                    result = program.wait()
                self.assertEqual(result.exit_code, 0, result.stderr)
                with open(program.audio_file, "rb") as file:
                    capture = output.read(file.read())
                records = harness.read_trace(program.file("trace.jsonl"))

        sounds = traced_sounds(records)
        self.assertEqual(len(sounds), 1, f"one press, held, gave these sounds: {sounds}")
        step, drawn = sounds[0]
        sound = sound_samples(drawn)
        start = self.sound_start(capture, output, sound)
        self.assertGreaterEqual(start * output.bytes_per_sample, size_before_key,
                                "the sound is in buffers written before the key went down")
        self.assertGreaterEqual(len(capture), start + len(sound), "the capture ends in the sound")
        self.assert_capture(capture, output.mix([(start, sound)], len(capture)),
                            f"{SOUND_NAMES[drawn]} after the Space key")
        interval = watch.step_interval()
        self.assert_started_in_time(watch, start, key, interval + BUFFER_SECONDS,
                                    f"Xvfb, Space key to {SOUND_NAMES[drawn]}")
        # A windowed step waits for the vertical blank when it presents, and the next one
        # starts as soon as that returns: a step begins when the previous step's trace line is
        # written, and its own line comes a frame later.
        step_start = watch.steps[step - 1]
        key_to_step = step_start.middle() - key.middle()
        self.assertLessEqual(step_start.earliest - key.latest, interval + TIMING_TOLERANCE,
                             f"the press was consumed {key_to_step * 1000:.1f} ms after the key, "
                             f"more than a frame step ({interval * 1000:.1f} ms)")
        print(f"Xvfb: Space key to the start of the frame step that consumed it "
              f"{key_to_step * 1000:.1f} ms", file=sys.stderr)
        self.assert_started_in_time(watch, start, watch.step_moment(step), BUFFER_SECONDS,
                                    f"Xvfb, frame step to {SOUND_NAMES[drawn]}",
                                    estimate=step_start.middle())


class NoOutput(unittest.TestCase):
    """Without any sound output the program runs on silently with the same random sequence."""

    def test_no_output_keeps_the_random_sequence(self):
        # Seven presses: single steps, a key held over several steps, presses two steps apart.
        presses = "5,20-24,60,62,64,90,120-121"
        arguments = ["--headless", "--seed", "5", "--frames", "150", "--trace", "trace.jsonl"]
        traces = {}
        captures = {}

        def keep(name):
            def read(program):
                traces[name] = harness.read_trace(program.file("trace.jsonl"))
                captures[name] = None
                if os.path.exists(program.audio_file):
                    with open(program.audio_file, "rb") as file:
                        captures[name] = file.read()
            return read

        environment = output_environment(UNSIGNED_8)
        runs = {
            "disk": harness.run([*arguments, "--press", presses], audio=Audio.DISK,
                                environment=environment, keep=keep("disk")),
            "none": harness.run([*arguments, "--press", presses], audio=Audio.DISK,
                                environment={**environment, "SDL_AUDIODRIVER": "nosuchdriver"},
                                keep=keep("none")),
            "no presses": harness.run(arguments, audio=Audio.DUMMY, keep=keep("no presses")),
        }
        for name, result in runs.items():
            self.assertEqual(result.exit_code, 0, f"{name}: {result.stderr}")
        self.assertEqual(runs["none"].stderr, "", "the missing output was not absorbed silently")
        self.assertIsNone(captures["none"], "a capture was written without an output")
        self.assertTrue(any(byte != UNSIGNED_8.silence for byte in captures["disk"]),
                        "the run with the disk driver played nothing")
        self.assertEqual([step for step, _ in traced_sounds(traces["disk"])],
                         [5, 20, 60, 62, 64, 90, 120])
        self.assertEqual(len(traces["none"]), 150)
        # The presses' draws change the fists' later speeds, so an output that skipped them
        # would show here; each press takes its draw with or without an output.
        self.assertNotEqual([record["fists"] for record in traces["no presses"]],
                            [record["fists"] for record in traces["disk"]])
        self.assertEqual(traces["none"], traces["disk"])


if __name__ == "__main__":
    harness.main()
