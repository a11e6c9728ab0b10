"""Drives the real zarvel program under a private X server, for the end-to-end tests.

Python 3 standard library only. Everything waits with deadlines, never forever, and every
process started here is stopped again by its own id, also when a test fails.

    import harness
    from harness import Display, Program, WindowManager

    with Display(WindowManager.OPENBOX) as display:          # Xvfb :N (free N) + openbox
        with Program(["--trace", "t.jsonl"], display=display) as program:
            window = program.wait_for_window()              # settled X window id of "ZARVEL!"
            geometry = program.client_geometry(window)      # Geometry(x, y, width, height)
            extents = program.frame_extents(window)         # FrameExtents(left, right, top, bottom)
            image = program.screenshot(window)              # Image of the client area
            records = harness.read_trace(program.file("t.jsonl"))
            program.close_window()                          # wmctrl, as the close button does
            result = program.wait()                         # Result(exit_code, stdout, ...)

    result = harness.run(["--headless", "--frames", "5"])   # no display at all

The pieces:
- program_path(): the program under test, from "--program PATH" on the test's command line
  (taken out of sys.argv by main()) or the ZARVEL_PROGRAM environment variable.
- main(): unittest.main() after taking "--program PATH" out of the arguments.
- Display(window_manager, depth=24, server_arguments=(), screen_size=(1280, 800)): Xvfb on a
  display number that the server picks itself (-displayfd), so parallel runs never collide; a
  screen of that size and `depth` bits, with extra Xvfb arguments (say "-extension", "GLX" for
  a server without GLX).
  With WindowManager.OPENBOX it also runs openbox and waits until it manages windows. .name is ":N"; .environment() the
  variables for a client of this display (DISPLAY set, Wayland and SDL video choices removed,
  a private XDG_RUNTIME_DIR); .command(args) runs a tool such as xdotool against it;
  .start_client(args) starts another X client (stopped when the display goes, or earlier by
  stop(client));
  .screenshot_root() grabs the whole screen; .key_repeat() and .set_key_repeat(delay, interval)
  read and set how the server repeats a held key (milliseconds; X's usual 660 and 40);
  .error_box() the id of a shown "zarvel!" message box, if any; .stop_server() ends the X
  server under its clients, as a crash or a lost remote display would.
- Program(args, display=None, audio=Audio.DISK, environment=None, data_limit=None): the
  program started in a
  temporary directory of its own (.directory, .file(name)), which is its working directory and
  holds its standard output and error; with the caller's environment less any display or sound
  choice, XDG_CONFIG_HOME in that directory (so the window's saved scale is the run's own),
  plus `environment` (where None takes a variable away); and with a private sound
  output: Audio.DISK writes SDL's mixed output to .audio_file, Audio.DUMMY plays into nothing,
  Audio.SYSTEM names no driver (SDL's own choice, as for a user).
  display=None starts it with no display at all; data_limit caps its data memory (bytes,
  RLIMIT_DATA), as `ulimit -d` does; executable runs another copy of the program (an installed
  one) instead of the one under test.
  .window(), .wait_for_window(), .client_geometry(), .frame_extents(), .outer_geometry(),
  .screenshot(), .close_window(), .terminate(), .wait(), .running(); leaving the block kills a
  program that is still running. With measure=True it runs under a small parent of its own, and
  .wait_with_usage() also returns what the run cost: Usage(seconds, peak_megabytes).
- run(args, display=None, audio=Audio.DUMMY, environment=None, timeout, keep=None): start,
  wait, and return the Result in one call; keep(program) may read its files before they go.
- headless_frame(args): the --screenshot of a --headless run with these arguments, as an Image.
- stop(process): ends a process that the harness started (another X client, say) early.
- require_tool(name): a tool's path, or HarnessError naming scripts/install-deps --tests.
- read_png(path) -> Image and read_gif(path) -> Gif: the image files' readers, which live in
  image_files.py beside this file and are also named here.
- read_trace(path) -> the --trace file's records (dicts), whole lines only, so a file that a
  running program is still writing can be read at any moment.
- poll(condition, timeout, message): the condition's first true value, or AssertionError with
  the message when the deadline passes.

Tool failures raise HarnessError; a missing tool names scripts/install-deps --tests.
"""

