"""zarvel's page (make web's site folder, as it is served) beside its peers, in Debian's
headless Chromium with the cache off: what a visit fetches from the server, gzipped, file by
file and in all (the page's own requests and the service worker's, which keeps every file of the
site but its notices: the manifest, the icons and sw.js itself count too), against the limit of 300 KB (300,000
bytes); when its first frame reaches the canvas against an SDL2 hello page built with the same
emscripten, libraries and flags, which opens the sound output at its start as the toy does
(peers/sdl-hello.html; shown without it too); and the work it costs a second against a
plain page that puts the same canvas with putImageData on every animation frame
(peers/put-image-data.html). Each timing is the median of nine loads, the three pages taking
turns. Every figure is printed, the peers' beside ours. And what a frame puts on the canvas:
after the first, only the parts that changed, from the one ImageData.

    python3 tests/e2e/web/test_web_weight.py [--web-build build-web]
    (or: ctest --test-dir build -L web)

The weight is asserted against its goal, 300 KB, and against a ceiling a little above what a
visit fetches now, so that what the page has shed stays shed (the stored sounds, which do not
compress, are a fifth of it). The timings are printed against their goals (first frame at most
1.2 x the hello's, work a second at most 1.1 x the plain page's) and asserted only against a
wide ceiling, TIMING_CEILING x the peer's, that a machine's load does not reach but a page that
waits or spins in its frames does. Without the browser build the test exits with status 77,
which CTest reports as skipped. Python 3 standard library only.
"""

import gzip
import os
import re
import statistics
import sys
import time
import unittest
import urllib.parse

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)

from browser import Browser, PageServer, take_web_build  # noqa: E402

root = os.path.dirname(os.path.dirname(os.path.dirname(here)))
web_build = os.environ.get("ZARVEL_WEB_BUILD") or os.path.join(root, "build-web")
LIMIT = 300_000              # bytes, gzipped, everything the page loads: the goal
CEILING = 298_000            # bytes, gzipped: what a visit fetches now (295,816), with a little room
FIRST_FRAME_GOAL = 1.2       # x the SDL2 hello page's first frame
WORK_GOAL = 1.1              # x the putImageData page's work a second
TIMING_CEILING = 4.0         # x the peer's: the timings fail only beyond it
LOADS = 9
WORK_WINDOW = 2.0            # seconds of running measured after each load's first frame

# Run in each page before its own scripts: when the canvas first receives pixels (SDL's window
# surface and software renderer, and the plain page, all put them with putImageData).
NOTE_FIRST_FRAME = r"""
(() => {
  const first = window.zarvelFirstFrame = { at: null };
  for (const name of ["putImageData", "drawImage"]) {
    const original = CanvasRenderingContext2D.prototype[name];
    CanvasRenderingContext2D.prototype[name] = function () {
      if (first.at === null) first.at = performance.now();
      return original.apply(this, arguments);
    };
  }
})();
"""


def gzipped_size(path):
    with open(path, "rb") as file:
        return len(gzip.compress(file.read(), compresslevel=9))


# A request as the page server logs it: 127.0.0.1 - - [date] "GET /zarvel.html?seed=1 HTTP/1.1" 200 -
SERVED = re.compile(r'"GET (\S+) HTTP/[0-9.]+" 200 ')


def server_log_size(server):
    return os.fstat(server.log.fileno()).st_size


def served_since(server, offset):
    """The paths (in the server's folder) it served with 200 since its log was `offset` bytes
    long. Read with pread: the server writes its log through the same file offset."""
    size = server_log_size(server)
    text = os.pread(server.log.fileno(), size - offset, offset).decode(errors="replace")
    paths = []
    for match in SERVED.finditer(text):
        path = urllib.parse.unquote(urllib.parse.urlsplit(match.group(1)).path).lstrip("/")
        if path not in paths:
            paths.append(path)
    return paths


