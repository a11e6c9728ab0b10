"""Opens a page of ours in headless Chromium and drives it as a person would, for the web tests.

Python 3 standard library only. The browser is Debian's chromium, found on PATH (or named by the
ZARVEL_CHROMIUM environment variable), spoken to through its DevTools protocol over a pipe
(--remote-debugging-pipe: JSON messages ended by a NUL byte on file descriptors 3 and 4), so no
WebSocket client and no browser download is needed. Pages come from a loopback HTTP server.
Everything waits with a deadline, and every process started here is stopped again by its own id.

    from browser import Browser, PageServer

    with PageServer(folder) as server, Browser() as browser:
        page = browser.open(server.url("zarvel.html?seed=1&frames=65&trace=1"))
        run = page.wait_for_run_end(timeout=30)      # window.zarvelRun once exitCode is set
        page.save_canvas_png("shot.png")             # the canvas's pixels, exactly
        page.press_key("Space", hold=0.2)            # keyDown, then keyUp after `hold` seconds
        page.press_mouse(10, 10, hold=0.2)           # the primary button at a point of the page
        page.tap(10, 10, hold=0.2)                   # a finger on a touch screen, the same
        page.screenshot_png(clip=(0, 0, 552, 180))   # the page as shown, at its own pixels
        page.console                                 # every console message: (type, text)

The page tells how its run went through window.zarvelRun (see web/zarvel.html): the program's
arguments, its output lines with their times, and exitCode / error once the run has ended.
"""

import base64
import fcntl
import json
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time


SKIPPED = 77  # CTest's SKIP_RETURN_CODE for the web tests


def take_web_build(arguments, default, needed):
    """The browser build's folder: `--web-build FOLDER`, taken out of `arguments` (a list, changed
    in place), else `default`. Exits with SKIPPED, saying why, when a file of `needed` (paths
    inside that folder) is not there: the tests cannot run without the build."""
    web_build = default
    if "--web-build" in arguments:
        index = arguments.index("--web-build")
        if index + 1 >= len(arguments):
            sys.exit("--web-build needs a folder")
        web_build = os.path.abspath(arguments[index + 1])
        del arguments[index:index + 2]
    for path in needed:
        if not os.path.isfile(os.path.join(web_build, path)):
            print(f"SKIPPED: no {path} in {web_build} (make web builds it)")
            sys.exit(SKIPPED)
    return web_build


class BrowserError(Exception):
    """The browser or the page did something a test cannot go on from."""


def chromium_path():
    """The browser to drive: ZARVEL_CHROMIUM, else chromium (or chromium-browser) on PATH."""
    named = os.environ.get("ZARVEL_CHROMIUM")
    if named:
        return named
    for name in ("chromium", "chromium-browser"):
        found = shutil.which(name)
        if found:
            return found
    raise BrowserError("no chromium on PATH: run scripts/install-web-deps, or set ZARVEL_CHROMIUM")


def _stop(process, grace=3.0):
    """Ends a process this module started (its whole process group), by its own id."""
    if process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait(timeout=grace)


def _above_four(descriptor):
    """The same open file under a descriptor number of 10 or more (the old number is closed)."""
    moved = fcntl.fcntl(descriptor, fcntl.F_DUPFD_CLOEXEC, 10)
    os.close(descriptor)
    return moved