import atexit
import ctypes
import ctypes.util
import enum
import json
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from typing import Callable, NamedTuple, Optional, Sequence

from image_files import Gif, GifFrame, Image, read_gif, read_png

__all__ = [
    "Audio", "Display", "FrameExtents", "Geometry", "Gif", "GifFrame", "HarnessError", "Image",
    "KeyRepeat", "Program", "Result", "Usage",
    "WindowManager", "main", "poll", "program_path", "read_gif", "read_png", "read_trace",
    "require_tool", "run", "stop",
]

WINDOW_NAME = "ZARVEL!"
WINDOW_NAME_PATTERN = "^ZARVEL!$"
SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 800

# How long the slow steps may take before a test gives up; generous, since a loaded CI machine
# is slower, and the polls return as soon as the thing happens.
START_TIMEOUT = 10.0
TOOL_TIMEOUT = 10.0
EXIT_TIMEOUT = 10.0
STOP_TIMEOUT = 3.0
POLL_INTERVAL = 0.02

# ImageMagick is called by its full path: a stand-in of the same name may come first on PATH.
IMAGEMAGICK_IMPORT = "/usr/bin/import"
IMAGEMAGICK_CONVERT = "/usr/bin/convert"


class HarnessError(RuntimeError):
    """A tool or the X server did not do what the harness needs."""


class WindowManager(enum.Enum):
    NONE = "none"
    OPENBOX = "openbox"


class Audio(enum.Enum):
    DISK = "disk"    # SDL's disk driver: the mixed output goes to Program.audio_file
    DUMMY = "dummy"  # SDL's dummy driver: the output is played into nothing
    SYSTEM = ""      # no driver named: SDL picks the system's (on a machine without a sound
                     # card, ALSA finds none: the "no sound output" case)


class Result(NamedTuple):
    exit_code: int
    stdout: str
    stderr: str
    seconds: float  # from the start of the program until wait() saw it end


class Usage(NamedTuple):
    """What one finished run of the program cost."""
    seconds: float         # from its start until it ended
    peak_megabytes: float  # its largest resident set (ru_maxrss of that process alone)


class Geometry(NamedTuple):
    x: int
    y: int
    width: int
    height: int


class FrameExtents(NamedTuple):
    left: int
    right: int
    top: int
    bottom: int


# ---------------------------------------------------------------------------------------------
# The program under test and the test runner.

_program_path: Optional[str] = None


def program_path() -> str:
    """The zarvel executable that the tests drive."""
    path = _program_path or os.environ.get("ZARVEL_PROGRAM")
    if not path:
        raise HarnessError("no program to test: pass --program PATH or set ZARVEL_PROGRAM")
    if not os.access(path, os.X_OK):
        raise HarnessError(f"the program {path} is not an executable file")
    return os.path.abspath(path)


def main() -> None:
    """Runs the calling module's unittest tests; "--program PATH" names the program."""
    global _program_path
    arguments = list(sys.argv)
    if "--program" in arguments:
        index = arguments.index("--program")
        if index + 1 >= len(arguments):
            sys.exit("--program needs a path")
        _program_path = arguments[index + 1]
        del arguments[index:index + 2]
    # A test run that is told to stop (SIGTERM) unwinds instead of dying on the spot, so that
    # the servers and programs it started are stopped on the way out.
    signal.signal(signal.SIGTERM, _raise_on_terminate)
    unittest.main(argv=arguments, verbosity=2)


def _raise_on_terminate(signal_number, frame):
    raise KeyboardInterrupt(f"stopped by signal {signal_number}")


