"""How a run ends other than by its close button: the stop signals (SIGINT, SIGTERM, SIGHUP)
end it normally, with the screenshot and the trace written and exit code 0, in a window, in a
headless run and while an error box waits for the user; the X server going away ends it with
the files written, one line and exit code 1; and a run leaves no process of its own behind
(no session bus started for it).

Run: python3 tests/e2e/test_run_end.py --program build/app/zarvel   (or: ctest -L e2e)
"""

import os
import signal
import time
import unittest
import uuid

import harness
from harness import Audio, Display, Program, WindowManager

TRACE = "trace.jsonl"
SHOT = "shot.png"
RECORDING = "run.gif"
FILES = ["--trace", TRACE, "--screenshot", SHOT, "--record", RECORDING]
STOP_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)
END_TIMEOUT = 5.0
# Data memory of exactly what the back surface of the largest window takes alone (16384 x
# 16384 x 4 bytes): enough to run (about 320 MB here, more with more processors for Mesa's
# threads), too little for that surface besides, so the resize's surface fails and the error
# box comes up.
DATA_LIMIT = 16384 * 16384 * 4


def wait_for_records(program: Program, count: int) -> list:
    def enough():
        if not os.path.exists(program.file(TRACE)):
            return None  # not made yet
        records = harness.read_trace(program.file(TRACE))
        return records if len(records) >= count else None
    return harness.poll(enough, harness.START_TIMEOUT, f"the trace did not reach {count} steps")


class FilesChecks(unittest.TestCase):
    def assert_files_written(self, program: Program) -> None:
        """The trace holds whole lines only, one a step from 1, the screenshot is a PNG of
        the size of the last step that drew, and the recording has frames of the steps that
        drew, each shown for at least 2 hundredths."""
        with open(program.file(TRACE), "rb") as file:
            text = file.read()
        self.assertTrue(text.endswith(b"\n"), "the trace's last line is cut off")
        records = harness.read_trace(program.file(TRACE))
        self.assertGreater(len(records), 0)
        self.assertEqual([r["step"] for r in records], list(range(1, len(records) + 1)))
        drawn = [r for r in records if r["drawn"]]
        self.assertTrue(drawn, "no step drew")
        image = harness.read_png(program.file(SHOT))
        self.assertEqual([image.width, image.height], drawn[-1]["size"])
        self.assertGreater(len(image.colours()), 4, "the screenshot is nearly one colour")
        recording = harness.read_gif(program.file(RECORDING))
        self.assertTrue(0 < len(recording.frames) <= len(drawn), len(recording.frames))
        self.assertGreaterEqual(min(frame.delay for frame in recording.frames), 2)


class StopSignals(FilesChecks):
    """Each stop signal, as from a terminal (Ctrl+C, a hang-up) or from `kill`."""

    @classmethod
    def setUpClass(cls):
        cls.display = Display(WindowManager.OPENBOX).__enter__()
        cls.addClassCleanup(cls.display.close)

    def test_each_signal_ends_the_run_normally(self):
        for headless in (False, True):
            for number in STOP_SIGNALS:
                with self.subTest(signal=number.name, headless=headless):
                    arguments = ["--headless", *FILES] if headless else FILES
                    with Program(arguments, display=None if headless else self.display,
                                 audio=Audio.DUMMY) as program:
                        wait_for_records(program, 5)
                        sent = time.monotonic()
                        program.process.send_signal(number)
                        result = program.wait(END_TIMEOUT)
                        self.assertEqual(result.exit_code, 0, result.stderr)
                        self.assertLess(time.monotonic() - sent, 2.0)
                        self.assert_files_written(program)

    def test_a_signal_ends_the_run_while_an_error_box_is_up(self):
        with Program(["--trace", TRACE], display=self.display, audio=Audio.DUMMY,
                     data_limit=DATA_LIMIT) as program:
            window = program.wait_for_window()
            before = len(wait_for_records(program, 5))
            self.assertIsNone(self.display.error_box())
            self.display.command(["xdotool", "windowsize", window, "20000", "20000"])
            harness.poll(self.display.error_box, harness.START_TIMEOUT,
                         "no error box came up for the surface of the resize")
            # The box waits for the user; the frame steps wait with it.
            time.sleep(0.5)
            self.assertTrue(program.running())
            records = harness.read_trace(program.file(TRACE))
            sent = time.monotonic()
            program.process.send_signal(signal.SIGTERM)
            result = program.wait(END_TIMEOUT)
            self.assertLess(time.monotonic() - sent, END_TIMEOUT)
            self.assertEqual(result.exit_code, 0, result.stderr)
            self.assertIn("zarvel: Surface cannot be made.", result.stderr)
            self.assertIsNone(self.display.error_box(), "the error box outlived the program")
            after = harness.read_trace(program.file(TRACE))
            self.assertGreater(len(after), before)
            self.assertEqual(after[:len(records)], records)
            self.assertEqual([r["step"] for r in after], list(range(1, len(after) + 1)))


class DisplayLost(FilesChecks):
    """The X server goes away in the middle of a run."""

    def test_the_run_ends_with_its_files_one_line_and_exit_code_1(self):
        for manager in (WindowManager.NONE, WindowManager.OPENBOX):
            with self.subTest(window_manager=manager.value):
                with Display(manager) as display:
                    with Program(FILES, display=display, audio=Audio.DUMMY) as program:
                        program.wait_for_window()
                        wait_for_records(program, 10)
                        display.stop_server()
                        result = program.wait(END_TIMEOUT)
                        self.assertEqual(result.exit_code, 1, result.stderr)
                        lines = result.stderr.splitlines()
                        self.assertEqual(len(lines), 1, result.stderr)
                        self.assertRegex(lines[0],
                                         r"^zarvel: Lost the connection to the display :\d+\.$")
                        self.assert_files_written(program)


class NothingLeftBehind(unittest.TestCase):
    """Every process a run starts ends with it. Where no session bus runs, D-Bus would start
    one for the program (dbus-launch, then a bus daemon) that outlives it."""

    def test_a_closed_run_leaves_no_process(self):
        harness.require_tool("dbus-launch")
        mark = f"zarvel-e2e-{uuid.uuid4()}"
        with Display(WindowManager.OPENBOX) as display:
            with Program(["--trace", TRACE], display=display, audio=Audio.DUMMY,
                         environment={"ZARVEL_E2E_RUN": mark}) as program:
                wait_for_records(program, 5)
                program.close_window()
                result = program.wait(END_TIMEOUT)
                self.assertEqual(result.exit_code, 0, result.stderr)
                # The program's environment goes to everything it starts, and stays in it.
                time.sleep(0.5)
                left = processes_with_variable("ZARVEL_E2E_RUN", mark)
                for pid in left:
                    self.addCleanup(end_process, pid)
                self.assertEqual(left, {}, "processes the run left behind")


def processes_with_variable(name: str, value: str) -> dict:
    """The running processes whose environment has name=value: pid -> command line."""
    wanted = f"{name}={value}".encode()
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as file:
                variables = file.read().split(b"\0")
            with open(f"/proc/{entry}/cmdline", "rb") as file:
                command = file.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:
            continue  # ended meanwhile, or not ours to read
        if wanted in variables:
            found[int(entry)] = command
    return found


def end_process(pid: int) -> None:
    """Ends a process that a failed run left behind, by its id."""
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass


if __name__ == "__main__":
    harness.main()