class PageServer:
    """`python3 -m http.server` on 127.0.0.1, on a port it picks itself, serving one folder."""

    def __init__(self, folder, timeout=10.0):
        self.folder = os.path.abspath(folder)
        self.log = tempfile.TemporaryFile(mode="w+")
        self.process = subprocess.Popen(
            [sys.executable, "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", self.folder],
            stdout=subprocess.PIPE, stderr=self.log, stdin=subprocess.DEVNULL, start_new_session=True)
        self.port = None
        # The first line says where it listens: "Serving HTTP on 127.0.0.1 port 43121 (...) ...".
        line = b""
        deadline = time.monotonic() + timeout
        while b"\n" not in line and time.monotonic() < deadline:
            ready, _, _ = select.select([self.process.stdout], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                break
            chunk = os.read(self.process.stdout.fileno(), 4096)
            if not chunk:
                break
            line += chunk
        match = re.search(rb" port (\d+) ", line)
        if not match:
            _stop(self.process)
            raise BrowserError("the page server did not start: %r" % line)
        self.port = int(match.group(1))

    def url(self, path):
        return "http://127.0.0.1:%d/%s" % (self.port, path.lstrip("/"))

    def close(self):
        _stop(self.process)
        self.process.stdout.close()
        self.log.close()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()


class Browser:
    """Headless Chromium with a fresh profile, driven over the DevTools pipe."""

    def __init__(self, timeout=20.0, extra_flags=()):
        self.profile = tempfile.mkdtemp(prefix="zarvel-chromium-")
        self.log_path = os.path.join(self.profile, "chromium.log")
        flags = [
            "--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--no-default-browser-check", "--user-data-dir=" + os.path.join(self.profile, "data"),
            "--remote-debugging-pipe", "--window-size=1024,768",
        ]
        # Chromium will not start as root with its sandbox; users are not root, so only then.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.append("--no-sandbox")
        flags.extend(extra_flags)
        # The browser reads our commands on its fd 3 and writes its answers on its fd 4.
        to_browser_read, self._to_browser = os.pipe()
        self._from_browser, from_browser_write = os.pipe()
        # Their numbers must not be 3 or 4 themselves, or moving one would close the other.
        to_browser_read = _above_four(to_browser_read)
        from_browser_write = _above_four(from_browser_write)

        # bash puts them there (dash takes single-digit descriptors only; and no preexec_fn,
        # as this process may have threads by now).
        redirect = 'exec "$0" "$@" 3<&%d 4>&%d %d<&- %d>&-' % (
            to_browser_read, from_browser_write, to_browser_read, from_browser_write)
        with open(self.log_path, "w") as log:
            self.process = subprocess.Popen(
                ["bash", "-c", redirect, chromium_path(), *flags, "about:blank"],
                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                pass_fds=(to_browser_read, from_browser_write), start_new_session=True)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self._next_id = 0
        self._lock = threading.Lock()
        self._answers = {}
        self._answered = threading.Condition(self._lock)
        self._listeners = []
        self._closed = False
        self._reader = threading.Thread(target=self._read_messages, daemon=True)
        self._reader.start()
        self.version = self.call("Browser.getVersion", timeout=timeout)

    # --- the protocol -----------------------------------------------------------------------

    def _read_messages(self):
        buffer = b""
        while True:
            try:
                chunk = os.read(self._from_browser, 1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                break
            buffer += chunk
            while b"\0" in buffer:
                raw, buffer = buffer.split(b"\0", 1)
                message = json.loads(raw)
                with self._lock:
                    if "id" in message:
                        self._answers[message["id"]] = message
                        self._answered.notify_all()
                    else:
                        for listener in list(self._listeners):
                            listener(message)
        with self._lock:
            self._closed = True
            self._answered.notify_all()

    def log_end(self, lines=15):
        """The last lines the browser wrote (its standard output and error)."""
        try:
            with open(self.log_path, errors="replace") as log:
                return "".join(log.readlines()[-lines:])
        except OSError:
            return "(no log)"

    def listen(self, listener):
        """Calls listener(message) for every event the browser sends (on the reader's thread)."""
        with self._lock:
            self._listeners.append(listener)

    def call(self, method, params=None, session=None, timeout=20.0):
        """Sends one command and returns its result, or raises BrowserError with its error."""
        with self._lock:
            self._next_id += 1
            message_id = self._next_id
        message = {"id": message_id, "method": method, "params": params or {}}
        if session is not None:
            message["sessionId"] = session
        try:
            os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        except OSError as error:
            raise BrowserError("the browser is gone (%s); its log ends: %s" % (error, self.log_end())) from None
        deadline = time.monotonic() + timeout
        with self._lock:
            while message_id not in self._answers:
                left = deadline - time.monotonic()
                if self._closed or left <= 0:
                    raise BrowserError("no answer to %s within %.0f s; the browser's log ends: %s"
                                       % (method, timeout, self.log_end()))
                self._answered.wait(left)
            answer = self._answers.pop(message_id)
        if "error" in answer:
            raise BrowserError("%s failed: %s" % (method, answer["error"].get("message")))
        return answer.get("result", {})

    # --- pages -----------------------------------------------------------------------------

    def open(self, url, timeout=20.0, before_load=None):
        """A new tab, attached, with console and errors collected, navigated to url; the
        JavaScript `before_load`, if given, runs in the page before any script of its own."""
        target = self.call("Target.createTarget", {"url": "about:blank"}, timeout=timeout)["targetId"]
        session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True},
                            timeout=timeout)["sessionId"]
        page = Page(self, session)
        self.listen(page._on_event)
        for domain in ("Runtime.enable", "Page.enable"):
            self.call(domain, session=session, timeout=timeout)
        if before_load:
            page.call("Page.addScriptToEvaluateOnNewDocument", {"source": before_load}, timeout=timeout)
        page.navigate(url, timeout=timeout)
        return page

    def close(self):
        if self.process.poll() is None:
            try:
                self.call("Browser.close", timeout=5.0)
                self.process.wait(timeout=5.0)
            except (BrowserError, subprocess.TimeoutExpired):
                pass
        _stop(self.process)
        for descriptor in (self._to_browser, self._from_browser):
            try:
                os.close(descriptor)
            except OSError:
                pass
        self._reader.join(timeout=5.0)
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()