def poll(condition: Callable[[], object], timeout: float, message: str,
         interval: float = POLL_INTERVAL):
    """Calls condition until it returns a true value, which is returned; fails at the deadline."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise AssertionError(f"{message} (waited {timeout:g} s)")
        time.sleep(interval)


# ---------------------------------------------------------------------------------------------
# Processes.

def _require_tool(name: str) -> str:
    path = name if os.path.isabs(name) else shutil.which(name)
    if not path or not os.access(path, os.X_OK):
        raise HarnessError(f"{name} is missing: run scripts/install-deps --tests")
    return path


def require_tool(name: str) -> str:
    """The path of a tool that a test needs; HarnessError naming install-deps when missing."""
    return _require_tool(name)


# Every process that the harness starts, until it is stopped: whatever ends the tests, even an
# interrupt that skips the fixtures' clean-up, the last of them are stopped when Python exits.
_running_processes: list = []


def _start_process(arguments: Sequence[str], **options) -> subprocess.Popen:
    # Each in a session of its own, so that a signal meant for the tests does not reach it.
    process = subprocess.Popen(list(arguments), stdin=subprocess.DEVNULL,
                               start_new_session=True, **options)
    _running_processes.append(process)
    return process


def stop(process: subprocess.Popen) -> None:
    """Ends one process that the harness started: politely first, then for certain."""
    _stop_process(process)


def _stop_process(process: subprocess.Popen) -> None:
    try:
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=STOP_TIMEOUT)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(timeout=STOP_TIMEOUT)
    finally:
        if process in _running_processes:
            _running_processes.remove(process)


@atexit.register
def _stop_every_process() -> None:
    for process in reversed(list(_running_processes)):
        _stop_process(process)


def _run_tool(arguments: Sequence[str], environment: dict, timeout: float = TOOL_TIMEOUT,
              check: bool = True) -> subprocess.CompletedProcess:
    try:
        completed = subprocess.run(list(arguments), env=environment, capture_output=True,
                                   text=True, timeout=timeout, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired as error:
        raise HarnessError(f"{' '.join(arguments)} took longer than {timeout:g} s") from error
    except FileNotFoundError as error:
        raise HarnessError(f"{arguments[0]} is missing: run scripts/install-deps --tests") from error
    if check and completed.returncode != 0:
        raise HarnessError(f"{' '.join(arguments)} failed with exit code {completed.returncode}: "
                           f"{completed.stderr.strip()}")
    return completed


def _default_signals() -> None:
    """In the child before it runs the program: Ctrl+C, SIGTERM and SIGHUP act as in a
    terminal, even when the tests themselves were started with them ignored (a background job
    of a script, a run under nohup)."""
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, signal.SIG_DFL)


def _base_environment() -> dict:
    """The caller's environment without anything that chooses a display or a sound output."""
    environment = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SDL_VIDEODRIVER",
                 "SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "XAUTHORITY", "SESSION_MANAGER",
                 "DBUS_SESSION_BUS_ADDRESS"):
        environment.pop(name, None)
    return environment


# ---------------------------------------------------------------------------------------------
# The X server and the window manager.