class Load:
    """One page loaded in a fresh tab with the cache off and service workers bypassed (each load
    fetches from our server, as a first visit does): the files the server gave it (its own
    requests and its service worker's), when its first frame came, and the work it did in a
    window of running."""

    def __init__(self, browser, server, folder, path):
        page = browser.open("about:blank")
        self.page = page
        page.call("Network.enable")
        page.call("Network.setCacheDisabled", {"cacheDisabled": True})
        page.call("Network.setBypassServiceWorker", {"bypass": True})
        page.call("Performance.enable", {"timeDomain": "timeTicks"})
        page.call("Page.addScriptToEvaluateOnNewDocument", {"source": NOTE_FIRST_FRAME})
        self.server, self.folder = server, folder
        self.log_start = server_log_size(server)
        page.navigate(server.url(path), timeout=30)
        self.first_frame = page.poll("window.zarvelFirstFrame.at", 30, f"{path} drew no frame")

    def files(self):
        """The files the server gave this load so far: their paths in its folder (data: URLs
        and the like are in the page already). Loads take turns, so each server's log since
        this load began is this load's alone."""
        return served_since(self.server, self.log_start)

    def work(self, seconds):
        """The page's main-thread work (Chromium's TaskDuration) a second of running, and the
        browser's processes' CPU time a second, over `seconds` of running."""
        def sample():
            metrics = {m["name"]: m["value"] for m in self.page.call("Performance.getMetrics")["metrics"]}
            processes = self.page.browser.call("SystemInfo.getProcessInfo")["processInfo"]
            return metrics["Timestamp"], metrics["TaskDuration"], sum(p["cpuTime"] for p in processes)

        start = sample()
        time.sleep(seconds)
        end = sample()
        elapsed = end[0] - start[0]
        return (end[1] - start[1]) / elapsed, (end[2] - start[2]) / elapsed

    def close(self):
        self.page.call("Page.close")


class ThePageBesideItsPeers(unittest.TestCase):
    PAGES = {
        "zarvel": ("site", "zarvel.html"),
        "SDL2 hello": ("peers", "sdl-hello.html"),
        "  no sound": ("peers", "sdl-hello.html?no-sound"),
        "putImageData": ("peers", "put-image-data.html"),
    }

    @classmethod
    def setUpClass(cls):
        cls.servers = {}
        for name, (sub, _) in cls.PAGES.items():
            folder = os.path.join(web_build, sub) if sub else web_build
            if folder not in cls.servers:
                cls.servers[folder] = PageServer(folder)
        cls.browser = Browser()
        cls.loads = {name: [] for name in cls.PAGES}
        cls.files = {}
        try:
            for _ in range(LOADS):
                for name, (sub, path) in cls.PAGES.items():
                    folder = os.path.join(web_build, sub) if sub else web_build
                    load = Load(cls.browser, cls.servers[folder], folder, path)
                    try:
                        time.sleep(1.0)  # past the start's own work (and the browser's compiling)
                        task, cpu = load.work(WORK_WINDOW)
                        cls.loads[name].append((load.first_frame, task, cpu))
                        # Every file any load was given (the first, in a fresh profile, is
                        # given the service worker's too: it keeps the site's files).
                        known = cls.files.setdefault(name, [])
                        for path in load.files():
                            if path not in (file for file, _ in known):
                                known.append((path, os.path.join(folder, path)))
                    finally:
                        load.close()
        except BaseException:
            cls.tearDownClass()
            raise
        cls.report()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        for server in cls.servers.values():
            server.close()

    @classmethod
    def median(cls, name, index):
        return statistics.median(load[index] for load in cls.loads[name])

    @classmethod
    def weight(cls, name):
        return sum(gzipped_size(path) for _, path in cls.files[name])

    @classmethod
    def report(cls):
        print(f"\nChromium {cls.browser.version.get('product')}, cache off, median of {LOADS} loads:")
        print(f"{'page':14} {'gzipped':>9} {'bytes':>9} {'first frame':>12} {'main thread':>12} {'all processes':>14}")
        for name in cls.PAGES:
            size = sum(os.path.getsize(path) for _, path in cls.files[name])
            print(f"{name:14} {cls.weight(name):9d} {size:9d} {cls.median(name, 0):9.1f} ms"
                  f" {cls.median(name, 1) * 1000:7.1f} ms/s {cls.median(name, 2) * 1000:9.1f} ms/s")
        for file, path in cls.files["zarvel"]:
            print(f"  zarvel's {file:22} {gzipped_size(path):9d} {os.path.getsize(path):9d}")
        print(f"first frame {cls.median('zarvel', 0) / cls.median('SDL2 hello', 0):.2f} x the SDL2 hello's"
              f" (goal {FIRST_FRAME_GOAL}; {cls.median('zarvel', 0) / cls.median('  no sound', 0):.2f} x"
              f" the hello's without sound); work a second {cls.work_ratio():.2f} x the putImageData page's"
              f" (goal {WORK_GOAL}; all processes {cls.median('zarvel', 2) / cls.median('putImageData', 2):.2f} x)")

    @classmethod
    def work_ratio(cls):
        return cls.median("zarvel", 1) / cls.median("putImageData", 1)

    def loaded(self):
        """What the page loaded, as one line, once it is known to hold the page's own files."""
        names = [file for file, _ in self.files["zarvel"]]
        for expected in ("zarvel.html", "zarvel.js", "zarvel.wasm", "sw.js",
                         "zarvel.webmanifest", "icons/zarvel-192.png"):
            self.assertIn(expected, names, "the page did not load its own file")
        return ", ".join(f"{file} {gzipped_size(path)}" for file, path in self.files["zarvel"])

    def test_everything_the_page_loads_weighs_no_more_than_it_does_now(self):
        loaded = self.loaded()
        self.assertLessEqual(self.weight("zarvel"), CEILING, "the page grew: " + loaded)

    def test_everything_the_page_loads_weighs_at_most_300_kb_gzipped(self):
        loaded = self.loaded()
        self.assertLessEqual(self.weight("zarvel"), LIMIT, "the page loads more than 300 KB gzipped: " + loaded)

    def test_the_first_frame_comes_within_the_ceiling_of_an_sdl2_hellos(self):
        ratio = self.median("zarvel", 0) / self.median("SDL2 hello", 0)
        self.assertLessEqual(ratio, TIMING_CEILING, f"the first frame came {ratio:.2f} x the SDL2 hello's")

    def test_a_second_of_running_costs_within_the_ceiling_of_putting_the_canvas(self):
        ratio = self.work_ratio()
        self.assertLessEqual(ratio, TIMING_CEILING, f"a second costs {ratio:.2f} x the putImageData page's")