class Page:
    """One tab: evaluate script, send keys, read the canvas, the console's messages."""

    def __init__(self, browser, session):
        self.browser = browser
        self.session = session
        self.console = []       # (type, text) of every console message, in order
        self.exceptions = []    # the text of every uncaught exception
        self.loaded = threading.Event()

    def _on_event(self, message):
        if message.get("sessionId") != self.session:
            return
        method, params = message.get("method"), message.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(argument.get("value", argument.get("description", "")))
                            for argument in params.get("args", []))
            self.console.append((params.get("type"), text))
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            self.exceptions.append(details.get("exception", {}).get("description") or details.get("text"))
        elif method == "Page.loadEventFired":
            self.loaded.set()

    def call(self, method, params=None, timeout=20.0):
        return self.browser.call(method, params, session=self.session, timeout=timeout)

    def navigate(self, url, timeout=20.0):
        self.loaded.clear()
        result = self.call("Page.navigate", {"url": url}, timeout=timeout)
        if result.get("errorText"):
            raise BrowserError("cannot open %s: %s" % (url, result["errorText"]))
        if not self.loaded.wait(timeout):
            raise BrowserError("%s did not finish loading within %.0f s" % (url, timeout))

    def evaluate(self, expression, timeout=20.0):
        """The value of a JavaScript expression in the page (promises awaited)."""
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, timeout=timeout)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            raise BrowserError("%s threw: %s" % (expression, details.get("exception", {}).get(
                "description") or details.get("text")))
        return result.get("result", {}).get("value")

    def poll(self, expression, timeout, message, interval=0.05):
        """The first truthy value of expression, or BrowserError once the deadline passes."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise BrowserError("%s (after %.0f s); console: %s" % (message, timeout, self.console[-10:]))
            time.sleep(interval)

    def wait_for_run_end(self, timeout=30.0):
        """window.zarvelRun once the program's run has ended (exitCode set)."""
        return self.poll("window.zarvelRun && window.zarvelRun.exitCode !== null && window.zarvelRun",
                         timeout, "the program's run did not end")

    def run_state(self):
        return self.evaluate("window.zarvelRun")

    def press_key(self, code="Space", hold=0.1):
        """A real key press through the browser's input: down, `hold` seconds, up."""
        keys = {"Space": (" ", 32), "KeyZ": ("z", 90), "Enter": ("Enter", 13), "Escape": ("Escape", 27)}
        key, key_code = keys[code]
        event = {"key": key, "code": code, "windowsVirtualKeyCode": key_code, "nativeVirtualKeyCode": key_code}
        down = dict(event, type="keyDown")
        if len(key) == 1:
            down["text"] = key
        self.call("Input.dispatchKeyEvent", down)
        time.sleep(hold)
        self.call("Input.dispatchKeyEvent", dict(event, type="keyUp"))

    def press_mouse(self, x, y, hold=0.1):
        """A real press of the primary mouse button at (x, y) of the page: down, `hold`
        seconds, up."""
        event = {"x": x, "y": y, "button": "left", "clickCount": 1}
        self.call("Input.dispatchMouseEvent", dict(event, type="mouseMoved", button="none", clickCount=0))
        self.call("Input.dispatchMouseEvent", dict(event, type="mousePressed", buttons=1))
        time.sleep(hold)
        self.call("Input.dispatchMouseEvent", dict(event, type="mouseReleased", buttons=0))

    def tap(self, x, y, hold=0.1):
        """A finger on the page at (x, y) (a touch screen's), lifted after `hold` seconds."""
        self.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
        self.call("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        time.sleep(hold)
        self.call("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def screenshot_png(self, clip):
        """The page as the browser shows it, the rectangle clip = (x, y, width, height) of it in
        CSS pixels at scale 1, as PNG bytes."""
        x, y, width, height = clip
        result = self.call("Page.captureScreenshot", {
            "format": "png", "captureBeyondViewport": False,
            "clip": {"x": x, "y": y, "width": width, "height": height, "scale": 1}})
        return base64.b64decode(result["data"])

    def canvas_png(self, selector="#canvas"):
        """The canvas's pixels as PNG bytes, as the page holds them (exact for a 2D canvas)."""
        data_url = self.evaluate("document.querySelector(%s).toDataURL('image/png')" % json.dumps(selector))
        prefix = "data:image/png;base64,"
        if not data_url or not data_url.startswith(prefix) or len(data_url) == len(prefix):
            raise BrowserError("the canvas gave no PNG (is it empty?)")
        return base64.b64decode(data_url[len(prefix):])

    def save_canvas_png(self, path, selector="#canvas"):
        data = self.canvas_png(selector)
        with open(path, "wb") as file:
            file.write(data)
        return path
