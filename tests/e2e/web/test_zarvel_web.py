"""zarvel in a web page (make web), in Debian's headless Chromium, against the desktop program:
for the same seed, frame count and pixel format the canvas holds exactly the pixels of the
desktop's headless screenshot and the page's trace is the desktop's trace; scale=N shows each
of those pixels as an N x N block; and a first press in the page (Space or Z, a click on the
canvas or a finger on it) starts Web Audio, plays the drum the desktop draws for a press at
that frame step, and the drum is heard whole from its start.

    python3 tests/e2e/web/test_zarvel_web.py --program build/app/zarvel [--web-build build-web]
    (or: ctest --test-dir build -L web)

The browser build defaults to build-web/ at the top of the tree (or ZARVEL_WEB_BUILD); its
site/ folder is what is served. Without it the test says so and exits with status 77, which
CTest reports as skipped. Python 3 standard library only.
"""

import json
import os
import sys
import tempfile
import unittest
import wave

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.dirname(here))

import harness  # noqa: E402  (tests/e2e/harness.py: the desktop program, PNG reading)
from browser import Browser, PageServer, take_web_build  # noqa: E402

root = os.path.dirname(os.path.dirname(os.path.dirname(here)))
web_build = os.environ.get("ZARVEL_WEB_BUILD") or os.path.join(root, "build-web")
RUN_TIMEOUT = 60.0
SOUND_NAMES = ("roll2", "snaretun", "cimbroll")  # the sound list's items, by index

# Run in the page before its own scripts: keeps every AudioContext the page makes (whatever
# names the page's minified script gives its own references), and notes what SDL's Web Audio
# output plays (its ScriptProcessorNode's every buffer, once SDL has filled it): the first and
# last sample frames that are not silent, and when the first one was played.
LISTEN_TO_WEB_AUDIO = r"""
(() => {
  const contexts = window.zarvelAudioContexts = [];
  const NativeAudioContext = window.AudioContext;
  window.AudioContext = function (...options) {
    const context = new NativeAudioContext(...options);
    contexts.push(context);
    return context;
  };
  window.AudioContext.prototype = NativeAudioContext.prototype;
  const heard = window.zarvelHeard = { rate: 0, frames: 0, first: null, last: null, firstAt: null };
  const handlerProperty = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, "onaudioprocess");
  const createScriptProcessor = AudioContext.prototype.createScriptProcessor;
  AudioContext.prototype.createScriptProcessor = function () {
    const node = createScriptProcessor.apply(this, arguments);
    Object.defineProperty(node, "onaudioprocess", {
      configurable: true,
      get() { return handlerProperty.get.call(node); },
      set(handler) {
        handlerProperty.set.call(node, function (event) {
          handler.call(this, event);
          const output = event.outputBuffer;
          const channels = [];
          for (let c = 0; c < output.numberOfChannels; ++c) channels.push(output.getChannelData(c));
          heard.rate = output.sampleRate;
          for (let i = 0; i < output.length; ++i) {
            if (!channels.some(samples => samples[i] !== 0)) continue;
            if (heard.first === null) {
              heard.first = heard.frames + i;
              heard.firstAt = performance.now();
            }
            heard.last = heard.frames + i;
          }
          heard.frames += output.length;
        });
      },
    });
    return node;
  };
})();
"""
AUDIO_STATE = "window.zarvelAudioContexts.length === 1 && window.zarvelAudioContexts[0].state"


def desktop_run(directory, options):
    """The desktop program's headless run with these options: its trace records and its
    screenshot (as a harness.Image)."""
    shot, trace = os.path.join(directory, "desktop.png"), os.path.join(directory, "desktop.jsonl")
    arguments = ["--headless", "--screenshot", shot, "--trace", trace]
    for name, value in options.items():
        arguments += ["--" + name, str(value)]
    result = harness.run(arguments, timeout=RUN_TIMEOUT)
    if result.exit_code != 0:
        raise AssertionError(f"the desktop run {arguments} failed ({result.exit_code}): {result.stderr}")
    with open(trace) as file:
        records = [json.loads(line) for line in file]
    return records, harness.read_png(shot)


def query(options):
    return "&".join(f"{name}={value}" for name, value in options.items())


def page_trace(run):
    return [json.loads(entry["line"]) for entry in run["lines"]
            if entry["stream"] == "stdout" and entry["line"].startswith("{")]


def audible_seconds(index):
    """How long the drum `index` sounds: from its first sample that is not silence to its last."""
    with wave.open(os.path.join(root, "media", SOUND_NAMES[index] + ".wav"), "rb") as file:
        samples = file.readframes(file.getnframes())
        rate = file.getframerate()
    loud = [position for position, sample in enumerate(samples) if sample != 128]
    return (loud[-1] - loud[0]) / rate


class ZarvelInTheBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = PageServer(os.path.join(web_build, "site"))
        cls.browser = Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()

    def open(self, options, before_load=None):
        page = self.browser.open(self.server.url("zarvel.html?" + query(options)), before_load=before_load)
        self.addCleanup(page.call, "Page.close")
        return page

    def test_the_canvas_holds_the_desktops_pixels_and_the_page_its_trace(self):
        # 300 steps pass phases 192 and 64, where the title's alpha depends on the last bit of an
        # extended-precision cosine; 16 and 8 bits go through other conversions to the screen.
        cases = [{"frames": 1}, {"frames": 65}, {"frames": 300}, {"frames": 65, "bpp": 16},
                 {"frames": 65, "bpp": 8}]
        for case in cases:
            options = dict(seed=1, **case)
            with self.subTest(**options), tempfile.TemporaryDirectory() as directory:
                expected_trace, expected = desktop_run(directory, options)
                page = self.open(dict(options, trace=1))
                run = page.wait_for_run_end(timeout=RUN_TIMEOUT)
                self.assertEqual(run["exitCode"], 0, run)
                records = page_trace(run)
                self.assertEqual(len(records), options["frames"])
                self.assertTrue(all(record["drawn"] for record in records), "a step did not draw")
                self.assertEqual(records, expected_trace, "the page's trace differs from the desktop's")
                if len(records) > 1:
                    # One step an animation frame (16.7 ms at 60 Hz), not one every 2 ms of the
                    # frame timer: the display's refresh paces the page, as the vertical blank does
                    # on the desktop.
                    times = [entry["at"] for entry in run["lines"]
                             if entry["stream"] == "stdout" and entry["line"].startswith("{")]
                    gaps = sorted(later - earlier for earlier, later in zip(times, times[1:]))
                    self.assertGreater(gaps[len(gaps) // 2], 8.0, "the steps are not paced by the display")
                shot = os.path.join(directory, "canvas.png")
                page.save_canvas_png(shot)
                seen = harness.read_png(shot)
                self.assertEqual((seen.width, seen.height), (276, 90))
                self.assertGreaterEqual(len(expected.colours()), 7, "the desktop picture is too plain to tell")
                # Every pixel, the caption line's rows included: the page carries the desktop's font.
                self.assertEqual(seen.count_differences(expected), 0, "the canvas differs from the desktop")
                # The trace reaches the browser's console too, one line a message.
                logged = [text for kind, text in page.console if kind == "log"]
                self.assertIn(json.dumps(expected_trace[-1], separators=(",", ":")), logged)

    def test_a_scaled_page_shows_each_pixel_as_a_block(self):
        with tempfile.TemporaryDirectory() as directory:
            _, expected = desktop_run(directory, {"seed": 3, "frames": 20})
            page = self.open({"seed": 3, "frames": 20, "scale": 3})
            self.assertEqual(page.wait_for_run_end(timeout=RUN_TIMEOUT)["exitCode"], 0)
            size = page.evaluate("[canvas.width, canvas.height, canvas.getBoundingClientRect().width,"
                                 " canvas.getBoundingClientRect().height]")
            self.assertEqual(size, [276, 90, 828, 270])
            box = page.evaluate("(r => [r.left, r.top])(canvas.getBoundingClientRect())")
            shot = os.path.join(directory, "page.png")
            with open(shot, "wb") as file:
                file.write(page.screenshot_png((box[0], box[1], 828, 270)))
            seen = harness.read_png(shot)
            blocks = sum(1 for y in range(seen.height) for x in range(seen.width)
                         if seen.pixel(x, y) != expected.pixel(x // 3, y // 3))
            self.assertEqual(blocks, 0, "the page does not show the canvas as crisp 3 x 3 blocks")

    def test_the_first_press_starts_the_sound_and_plays_the_desktops_drum_whole(self):
        # The Space or Z key, the canvas pressed with the mouse, or a finger on it (a telephone's):
        # what the line under the canvas tells.
        for gesture in ("Space", "KeyZ", "click", "tap"):
            with self.subTest(gesture=gesture), tempfile.TemporaryDirectory() as directory:
                options = {"seed": 5, "frames": 150}
                page = self.open(dict(options, trace=1), before_load=LISTEN_TO_WEB_AUDIO)
                page.poll("window.zarvelRun.lines.filter(entry => entry.stream === 'stdout').length >= 20",
                          RUN_TIMEOUT, "the page drew no twenty frames")
                self.assertEqual(page.evaluate(AUDIO_STATE), "suspended", "Web Audio ran before any gesture")
                pressed_at = page.evaluate("performance.now()")
                box = page.evaluate("(r => [r.left, r.top])(canvas.getBoundingClientRect())")
                if gesture == "click":
                    page.press_mouse(box[0] + 100, box[1] + 40, hold=0.2)
                elif gesture == "tap":
                    page.tap(box[0] + 100, box[1] + 40, hold=0.05)
                else:
                    page.press_key(gesture, hold=0.2)
                page.poll(f"({AUDIO_STATE}) === 'running'", 5, "the press did not start Web Audio")
                run = page.wait_for_run_end(timeout=RUN_TIMEOUT)
                self.assertEqual(run["exitCode"], 0, run)

                records = page_trace(run)
                pressed = [record for record in records if record["sound"] is not None]
                self.assertEqual(len(pressed), 1, "one press, held for a few steps, plays once")
                step, sound = pressed[0]["step"], pressed[0]["sound"]
                self.assertGreaterEqual(step, 20)
                # The desktop, told that Space is down at that step, draws the same sound, and
                # its whole run is the page's.
                expected_trace, _ = desktop_run(directory, dict(options, press=step))
                self.assertEqual(records, expected_trace)

                heard = page.evaluate("window.zarvelHeard")
                self.assertIsNotNone(heard["first"], "nothing was heard")
                self.assertGreater(heard["firstAt"], pressed_at, "sound before the press")
                self.assertLess(heard["firstAt"] - pressed_at, 250, "the drum started late")
                # The drum is heard whole: its first sound to its last, at the output's rate.
                played = (heard["last"] - heard["first"]) / heard["rate"]
                self.assertAlmostEqual(played, audible_seconds(sound), delta=0.005,
                                       msg=f"{SOUND_NAMES[sound]} was not heard whole")


def main():
    global web_build
    arguments = list(sys.argv)
    web_build = take_web_build(arguments, web_build, [os.path.join("site", "zarvel.wasm")])
    sys.argv = arguments
    harness.main()


if __name__ == "__main__":
    main()