class Display:
    """A private Xvfb, optionally with openbox; a context manager."""

    def __init__(self, window_manager: WindowManager = WindowManager.OPENBOX, depth: int = 24,
                 server_arguments: Sequence[str] = (),
                 screen_size: tuple = (SCREEN_WIDTH, SCREEN_HEIGHT)):
        self.window_manager = window_manager
        self.depth = depth
        self.screen_size = screen_size
        self.server_arguments = list(server_arguments)
        self.name = ""
        self._directory: Optional[tempfile.TemporaryDirectory] = None
        self._server: Optional[subprocess.Popen] = None
        self._manager: Optional[subprocess.Popen] = None
        self._clients: list = []

    def __enter__(self) -> "Display":
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exception) -> None:
        self.close()

    def _start(self) -> None:
        for tool in ("Xvfb", "xdpyinfo", "xdotool", "xwininfo", "xprop", IMAGEMAGICK_IMPORT):
            _require_tool(tool)
        self._directory = tempfile.TemporaryDirectory(prefix="zarvel-e2e-display-")
        runtime = os.path.join(self._directory.name, "runtime")
        os.mkdir(runtime, 0o700)
        self._runtime_directory = runtime
        log = open(os.path.join(self._directory.name, "xvfb.log"), "wb")
        read_end, write_end = os.pipe()
        try:
            # The server takes the first free display number and writes it to the pipe once it
            # accepts clients; its lock file keeps every other server off that number.
            self._server = _start_process(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                 f"{self.screen_size[0]}x{self.screen_size[1]}x{self.depth}", "-nolisten", "tcp", "-noreset",
                 *self.server_arguments],
                pass_fds=(write_end,), stdout=log, stderr=log, env=_base_environment())
            os.close(write_end)
            write_end = -1
            number = self._read_display_number(read_end)
        finally:
            log.close()
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)
        self.name = f":{number}"
        poll(lambda: _run_tool(["xdpyinfo"], self.environment(), check=False).returncode == 0,
             START_TIMEOUT, f"Xvfb on {self.name} does not answer")
        if self.window_manager is WindowManager.OPENBOX:
            self._start_openbox()

    def _read_display_number(self, read_end: int) -> int:
        deadline = time.monotonic() + START_TIMEOUT
        data = b""
        os.set_blocking(read_end, False)
        while not data.endswith(b"\n"):
            try:
                chunk = os.read(read_end, 64)
                if not chunk:
                    break
                data += chunk
                continue
            except BlockingIOError:
                pass
            if self._server.poll() is not None or time.monotonic() >= deadline:
                break
            time.sleep(POLL_INTERVAL)
        if not data.strip().isdigit():
            raise HarnessError(f"Xvfb did not start: {self.log('xvfb.log')}")
        return int(data)

    def _start_openbox(self) -> None:
        _require_tool("openbox")
        _require_tool("wmctrl")
        log = open(os.path.join(self._directory.name, "openbox.log"), "wb")
        try:
            self._manager = _start_process(["openbox", "--sm-disable"], env=self.environment(),
                                           stdout=log, stderr=log)
        finally:
            log.close()
        poll(lambda: self._manager.poll() is None and
             _run_tool(["wmctrl", "-m"], self.environment(), check=False).returncode == 0,
             START_TIMEOUT, f"openbox does not manage {self.name}: {self.log('openbox.log')}")

    def log(self, name: str) -> str:
        """The text of one of the display's logs (xvfb.log, openbox.log)."""
        try:
            with open(os.path.join(self._directory.name, name), "rb") as file:
                return file.read().decode(errors="replace").strip()
        except OSError:
            return ""

    def environment(self) -> dict:
        """Variables for a client of this display."""
        environment = _base_environment()
        environment["DISPLAY"] = self.name
        environment["XDG_RUNTIME_DIR"] = self._runtime_directory
        return environment

    def command(self, arguments: Sequence[str], timeout: float = TOOL_TIMEOUT,
                check: bool = True) -> subprocess.CompletedProcess:
        """Runs a tool (xdotool, wmctrl, xprop ...) against this display; text output."""
        return _run_tool(arguments, self.environment(), timeout, check)

    def start_client(self, arguments: Sequence[str]) -> subprocess.Popen:
        """Starts another X client on this display; it is stopped when the display closes."""
        client = _start_process(arguments, env=self.environment(), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        self._clients.append(client)
        return client

    def screenshot_root(self, path: Optional[str] = None) -> "Image":
        """The whole screen."""
        _require_tool(IMAGEMAGICK_CONVERT)
        path = path or os.path.join(self._directory.name, "root.png")
        xwd = subprocess.run(["xwd", "-root", "-silent"], env=self.environment(),
                             capture_output=True, timeout=TOOL_TIMEOUT)
        if xwd.returncode != 0:
            raise HarnessError(f"xwd failed: {xwd.stderr.decode(errors='replace')}")
        subprocess.run([IMAGEMAGICK_CONVERT, "xwd:-", f"PNG24:{path}"], input=xwd.stdout,
                       check=True, capture_output=True, timeout=TOOL_TIMEOUT)
        return read_png(path)

    def key_repeat(self) -> "KeyRepeat":
        """How the server repeats a held key: the first repeat after `delay` ms, then one every
        `interval` ms."""
        return _key_repeat(self.name)

    def set_key_repeat(self, delay: int, interval: int) -> "KeyRepeat":
        """Sets how the server repeats a held key (for every client, until set again); returns
        the settings it replaced."""
        return _key_repeat(self.name, KeyRepeat(delay, interval))

    def error_box(self) -> Optional[str]:
        """The X window id of a shown message box captioned "zarvel!" (SDL's box has no
        WM_CLASS, so xdotool's search does not find it)."""
        tree = self.command(["xwininfo", "-root", "-tree"], check=False).stdout
        for line in tree.splitlines():
            if '"zarvel!"' in line:
                return line.split()[0]
        return None

    def stop_server(self) -> None:
        """Ends the X server (and with it the window manager's connection) while clients
        still run."""
        if self._server is not None:
            _stop_process(self._server)
            self._server = None

    def close(self) -> None:
        for client in self._clients:
            _stop_process(client)
        self._clients.clear()
        if self._manager is not None:
            _stop_process(self._manager)
            self._manager = None
        if self._server is not None:
            _stop_process(self._server)
            self._server = None
        if self._directory is not None:
            self._directory.cleanup()
            self._directory = None


class KeyRepeat(NamedTuple):
    delay: int     # milliseconds from a key's press to its first repeat
    interval: int  # milliseconds between repeats


_XKB_USE_CORE_KEYBOARD = 0x0100


def _key_repeat(display_name: str, new: Optional[KeyRepeat] = None) -> KeyRepeat:
    """Reads, and with `new` sets, the server's key repeat through XKB. No command-line tool of
    the installed set does this, so libX11 (which every X tool here loads) is called directly."""
    library = ctypes.util.find_library("X11") or "libX11.so.6"
    try:
        x11 = ctypes.CDLL(library)
    except OSError as error:
        raise HarnessError(f"{library} is missing: run scripts/install-deps --tests") from error
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XkbGetAutoRepeatRate.argtypes = [ctypes.c_void_p, ctypes.c_uint,
                                         ctypes.POINTER(ctypes.c_uint),
                                         ctypes.POINTER(ctypes.c_uint)]
    x11.XkbSetAutoRepeatRate.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint,
                                         ctypes.c_uint]
    connection = x11.XOpenDisplay(display_name.encode())
    if not connection:
        raise HarnessError(f"cannot open the display {display_name}")
    try:
        delay, interval = ctypes.c_uint(), ctypes.c_uint()
        if not x11.XkbGetAutoRepeatRate(connection, _XKB_USE_CORE_KEYBOARD, ctypes.byref(delay),
                                        ctypes.byref(interval)):
            raise HarnessError(f"the server of {display_name} does not tell its key repeat")
        if new is not None:
            if not x11.XkbSetAutoRepeatRate(connection, _XKB_USE_CORE_KEYBOARD, new.delay,
                                            new.interval):
                raise HarnessError(f"the server of {display_name} refused the key repeat {new}")
            x11.XSync(connection, 0)
        return KeyRepeat(delay.value, interval.value)
    finally:
        x11.XCloseDisplay(connection)


