"""zarvel for Windows (build-windows/, what make windows makes) under wine, against the Linux
program built here: the headless frames, traces and recordings byte for byte the same; the
window under Xvfb with openbox (drawing, Space, F11, Ctrl+=, F12, the close button, Ctrl-C); the
installer installing silently, the installed program running, the uninstaller removing it all.

Wine runs in a prefix of this module's own under the Windows build folder, booted once for the
module (its first boot takes seconds), with a HOME of its own and real folders in place of the
prefix's links into HOME; its wineserver, and only that one, is ended at the module's end. Wine's
background processes inherit standard output and error, so every run's output goes to files.

    python3 test_windows.py --program BUILD/app/zarvel [--windows-build build-windows]

Exits with 77 (skipped, for CTest) when the Windows build is not there.
"""

import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from typing import NamedTuple

import harness
from harness import Display, Program, WindowManager

HERE = os.path.dirname(os.path.abspath(__file__))
VERSION = "1.04"
BOOT_TIMEOUT = 180.0
RUN_TIMEOUT = 90.0
# Under wine the window takes longer to come than on Linux (wine's own processes start first).
WINDOW_TIMEOUT = 60.0


def take_windows_build_argument() -> str:
    folder = os.environ.get("ZARVEL_WINDOWS_BUILD", os.path.join(HERE, "..", "..", "build-windows"))
    if "--windows-build" in sys.argv:
        index = sys.argv.index("--windows-build")
        folder = sys.argv[index + 1]
        del sys.argv[index:index + 2]
    return os.path.abspath(folder)


WINDOWS_BUILD = take_windows_build_argument()
EXE = os.path.join(WINDOWS_BUILD, "zarvel.exe")
INSTALLER = os.path.join(WINDOWS_BUILD, f"zarvel-{VERSION}-windows-x64.exe")


class WineResult(NamedTuple):
    exit_code: int
    stdout: str
    stderr: str
    directory: str  # the run's working directory, which holds the files it wrote


