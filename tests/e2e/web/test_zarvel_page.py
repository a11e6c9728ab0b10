"""zarvel's page as a visitor meets it (make web's site folder, in Debian's headless Chromium):
the canvas fitted to the window at the largest whole scale, crisply, and fitted again when the
window changes; a bad URL option shown on the page as the desktop prints it; a page opened as a
file saying that it must be served; a second visit that works with the server gone (the service
worker); the manifest and its icons (the fist, crisp); and a page behind others (hidden, or its
window's focus lost) that takes no steps and is silent, as the desktop window is behind others.

    python3 tests/e2e/web/test_zarvel_page.py --program build/app/zarvel [--web-build build-web]
    (or: ctest --test-dir build -L web)

Without the browser build the test says so and exits with status 77 (CTest: skipped).
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.dirname(here))

import harness  # noqa: E402
from browser import Browser, PageServer, take_web_build  # noqa: E402
import test_zarvel_web as web  # noqa: E402  (the desktop's runs, the trace, the listener)

RUN_TIMEOUT = 60.0
# npm's lighthouse, as scripts/install-web-deps puts it in the cache (or ZARVEL_LIGHTHOUSE).
LIGHTHOUSE = os.environ.get("ZARVEL_LIGHTHOUSE") or os.path.join(
    os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"),
    "zarvel", "lighthouse", "node_modules", ".bin", "lighthouse")
AUDITED = ("accessibility", "best-practices", "seo")
STEPS = "window.zarvelRun.lines.filter(entry => entry.stream === 'stdout' && entry.line.startsWith('{')).length"
CANVAS_BOX = "(r => [r.left, r.top, r.width, r.height])(canvas.getBoundingClientRect())"
BELOW_BOX = "(r => [r.left, r.top, r.width, r.height])(document.getElementById('below').getBoundingClientRect())"
MESSAGE = "(m => [getComputedStyle(m).display, m.textContent])(document.getElementById('message'))"


def site():
    return os.path.join(web.web_build, "site")


class ThePage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = PageServer(site())
        cls.browser = Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()

    def open(self, url, before_load=None):
        page = self.browser.open(url, before_load=before_load)
        self.addCleanup(page.call, "Page.close")
        return page

    def test_the_canvas_is_centred_at_the_largest_whole_scale_and_refitted(self):
        # (width, height, device pixel ratio, mobile), and the canvas pixel's size in device
        # pixels there: a telephone, a 1920 x 1080 screen, the same window made smaller.
        cases = [((390, 844, 3, True), 4), ((1920, 1080, 1, False), 6), ((800, 600, 1, False), 2)]
        # A run that has ended: its last frame stays on the canvas, still, for the screenshots.
        page = self.open(self.server.url("zarvel.html?seed=3&frames=20"))
        self.assertEqual(page.wait_for_run_end(timeout=RUN_TIMEOUT)["exitCode"], 0)
        for (width, height, ratio, mobile), pixels in cases:
            with self.subTest(width=width, height=height, ratio=ratio):
                page.call("Emulation.setDeviceMetricsOverride", {
                    "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": mobile})
                expected = [276 * pixels / ratio, 90 * pixels / ratio]
                page.poll(f"(r => r.width === {expected[0]} && r.height === {expected[1]})"
                          "(canvas.getBoundingClientRect())", 5, f"the canvas was not fitted to {width} x {height}")
                left, top, shown_width, shown_height = page.evaluate(CANVAS_BOX)
                below = page.evaluate(BELOW_BOX)
                # All of it in the window, with the line under it; centred across, to a device pixel.
                self.assertGreaterEqual(left, 0)
                self.assertGreaterEqual(top, 0)
                self.assertLessEqual(below[1] + below[3], height)
                self.assertAlmostEqual(left, (width - shown_width) / 2, delta=1 / ratio)
                self.assertAlmostEqual(below[1], top + shown_height, delta=1 / ratio)
                # Whole device pixels, and one more a canvas pixel would not fit.
                self.assertEqual((left * ratio) % 1, 0)
                self.assertEqual((top * ratio) % 1, 0)
                self.assertTrue(276 * (pixels + 1) > width * ratio or 90 * (pixels + 1) > (height - below[3]) * ratio)
                self.assertEqual(page.evaluate("[canvas.width, canvas.height]"), [276, 90])
                if ratio == 1:
                    # Crisp: the screenshot is every canvas pixel as a pixels x pixels block.
                    with tempfile.TemporaryDirectory() as directory:
                        shot, own = os.path.join(directory, "page.png"), os.path.join(directory, "canvas.png")
                        with open(shot, "wb") as file:
                            file.write(page.screenshot_png((left, top, shown_width, shown_height)))
                        page.save_canvas_png(own)
                        seen, canvas = harness.read_png(shot), harness.read_png(own)
                        self.assertEqual(seen.count_differences(canvas.blown_up(pixels)), 0,
                                         "the page does not show the canvas in crisp blocks")

    def test_a_bad_option_is_shown_on_the_page_as_the_desktop_prints_it(self):
        for option, value in (("seed", "abc"), ("frames", "-1"), ("bpp", "7")):
            with self.subTest(option=option, value=value):
                desktop = harness.run(["--headless", "--" + option, value], timeout=RUN_TIMEOUT)
                self.assertNotEqual(desktop.exit_code, 0)
                line = desktop.stderr.strip()
                self.assertEqual(len(line.splitlines()), 1, desktop.stderr)
                page = self.open(self.server.url(f"zarvel.html?{option}={value}"))
                run = page.wait_for_run_end(timeout=RUN_TIMEOUT)
                self.assertEqual(run["exitCode"], desktop.exit_code)
                shown = page.poll(MESSAGE + "[0] === 'block' && " + MESSAGE, 5, "no message on the page")
                self.assertEqual(shown[1], line)
                self.assertEqual(page.evaluate("getComputedStyle(canvas).display"), "none")

    def test_a_page_opened_as_a_file_says_it_must_be_served(self):
        page = self.open("file://" + os.path.join(site(), "zarvel.html"))
        shown = page.poll(MESSAGE + "[0] === 'block' && " + MESSAGE, 10, "no message on the page")
        self.assertRegex(shown[1], r"^zarvel: this page must be served\b.*$")
        self.assertEqual([text for kind, text in page.console if kind == "error"], [])
        self.assertEqual(page.exceptions, [])

    def test_a_second_visit_works_with_the_server_gone(self):
        options = {"seed": 7, "frames": 30}
        with tempfile.TemporaryDirectory() as directory:
            _, expected = web.desktop_run(directory, options)
            server = PageServer(site())
            try:
                url = server.url("zarvel.html?" + web.query(options))
                page = self.open(url)
                self.assertEqual(page.wait_for_run_end(timeout=RUN_TIMEOUT)["exitCode"], 0)
                kept = page.poll("navigator.serviceWorker.ready.then(() => caches.keys()).then(names =>"
                                 " names.length === 1 && caches.open(names[0]).then(cache => cache.keys())"
                                 ".then(requests => requests.map(request => new URL(request.url).pathname)))",
                                 20, "the service worker kept no files")
                with urllib.request.urlopen(server.url("sw.js")) as answer:
                    source = answer.read().decode()
                files = json.loads(source.split("const FILES = ", 1)[1].split(";", 1)[0])
                self.assertEqual(sorted(kept), sorted("/" + name for name in files))
                self.assertTrue({"zarvel.html", "zarvel.js", "zarvel.wasm"} <= set(files))
            finally:
                server.close()
            with self.assertRaises(OSError):
                urllib.request.urlopen(url, timeout=2)
            page.call("Network.enable")
            page.call("Network.setCacheDisabled", {"cacheDisabled": True})
            page.navigate(url)
            run = page.wait_for_run_end(timeout=RUN_TIMEOUT)
            self.assertEqual(run["exitCode"], 0, run)
            self.assertTrue(page.evaluate("navigator.serviceWorker.controller !== null"))
            shot = os.path.join(directory, "canvas.png")
            page.save_canvas_png(shot)
            self.assertEqual(harness.read_png(shot).count_differences(expected), 0,
                             "the page kept for offline draws other pixels")

    def test_the_manifest_names_the_toy_and_its_crisp_fist_icons(self):
        page = self.open(self.server.url("zarvel.html?frames=1"))
        page.wait_for_run_end(timeout=RUN_TIMEOUT)
        manifest = page.call("Page.getAppManifest")
        self.assertEqual(manifest["errors"], [])
        data = json.loads(manifest["data"])
        self.assertEqual(data["name"], "ZARVEL!")
        self.assertTrue(data["background_color"] and data["theme_color"])
        pngs = {icon["sizes"]: icon["src"] for icon in data["icons"] if icon["type"] == "image/png"}
        self.assertEqual(set(pngs), {"192x192", "512x512"})
        favicon = page.evaluate("document.querySelector('link[rel=icon][type=\"image/png\"]').href")
        with tempfile.TemporaryDirectory() as directory:
            def fetched(url, name):
                path = os.path.join(directory, name)
                with urllib.request.urlopen(url) as answer, open(path, "wb") as file:
                    file.write(answer.read())
                return harness.read_png(path)
            fist = fetched(favicon, "favicon.png")
            self.assertEqual((fist.width, fist.height), (32, 32))
            self.assertGreaterEqual(len(fist.colours()), 2)
            for sizes, source in pngs.items():
                with self.subTest(sizes=sizes):
                    icon = fetched(self.server.url(source), "icon.png")
                    size = int(sizes.split("x")[0])
                    self.assertEqual((icon.width, icon.height), (size, size))
                    # Crisp: the 32 x 32 fist, each pixel a whole block, no colour blended in.
                    self.assertEqual(icon.count_differences(fist.blown_up(size // 32)), 0)
        for name in ("SDL2", "DejaVu"):
            with urllib.request.urlopen(page.evaluate("document.querySelector('a[href=\"notices.txt\"]').href")) as answer:
                notices = answer.read().decode()
            self.assertIn(f"==== {name}", notices)

    @unittest.skipUnless(os.access(LIGHTHOUSE, os.X_OK), "no lighthouse (scripts/install-web-deps installs it)")
    def test_lighthouse_gives_the_page_full_marks(self):
        # Lighthouse starts its own chromium (Debian's), headless, on the loopback server.
        flags = "--headless=new --disable-gpu --no-first-run"
        if os.geteuid() == 0:
            flags += " --no-sandbox"
        with tempfile.TemporaryDirectory() as directory:
            report = os.path.join(directory, "report.json")
            environment = dict(os.environ, CHROME_PATH=os.environ.get("ZARVEL_CHROMIUM") or shutil.which("chromium"))
            result = subprocess.run(
                [LIGHTHOUSE, self.server.url("zarvel.html"), "--only-categories=" + ",".join(AUDITED),
                 "--output=json", "--output-path=" + report, "--quiet", "--chrome-flags=" + flags],
                env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                timeout=120, start_new_session=True)
            self.assertEqual(result.returncode, 0, result.stdout.decode(errors="replace")[-2000:])
            with open(report) as file:
                audit = json.load(file)
        scores = {name: audit["categories"][name]["score"] for name in AUDITED}
        print(f"lighthouse {audit['lighthouseVersion']}: " +
              ", ".join(f"{name} {score * 100:.0f}" for name, score in scores.items()), file=sys.stderr)
        failed = [f"{name}: {entry['title']}" for name, entry in audit["audits"].items()
                  if entry.get("score") is not None and entry["score"] < 1
                  and any(ref["id"] == name and ref["weight"] > 0
                          for category in AUDITED for ref in audit["categories"][category]["auditRefs"])]
        self.assertEqual(scores, {name: 1 for name in AUDITED}, failed)

    def test_a_page_behind_others_takes_no_steps_and_is_silent(self):
        options = {"seed": 5, "frames": 2000}
        page = self.open(self.server.url("zarvel.html?" + web.query(dict(options, trace=1))),
                         before_load=web.LISTEN_TO_WEB_AUDIO)
        page.poll(STEPS + " >= 10", RUN_TIMEOUT, "the page drew no ten frames")
        # Behind another tab (hidden), with a drum just started.
        page.press_key("Space", hold=0.05)
        page.poll("window.zarvelHeard.first !== null", 5, "the drum was not heard")
        other = self.browser.open("about:blank")
        other.call("Page.bringToFront")
        self.assertEqual(page.evaluate("document.visibilityState"), "hidden")
        hidden_at = page.evaluate("[window.zarvelHeard.frames, " + STEPS + "]")
        time.sleep(0.6)
        heard = page.evaluate("window.zarvelHeard")
        # What was mixed before the page went behind (a buffer or two) may still play; not the
        # rest of a drum a second long.
        self.assertLess(heard["last"] - hidden_at[0], 2048, "the drum went on playing behind another tab")
        self.assertGreater(heard["frames"] - hidden_at[0], 4096, "the sound output stopped altogether")
        self.assertEqual(page.evaluate(STEPS), hidden_at[1], "steps while hidden")
        other.call("Page.close")
        page.call("Page.bringToFront")
        page.poll(STEPS + f" >= {hidden_at[1] + 10}", 5, "no steps once shown again")
        # In front but its window's focus lost, then back.
        page.evaluate("window.dispatchEvent(new FocusEvent('blur')), 1")
        time.sleep(0.1)
        blurred = page.evaluate(STEPS)
        time.sleep(0.5)
        self.assertEqual(page.evaluate(STEPS), blurred, "steps while the window's focus was lost")
        page.evaluate("window.dispatchEvent(new FocusEvent('focus')), 1")
        page.poll(STEPS + f" >= {blurred + 10}", 5, "no steps once focused again")
        # The steps went on one after the other, none lost or doubled, as on the desktop.
        records = web.page_trace(page.run_state())
        self.assertEqual([record["step"] for record in records], list(range(1, len(records) + 1)))


def main():
    arguments = list(sys.argv)
    web.web_build = take_web_build(arguments, web.web_build, [os.path.join("site", "zarvel.wasm")])
    sys.argv = arguments
    harness.main()


if __name__ == "__main__":
    main()