# ---------------------------------------------------------------------------------------------
# The program.

# The parent of a measured program: a small process of its own, because a child's peak memory
# (ru_maxrss) counts the memory its parent had when it forked, and the test runner's is large.
# It starts the program, passes SIGTERM and SIGINT on, takes the program with it if it dies,
# writes the program's peak in kilobytes to the file named first, and ends as the program did.
USAGE_FILE = "usage.txt"
_MEASURING_PARENT = r"""
import ctypes, os, signal, sys
report, arguments = sys.argv[1], sys.argv[2:]
child = os.fork()
if child == 0:
    ctypes.CDLL(None).prctl(1, int(signal.SIGKILL))  # PR_SET_PDEATHSIG
    for number in (signal.SIGPIPE, signal.SIGXFSZ):
        signal.signal(number, signal.SIG_DFL)
    os.execv(arguments[0], arguments)
for number in (signal.SIGTERM, signal.SIGINT):
    signal.signal(number, lambda number, frame: os.kill(child, number))
_, status, usage = os.wait4(child, 0)
with open(report, "w") as file:
    file.write(str(usage.ru_maxrss))
code = os.waitstatus_to_exitcode(status)
if code < 0:
    signal.signal(-code, signal.SIG_DFL)
    os.kill(os.getpid(), -code)
sys.exit(code)
"""