class Wine:
    """A prefix of wine's, private to this module, and the runs of programs in it."""

    def __init__(self):
        self.wine = harness.require_tool("wine")
        self.wineserver = shutil.which("wineserver") or "/usr/lib/wine/wineserver64"
        self.base = tempfile.mkdtemp(prefix="wine-tests-", dir=WINDOWS_BUILD)
        self.home = os.path.join(self.base, "home")
        self.prefix = os.path.join(self.base, "prefix")
        os.mkdir(self.home)
        self.environment = {
            "WINEPREFIX": self.prefix,
            "HOME": self.home,
            "WINEDEBUG": "-all",
            # No Mono or Gecko prompts; no D-Bus daemon of wine's own.
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
            "DBUS_SESSION_BUS_ADDRESS": "disabled:",
            "WINEARCH": "win64",
        }

    def command(self, arguments, timeout=RUN_TIMEOUT, directory=None, extra=None) -> WineResult:
        """Runs a command of wine's to its end, without a display, its output in files (never
        a pipe)."""
        environment = dict(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_AUDIODRIVER", "SDL_VIDEODRIVER"):
            environment.pop(name, None)
        environment.update(self.environment)
        environment.update(extra or {})
        directory = directory or tempfile.mkdtemp(prefix="run-", dir=self.base)
        with open(os.path.join(directory, "stdout.txt"), "wb") as out, \
                open(os.path.join(directory, "stderr.txt"), "wb") as error:
            process = subprocess.Popen(arguments, cwd=directory, env=environment, stdout=out,
                                       stderr=error, stdin=subprocess.DEVNULL)
            try:
                code = process.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                raise AssertionError(f"{arguments} still ran after {timeout:g} s")
        with open(os.path.join(directory, "stdout.txt"), "rb") as out:
            stdout = out.read()
        with open(os.path.join(directory, "stderr.txt"), "rb") as error:
            stderr = error.read()
        return WineResult(code, stdout.decode(errors="replace"),
                              stderr.decode(errors="replace"), directory)

    def boot(self) -> None:
        result = self.command([self.wine, "wineboot", "-i"], timeout=BOOT_TIMEOUT)
        if result.exit_code != 0:
            raise harness.HarnessError(f"wineboot -i failed: {result.stderr[-2000:]}")
        self.command([self.wineserver, "-w"], timeout=BOOT_TIMEOUT)
        # The prefix's user folders are links into HOME: real folders of the prefix's own.
        for link in glob.glob(os.path.join(self.prefix, "drive_c", "users", "*", "*")):
            if os.path.islink(link):
                os.unlink(link)
                os.mkdir(link)
        # No sound card here: wine's audio driver off (its "ALSA lib" lines go with it).
        self.command([self.wine, "reg", "add", r"HKCU\Software\Wine\Drivers", "/v", "Audio",
                      "/d", "", "/f"])

    def process_of(self, name: str):
        """The process id of a program of this prefix, by its file's name; None if none."""
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as file:
                    command = file.read().split(b"\0")
                with open(f"/proc/{entry}/environ", "rb") as file:
                    environment = file.read().split(b"\0")
            except OSError:
                continue
            if (f"WINEPREFIX={self.prefix}".encode() in environment and command and
                    command[0].replace(b"\\", b"/").endswith(b"/" + name.encode())):
                return int(entry)
        return None

    def user_folder(self, *parts) -> str:
        users = [path for path in glob.glob(os.path.join(self.prefix, "drive_c", "users", "*"))
                 if os.path.basename(path) != "Public"]
        assert len(users) == 1, users
        return os.path.join(users[0], *parts)

    def pictures(self) -> str:
        return self.user_folder("Pictures")

    def forget_window_settings(self) -> None:
        shutil.rmtree(self.user_folder("AppData", "Roaming", "zarvel"), ignore_errors=True)

    def stop_server(self) -> None:
        """Ends this prefix's wineserver (only that one) and with it the prefix's processes."""
        environment = dict(os.environ)
        environment.update(self.environment)
        for option in ("-k", "-w"):
            subprocess.run([self.wineserver, option], env=environment, timeout=30,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def close(self) -> None:
        self.stop_server()
        shutil.rmtree(self.base, ignore_errors=True)


WINE: Wine = None


def setUpModule():
    global WINE
    WINE = Wine()
    try:
        WINE.boot()
    except BaseException:
        WINE.close()
        raise


def tearDownModule():
    if WINE is not None:
        WINE.close()


def read(path) -> bytes:
    with open(path, "rb") as file:
        return file.read()


# (name, arguments, output files compared): every pixel format, presses, sizes and scales.
HEADLESS_CASES = [
    ("default", ["--seed", "1", "--frames", "150"], ["shot.png", "trace.jsonl"]),
    ("8-bit with presses", ["--seed", "2", "--frames", "120", "--bpp", "8", "--press", "5,30-40"],
     ["shot.png", "trace.jsonl"]),
    ("15-bit, 320x200", ["--seed", "3", "--frames", "90", "--bpp", "15", "--size", "320x200"],
     ["shot.png", "trace.jsonl"]),
    ("16-bit at scale 2", ["--seed", "4", "--frames", "100", "--bpp", "16", "--scale", "2",
                           "--press", "10-12,50"], ["shot.png", "trace.jsonl"]),
    ("24-bit at scale 3, held", ["--seed", "5", "--frames", "80", "--bpp", "24", "--scale", "3",
                                 "--press", "1-80"], ["shot.png", "trace.jsonl"]),
    ("32-bit, 100x60 at scale 2", ["--seed", "6", "--frames", "70", "--bpp", "32", "--size",
                                   "100x60", "--scale", "2"], ["shot.png", "trace.jsonl"]),
    ("8-bit recording", ["--seed", "7", "--frames", "40", "--bpp", "8", "--press", "3,20"],
     ["rec.gif", "shot.png"]),
    ("32-bit recording at scale 2", ["--seed", "8", "--frames", "30", "--scale", "2",
                                     "--size", "150x80"], ["rec.gif", "shot.png"]),
    ("tall 640x480 at 16 bits", ["--seed", "9", "--frames", "60", "--bpp", "16", "--size",
                                 "640x480", "--press", "2-4"], ["shot.png", "trace.jsonl"]),
    ("a tiny surface", ["--seed", "10", "--frames", "50", "--size", "8x8", "--scale", "16"],
     ["shot.png", "trace.jsonl"]),
]


def output_arguments(files):
    arguments = []
    for name in files:
        option = {"shot.png": "--screenshot", "trace.jsonl": "--trace", "rec.gif": "--record"}
        arguments += [option[name], name]
    return arguments


class HeadlessTest(unittest.TestCase):
    def test_frames_traces_and_recordings_equal_linux_byte_for_byte(self):
        for name, arguments, files in HEADLESS_CASES:
            with self.subTest(name):
                every = ["--headless", *arguments, *output_arguments(files)]
                linux = {}

                def keep(program):
                    for file in files:
                        linux[file] = read(program.file(file))
                result = harness.run(every, keep=keep)
                self.assertEqual(result.exit_code, 0, result.stderr)
                windows = WINE.command([WINE.wine, EXE, *every],
                                       extra={"SDL_AUDIODRIVER": "dummy"})
                self.assertEqual(windows.exit_code, 0, windows.stderr)
                for file in files:
                    self.assertEqual(read(os.path.join(windows.directory, file)), linux[file],
                                     f"{file} differs from Linux's")

    def test_trace_on_standard_output_has_the_same_bytes(self):
        arguments = ["--headless", "--seed", "11", "--frames", "20", "--trace", "-"]
        linux = harness.run(arguments)
        windows = WINE.command([WINE.wine, EXE, *arguments], extra={"SDL_AUDIODRIVER": "dummy"})
        self.assertEqual(windows.exit_code, 0, windows.stderr)
        self.assertNotIn("\r\n", windows.stdout)
        self.assertEqual(windows.stdout, linux.stdout)

    def test_the_sound_through_the_disk_driver_is_linux_s(self):
        # One press: where in the output the drum begins depends on the run's timing (how many
        # buffers of silence the device took before it), what it mixes from there does not.
        arguments = ["--headless", "--seed", "12", "--frames", "40", "--press", "1"]
        linux = {}

        def keep(program):
            linux["audio"] = read(program.audio_file)
        result = harness.run(arguments, audio=harness.Audio.DISK, keep=keep)
        self.assertEqual(result.exit_code, 0, result.stderr)
        directory = tempfile.mkdtemp(prefix="run-", dir=WINE.base)
        windows = WINE.command([WINE.wine, EXE, *arguments], directory=directory,
                               extra={"SDL_AUDIODRIVER": "disk",
                                      "SDL_DISKAUDIOFILE": os.path.join(directory, "audio.raw")})
        self.assertEqual(windows.exit_code, 0, windows.stderr)
        def from_the_drum(samples):
            start = next((i for i in range(0, len(samples), 4) if any(samples[i:i + 4])), None)
            self.assertIsNotNone(start, "the drum is not in the output")
            return samples[start:]
        audio = from_the_drum(read(os.path.join(directory, "audio.raw")))
        expected = from_the_drum(linux["audio"])
        compared = min(len(audio), len(expected), 32768)
        self.assertGreater(compared, 4096, "too little sound was written to compare")
        self.assertEqual(audio[:compared], expected[:compared])

    def test_help_version_and_a_bad_option(self):
        version = WINE.command([WINE.wine, EXE, "--version"])
        self.assertEqual(version.exit_code, 0)
        self.assertEqual(version.stdout, harness.run(["--version"]).stdout)
        # The help is the desktop's but for where the window's choices are kept and what
        # stops a run: Windows' folder and console keys, not XDG's and signals.
        help = WINE.command([WINE.wine, EXE, "--help"])
        self.assertEqual(help.exit_code, 0, help.stderr)
        self.assertIn("\n%APPDATA%\\zarvel\\window.conf.\n", help.stdout)
        windows_stops = "Ctrl-C, Ctrl-Break or the console's close"
        self.assertIn(windows_stops, help.stdout)
        self.assertNotIn("XDG", help.stdout)
        self.assertNotIn("SIG", help.stdout)
        linux_place = "$XDG_CONFIG_HOME/zarvel/window.conf (~/.config/zarvel/window.conf)"
        self.assertEqual(help.stdout.replace("%APPDATA%\\zarvel\\window.conf", linux_place)
                         .replace(windows_stops, "SIGINT, SIGTERM or SIGHUP"),
                         harness.run(["--help"]).stdout)
        bad = WINE.command([WINE.wine, EXE, "--bpp", "7"])
        self.assertEqual(bad.exit_code, 2)
        self.assertEqual(len(bad.stderr.strip().splitlines()), 1, bad.stderr)
        self.assertTrue(bad.stderr.startswith("zarvel: "), bad.stderr)

    def test_without_its_font_one_line_and_the_run_goes_on(self):
        folder = tempfile.mkdtemp(prefix="fontless-", dir=WINE.base)
        shutil.copy(EXE, folder)
        result = WINE.command([WINE.wine, os.path.join(folder, "zarvel.exe"), "--headless",
                               "--frames", "5", "--screenshot", "shot.png"],
                              extra={"SDL_AUDIODRIVER": "dummy"})
        self.assertEqual(result.exit_code, 0, result.stderr)
        lines = result.stderr.strip().splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertIn("DejaVuSans.ttf", lines[0])
        self.assertTrue(os.path.exists(os.path.join(result.directory, "shot.png")))


class WindowedTest(unittest.TestCase):
    def setUp(self):
        # Each test has an X server of its own: wine's processes (its desktop among them) start
        # again on it.
        WINE.stop_server()
        self.addCleanup(WINE.stop_server)

    def start(self, display, arguments, program_path=EXE):
        WINE.forget_window_settings()
        environment = dict(WINE.environment)
        started = [program_path, *arguments] if program_path else arguments
        return Program(started, display=display, audio=harness.Audio.DUMMY,
                       environment=environment, executable=WINE.wine)

    def test_window_draws_drums_scales_goes_fullscreen_saves_and_closes(self):
        with Display(WindowManager.OPENBOX) as display:
            with self.start(display, ["--seed", "1", "--trace", "trace.jsonl"]) as program:
                window = program.wait_for_window(timeout=WINDOW_TIMEOUT)
                geometry = program.client_geometry(window)
                self.assertEqual((geometry.width, geometry.height), (276, 90))
                # It draws: frame after frame in its trace.
                harness.poll(lambda: len(harness.read_trace(program.file("trace.jsonl"))) > 20,
                             20, "the window draws no frames")
                display.command(["xdotool", "windowfocus", "--sync", window])
                # Space is the drum.
                display.command(["xdotool", "keydown", "space"])
                time.sleep(0.5)
                display.command(["xdotool", "keyup", "space"])
                harness.poll(lambda: any(record.get("sound") for record in
                                         harness.read_trace(program.file("trace.jsonl"))),
                             10, "Space played no drum")
                # Ctrl+= doubles the scale.
                display.command(["xdotool", "key", "ctrl+equal"])
                harness.poll(lambda: (program.client_geometry().width,
                                      program.client_geometry().height) == (552, 180),
                             10, "Ctrl+= did not make the window twice as large")
                # F11 fills the screen, and again gives the window back.
                display.command(["xdotool", "key", "F11"])
                harness.poll(lambda: program.client_geometry().width == harness.SCREEN_WIDTH,
                             10, "F11 did not go fullscreen")
                display.command(["xdotool", "key", "F11"])
                harness.poll(lambda: program.client_geometry().width == 552,
                             10, "F11 again did not leave fullscreen")
                # F12 saves a picture in the user's Pictures folder.
                display.command(["xdotool", "key", "F12"])
                pictures = WINE.pictures()
                found = harness.poll(lambda: glob.glob(os.path.join(pictures, "zarvel-*.png")),
                                     10, "F12 saved no picture in the Pictures folder")
                image = harness.poll(lambda: self.whole_png(found[0]), 10, "an unfinished picture")
                self.assertEqual((image.width, image.height), (552, 180))
                self.assertRegex(os.path.basename(found[0]), r"^zarvel-\d{8}-\d{6}\.png$")
                program.close_window()
                result = program.wait(timeout=20)
                self.assertEqual(result.exit_code, 0, result.stderr)
                # The scale the keys left is kept for the next start in %APPDATA%\zarvel.
                with open(WINE.user_folder("AppData", "Roaming", "zarvel", "window.conf")) as kept:
                    self.assertIn("scale=2\n", kept.read())

    @staticmethod
    def whole_png(path):
        try:
            return harness.read_png(path)
        except Exception:
            return None

    def start_from_a_console(self, display, arguments):
        """The program started by a cmd.exe that waits for it and gives its exit code: wine
        turns SIGINT into Ctrl-C for a program on a console, as from a command prompt on
        Windows. Gives the program and its window."""
        windows_path = "Z:" + EXE.replace("/", "\\")
        program = self.start(display, ["cmd", "/c", windows_path, *arguments], program_path="")
        # The window is zarvel.exe's, not cmd's: found by its name alone.
        window = harness.poll(lambda: display.command(
            ["xdotool", "search", "--onlyvisible", "--name", harness.WINDOW_NAME_PATTERN],
            check=False).stdout.split(), WINDOW_TIMEOUT, "the window did not appear")[0]
        return program, window

    def ctrl_c(self):
        os.kill(harness.poll(lambda: WINE.process_of("zarvel.exe"), 10,
                             "no process of zarvel.exe"), signal.SIGINT)

    def test_ctrl_c_ends_the_run_with_its_screenshot(self):
        with Display(WindowManager.OPENBOX) as display:
            program, _ = self.start_from_a_console(display, ["--seed", "2", "--screenshot",
                                                             "shot.png"])
            with program:
                time.sleep(1)
                self.ctrl_c()
                result = program.wait(timeout=20)
                self.assertEqual(result.exit_code, 0, result.stderr)
                image = harness.read_png(program.file("shot.png"))
                self.assertEqual((image.width, image.height), (276, 90))


class InstallerTest(unittest.TestCase):
    def test_installs_silently_runs_and_uninstalls_everything(self):
        program_files = os.path.join(WINE.prefix, "drive_c", "Program Files", "zarvel")
        result = WINE.command([WINE.wine, INSTALLER, "/S"], timeout=120)
        self.assertEqual(result.exit_code, 0, result.stderr)
        for name in ("zarvel.exe", "fonts/DejaVuSans.ttf", "LICENSE.txt", "Uninstall.exe",
                     "licenses/libsdl2/LICENSE.txt"):
            self.assertTrue(os.path.isfile(os.path.join(program_files, name)), name)
        shortcuts = glob.glob(os.path.join(WINE.prefix, "drive_c", "**", "Start Menu", "**",
                                           "zarvel*.lnk"), recursive=True)
        self.assertTrue(shortcuts, "no Start-menu shortcut")
        uninstall_key = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\zarvel"
        entry = WINE.command([WINE.wine, "reg", "query", uninstall_key])
        self.assertEqual(entry.exit_code, 0, "no uninstaller entry in the registry")
        self.assertIn("UninstallString", entry.stdout)

        # The installed program runs, with its carried font: the same frame as Linux's.
        arguments = ["--headless", "--seed", "1", "--frames", "60", "--screenshot", "shot.png"]
        installed = WINE.command([WINE.wine, os.path.join(program_files, "zarvel.exe"),
                                  *arguments], extra={"SDL_AUDIODRIVER": "dummy"})
        self.assertEqual(installed.exit_code, 0, installed.stderr)
        self.assertEqual(installed.stderr, "")
        linux = {}
        harness.run(arguments, keep=lambda program: linux.update(
            shot=read(program.file("shot.png"))))
        self.assertEqual(read(os.path.join(installed.directory, "shot.png")), linux["shot"])

        # The uninstaller (which runs on from a copy of itself) takes everything away.
        result = WINE.command([WINE.wine, os.path.join(program_files, "Uninstall.exe"), "/S"],
                              timeout=120)
        self.assertEqual(result.exit_code, 0, result.stderr)
        harness.poll(lambda: not os.path.exists(program_files), 60,
                     "the uninstaller left the program's folder")
        harness.poll(lambda: not glob.glob(os.path.join(
            WINE.prefix, "drive_c", "**", "Start Menu", "**", "zarvel*.lnk"), recursive=True),
            30, "the uninstaller left the shortcut")
        entry = WINE.command([WINE.wine, "reg", "query", uninstall_key])
        self.assertNotEqual(entry.exit_code, 0, "the uninstaller left its registry entry")


if __name__ == "__main__":
    if not os.path.isfile(EXE) or not os.path.isfile(INSTALLER):
        print(f"skipped: no Windows build in {WINDOWS_BUILD} (make windows makes it; "
              f"scripts/run-tests BUILD windows builds it and runs this)")
        sys.exit(77)
    harness.main()