# Run in the page before its own scripts: every putImageData of each animation frame (its
# ImageData and the pixels it names: all of the image, or the dirty rectangle's).
NOTE_PUTS = r"""
(() => {
  const puts = window.zarvelPuts = { frames: [], images: [] };
  let frame = [];
  const requestAnimationFrame = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = function (callback) {
    return requestAnimationFrame(function (at) {
      frame = [];
      puts.frames.push(frame);
      return callback(at);
    });
  };
  const putImageData = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, x, y, ...dirty) {
    if (!puts.images.includes(image)) puts.images.push(image);
    frame.push(dirty.length === 4 ? dirty[2] * dirty[3] : image.width * image.height);
    return putImageData.apply(this, arguments);
  };
})();
"""


class TheCanvasUpload(unittest.TestCase):
    """What a frame costs to put on the canvas: only what changed, from one ImageData."""

    def test_a_frame_puts_only_what_changed_from_one_image(self):
        with PageServer(os.path.join(web_build, "site")) as server, Browser() as browser:
            page = browser.open(server.url("zarvel.html?seed=1&frames=120"), before_load=NOTE_PUTS)
            self.assertEqual(page.wait_for_run_end(timeout=30)["exitCode"], 0)
            puts = page.evaluate("({ frames: window.zarvelPuts.frames.map(f => f.reduce((a, b) => a + b, 0)),"
                                 " images: window.zarvelPuts.images.length })")
        drawn = [pixels for pixels in puts["frames"] if pixels > 0]
        self.assertGreaterEqual(len(drawn), 100, "the page drew too few frames to tell")
        self.assertEqual(puts["images"], 1, "a new ImageData was made after the first")
        # The fists' old and new places, the title and the caption: a part of the canvas each
        # frame, never all of it again (a repaint would, and none comes here).
        whole = [pixels for pixels in drawn[1:] if pixels >= 276 * 90]
        self.assertEqual(whole, [], f"{len(whole)} of {len(drawn) - 1} frames put the whole canvas again")


def main():
    global web_build
    arguments = list(sys.argv)
    web_build = take_web_build(arguments, web_build, [os.path.join("site", "zarvel.wasm"),
                                                      os.path.join("peers", "sdl-hello.wasm")])
    sys.argv = arguments
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