class Program:
    """The zarvel program with its own temporary directory; a context manager."""

    def __init__(self, arguments: Sequence[str] = (), display: Optional[Display] = None,
                 audio: Audio = Audio.DISK, environment: Optional[dict] = None,
                 measure: bool = False, data_limit: Optional[int] = None,
                 executable: Optional[str] = None):
        self.display = display
        self.measured = measure
        self._directory = tempfile.TemporaryDirectory(prefix="zarvel-e2e-program-")
        self.directory = self._directory.name
        self.audio_file = self.file("audio.raw")
        if display is not None:
            variables = display.environment()
        else:
            variables = _base_environment()
            runtime = self.file("runtime")
            os.mkdir(runtime, 0o700)
            variables["XDG_RUNTIME_DIR"] = runtime
        # The window keeps its scale and fullscreen in the user's settings folder: each run
        # has its own unless the test shares one, so no test reads another's (or the user's).
        variables["XDG_CONFIG_HOME"] = self.file("config")
        if audio is not Audio.SYSTEM:
            variables["SDL_AUDIODRIVER"] = audio.value
        if audio is Audio.DISK:
            variables["SDL_DISKAUDIOFILE"] = self.audio_file
        variables.update(environment or {})
        # None removes a variable, so that a test can take one away from the program.
        self.environment = {name: value for name, value in variables.items() if value is not None}
        self.arguments = [executable or program_path(), *arguments]
        started = self.arguments
        if measure:
            started = [sys.executable, "-S", "-c", _MEASURING_PARENT, self.file(USAGE_FILE),
                       *self.arguments]
        self._stdout = open(self.file("stdout.txt"), "wb")
        self._stderr = open(self.file("stderr.txt"), "wb")
        self._started = time.monotonic()
        def prepare_child():
            _default_signals()
            if data_limit is not None:
                resource.setrlimit(resource.RLIMIT_DATA, (data_limit, data_limit))
        self.process = _start_process(started, cwd=self.directory, env=self.environment,
                                      stdout=self._stdout, stderr=self._stderr,
                                      preexec_fn=prepare_child)
        self._ended: Optional[float] = None
        self._window: Optional[str] = None

    def __enter__(self) -> "Program":
        return self

    def __exit__(self, *exception) -> None:
        self.close()

    def file(self, name: str) -> str:
        """A path in the program's temporary directory, which is also its working directory."""
        return os.path.join(self.directory, name)

    def running(self) -> bool:
        return self.process.poll() is None

    def _display(self) -> Display:
        if self.display is None:
            raise HarnessError("the program was started without a display")
        return self.display

    def window(self) -> Optional[str]:
        """The id of the program's viewable window named exactly "ZARVEL!", if there is one."""
        display = self._display()
        found = display.command(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                                 str(self.process.pid), "--name", WINDOW_NAME_PATTERN],
                                check=False).stdout.split()
        # xdotool matches without regard to case: the caption must be exactly ours.
        exact = [window for window in found
                 if display.command(["xdotool", "getwindowname", window],
                                    check=False).stdout.rstrip("\n") == WINDOW_NAME]
        return exact[0] if len(exact) == 1 else None

    def wait_for_window(self, timeout: float = START_TIMEOUT) -> str:
        """The window's id once it is shown and settled (the same id twice in a row)."""
        def settled():
            if not self.running():
                raise AssertionError(f"the program ended before its window was seen: "
                                     f"{self.wait(0)}")
            first = self.window()
            if first is None:
                return None
            time.sleep(0.1)
            return first if self.window() == first else None
        self._window = poll(settled, timeout, "the program's window did not appear")
        return self._window

    def client_geometry(self, window: Optional[str] = None) -> Geometry:
        """The client area's place on the screen and its size."""
        text = self._display().command(["xwininfo", "-id", self._window_id(window)]).stdout
        values = {}
        for line in text.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        try:
            return Geometry(int(values["Absolute upper-left X"]),
                            int(values["Absolute upper-left Y"]),
                            int(values["Width"]), int(values["Height"]))
        except (KeyError, ValueError) as error:
            raise HarnessError(f"xwininfo said nothing usable: {text}") from error

    def frame_extents(self, window: Optional[str] = None) -> Optional[FrameExtents]:
        """The window manager's frame around the client area; None when there is no frame."""
        text = self._display().command(["xprop", "-id", self._window_id(window),
                                        "_NET_FRAME_EXTENTS"]).stdout
        _, equals, values = text.partition("=")
        if not equals:
            return None
        return FrameExtents(*(int(value) for value in values.split(",")))

    def outer_geometry(self, window: Optional[str] = None) -> Geometry:
        """The outer frame's place and size: the client area plus the frame extents."""
        client = self.client_geometry(window)
        frame = self.frame_extents(window) or FrameExtents(0, 0, 0, 0)
        return Geometry(client.x - frame.left, client.y - frame.top,
                        client.width + frame.left + frame.right,
                        client.height + frame.top + frame.bottom)

    def screenshot(self, window: Optional[str] = None, name: str = "shot.png") -> "Image":
        """The client area as it is on the screen now (also kept as file(name))."""
        path = self.file(name)
        self._display().command([IMAGEMAGICK_IMPORT, "-window", self._window_id(window),
                                 f"PNG24:{path}"])
        return read_png(path)

    def close_window(self) -> None:
        """Closes the window the way its close button does (needs a window manager)."""
        self._display().command(["wmctrl", "-F", "-c", WINDOW_NAME])

    def terminate(self) -> None:
        """Asks the program to end (SIGTERM), as Ctrl+C in a terminal would."""
        if self.running():
            self.process.send_signal(signal.SIGTERM)

    def wait(self, timeout: float = EXIT_TIMEOUT) -> Result:
        """Waits for the program's end; AssertionError if it is still running at the deadline."""
        try:
            self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the program still runs after {timeout:g} s; stderr so far: "
                                 f"{self._read('stderr.txt')!r}") from None
        if self._ended is None:
            self._ended = time.monotonic()
        self._stdout.flush()
        self._stderr.flush()
        return Result(self.process.returncode, self._read("stdout.txt"),
                      self._read("stderr.txt"), self._ended - self._started)

    def wait_with_usage(self, timeout: float = EXIT_TIMEOUT) -> tuple:
        """Like wait(), and also what the run cost: (Result, Usage). Needs measure=True."""
        if not self.measured:
            raise HarnessError("the program was not started with measure=True")
        result = self.wait(timeout)
        try:
            with open(self.file(USAGE_FILE)) as file:
                peak_kilobytes = int(file.read())
        except (OSError, ValueError) as error:
            raise HarnessError(f"the measuring parent reported nothing: {result}") from error
        return result, Usage(result.seconds, peak_kilobytes / 1024)

    def _read(self, name: str) -> str:
        with open(self.file(name), "rb") as file:
            return file.read().decode(errors="replace")

    def _window_id(self, window: Optional[str]) -> str:
        window = window or self._window
        if window is None:
            raise HarnessError("no window: call wait_for_window() first")
        return window

    def close(self) -> None:
        _stop_process(self.process)
        self._stdout.close()
        self._stderr.close()
        self._directory.cleanup()


