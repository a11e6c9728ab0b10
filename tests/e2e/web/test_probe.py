"""The browser build of the probe (web/probe/): the canvas holds exactly the pixels the desktop
build shows for the same options, a Space pressed through the browser reaches the program, and
that first press also starts its sound (browsers hold Web Audio until a user gesture).

    web/probe/build && python3 tests/e2e/web/test_probe.py [--build FOLDER]

FOLDER (default build-web-probe/ at the top of the tree) holds probe.html, probe.js, probe.wasm,
probe.data and native/probe. Python 3 standard library only.
"""

import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.dirname(here))

import harness  # noqa: E402  (tests/e2e/harness.py: PNG reading and image comparison)
from browser import Browser, PageServer  # noqa: E402

build_folder = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(here))), "build-web-probe")


def read_ppm(path):
    """A binary PPM (P6, 8 bits a sample) as a harness.Image."""
    with open(path, "rb") as file:
        data = file.read()
    match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    if not match:
        raise ValueError(f"{path} is not an 8-bit binary PPM")
    width, height = int(match.group(1)), int(match.group(2))
    rgb = data[match.end():match.end() + width * height * 3]
    if len(rgb) != width * height * 3:
        raise ValueError(f"{path} is short")
    return harness.Image(width, height, rgb)


def desktop_font():
    """The file fontconfig gives the desktop for the caption's family (the one the page embeds)."""
    return subprocess.run(["fc-match", "-f", "%{file}", "MS Sans Serif"], check=True, capture_output=True,
                          text=True, timeout=10).stdout


def desktop_picture(directory, options):
    """The last frame of the desktop probe with these options, as it showed it."""
    dump = os.path.join(directory, "native.ppm")
    environment = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    arguments = [os.path.join(build_folder, "native", "probe"), "--font", desktop_font(), "--dump", dump]
    for name, value in options.items():
        arguments += ["--" + name, str(value)]
    result = subprocess.run(arguments, env=environment, capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        raise AssertionError(f"the desktop probe failed ({result.returncode}): {result.stderr}")
    return read_ppm(dump)


def query(options):
    return "&".join(f"{name}={value}" for name, value in options.items())


def trace_records(run):
    return [json.loads(entry["line"]) for entry in run["lines"]
            if entry["stream"] == "stdout" and entry["line"].startswith("{")]


def stderr_line(run, pattern):
    for entry in run["lines"]:
        if entry["stream"] == "stderr":
            match = re.search(pattern, entry["line"])
            if match:
                return match
    return None


class ProbeInTheBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.isfile(os.path.join(build_folder, "probe.wasm")):
            raise unittest.SkipTest(f"no browser build in {build_folder}: run web/probe/build first")
        cls.server = PageServer(build_folder)
        cls.browser = Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()

    def test_the_canvas_holds_the_desktop_pixels(self):
        # Text sizes 10 and 12 set glyphs where HarfBuzz's shaping and FreeType's kerning part ways,
        # so they also show that the caption is shaped as on the desktop.
        cases = [
            {"seed": 1, "frames": 65, "scale": 2, "text-size": 9},
            {"seed": 7, "frames": 3, "scale": 1, "text-size": 10},
            {"seed": 12345, "frames": 30, "scale": 3, "text-size": 12},
        ]
        for options in cases:
            with self.subTest(**options), tempfile.TemporaryDirectory() as directory:
                expected = desktop_picture(directory, options)
                page = self.browser.open(self.server.url("probe.html?" + query(options)))
                run = page.wait_for_run_end(timeout=30)
                self.assertEqual(run["exitCode"], 0, run)
                self.assertEqual(len(trace_records(run)), 0, "no trace was asked for")
                shot = os.path.join(directory, "canvas.png")
                page.save_canvas_png(shot)
                seen = harness.read_png(shot)
                self.assertEqual((seen.width, seen.height), (276 * options["scale"], 90 * options["scale"]))
                self.assertGreater(len(expected.colours()), 200, "the desktop picture is too plain to tell")
                self.assertEqual(seen.count_differences(expected), 0, "the canvas differs from the desktop")

    def test_a_space_press_reaches_the_program_and_starts_its_sound(self):
        page = self.browser.open(self.server.url("probe.html?seed=2&frames=120&trace=1"))
        page.poll("window.zarvelRun.lines.filter(entry => entry.stream === 'stdout').length >= 10", 10,
                  "the probe drew no ten frames")
        audio_state = "Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state"
        self.assertEqual(page.evaluate(audio_state), "suspended", "Web Audio ran before any gesture")
        page.press_key("Space", hold=0.25)
        page.poll(f"({audio_state}) === 'running'", 5, "the press did not start Web Audio")
        run = page.wait_for_run_end(timeout=30)
        self.assertEqual(run["exitCode"], 0, run)

        pressed = stderr_line(run, r"Space pressed at frame (\d+)")
        self.assertIsNotNone(pressed, run["lines"])
        first_down = int(pressed.group(1))
        records = trace_records(run)
        self.assertEqual([record["frame"] for record in records], list(range(1, 121)))
        down = [record["frame"] for record in records if record["space"]]
        self.assertGreaterEqual(first_down, 10)
        self.assertEqual(down[0], first_down)
        # Held for a quarter of a second: some frames down, then up again until the end.
        self.assertEqual(down, list(range(first_down, down[-1] + 1)))
        self.assertLess(down[-1], 120)
        played = stderr_line(run, r"tone of (\d+) bytes played by frame (\d+)")
        self.assertIsNotNone(played, "the tone never left the queue: Web Audio did not pull it")
        self.assertGreater(int(played.group(2)), first_down)


def main():
    global build_folder
    if "--build" in sys.argv:
        index = sys.argv.index("--build")
        build_folder = os.path.abspath(sys.argv[index + 1])
        del sys.argv[index:index + 2]
    unittest.main()


if __name__ == "__main__":
    main()