def run(arguments: Sequence[str] = (), display: Optional[Display] = None,
        audio: Audio = Audio.DUMMY, environment: Optional[dict] = None,
        timeout: float = EXIT_TIMEOUT, keep: Optional[Callable[[Program], None]] = None,
        executable: Optional[str] = None) -> Result:
    """Runs the program to its end. keep(program) is called before its directory goes, so that
    files it wrote can be read."""
    with Program(arguments, display=display, audio=audio, environment=environment,
                 executable=executable) as program:
        result = program.wait(timeout)
        if keep is not None:
            keep(program)
        return result


def headless_frame(arguments: Sequence[str]) -> "Image":
    """The last drawn frame of a run without a window (--headless and `arguments`), as its
    --screenshot saves it; AssertionError when that run fails."""
    images = []
    result = run(["--headless", *arguments, "--screenshot", "headless.png"],
                 keep=lambda program: images.append(read_png(program.file("headless.png"))))
    if result.exit_code != 0:
        raise AssertionError(f"the headless run {arguments} failed: {result}")
    return images[0]


# ---------------------------------------------------------------------------------------------
# The --trace file.

def read_trace(path: str) -> list:
    """The trace's records; a last line still being written is left out."""
    with open(path, "rb") as file:
        text = file.read().decode()
    lines = text.split("\n")
    records = []
    for number, line in enumerate(lines[:-1], start=1):  # the part after the last newline waits
        try:
            records.append(json.loads(line))
        except json.JSONDecodeError as error:
            raise ValueError(f"{path}:{number} is not a JSON object: {line!r}") from error
    return records
