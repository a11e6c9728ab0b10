"""A run that waits on something that never comes still ends: a display that accepts the
connection and never answers, an X authority file that never ends (/dev/zero) or never opens (a
FIFO nobody writes), an output FIFO nobody reads. Without a stop request the start-up gives up
after 10 seconds with one line naming the display, exit code 1; a stop signal (SIGINT, SIGTERM,
SIGHUP) ends the run within a second whatever the program waits on.

Run: python3 tests/e2e/test_stop_watchdog.py --program build/app/zarvel   (or: ctest -L e2e)
"""

import os
import random
import signal
import socket
import tempfile
import threading
import time
import unittest

import harness
from harness import Audio, Display, Program, WindowManager

DISPLAY_LIMIT = 10.0  # how long the program waits for the display's first answer
STOP_LIMIT = 1.0  # how long a stop request may take, whatever the program waits on
# Enough for a program that is not blocked to have reached its display or its files.
SETTLE = 1.0


class SilentDisplay:
    """An X display that accepts every connection and never says a word: a listening socket in
    the abstract namespace under the name Xlib tries first for ":N", on a display number that
    no real server here uses. A context manager; .name is ":N"."""

    def __init__(self):
        self._socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        for number in random.sample(range(5000, 6000), 1000):
            if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            try:
                self._socket.bind(f"\0/tmp/.X11-unix/X{number}")
            except OSError:
                continue
            self.name = f":{number}"
            break
        else:
            raise harness.HarnessError("no free display number for the silent display")
        self._socket.listen(16)
        self._connections = []
        self._accepting = threading.Thread(target=self._accept, daemon=True)
        self._accepting.start()

    def _accept(self):
        while True:
            try:
                connection, _ = self._socket.accept()
            except OSError:
                return  # closed
            self._connections.append(connection)

    def __enter__(self) -> "SilentDisplay":
        return self

    def __exit__(self, *exception) -> None:
        self._socket.shutdown(socket.SHUT_RDWR)
        self._socket.close()
        self._accepting.join(timeout=harness.STOP_TIMEOUT)
        for connection in self._connections:
            connection.close()


class NeverEnding(unittest.TestCase):
    """Each way the start-up or the run can wait for ever, as a table of cases."""

    @classmethod
    def setUpClass(cls):
        cls.display = Display(WindowManager.NONE).__enter__()
        cls.addClassCleanup(cls.display.close)
        cls.silent = SilentDisplay().__enter__()
        cls.addClassCleanup(cls.silent.__exit__, None, None, None)

    def setUp(self):
        # A FIFO that no one ever opens for writing (as an X authority file, Xlib's open of
        # it waits for a writer) or for reading (as an output, an open for writing waits).
        folder = tempfile.TemporaryDirectory(prefix="zarvel-e2e-watchdog-")
        self.addCleanup(folder.cleanup)
        self.fifo = os.path.join(folder.name, "fifo")
        os.mkfifo(self.fifo)

    def waits_on_the_display(self):
        """(case, environment): runs whose display never gives its first answer."""
        real = self.display.environment()
        return (
            ("a display that never answers", {"DISPLAY": self.silent.name}, self.silent.name),
            ("XAUTHORITY=/dev/zero", {**real, "XAUTHORITY": "/dev/zero"}, self.display.name),
            ("XAUTHORITY a FIFO", {**real, "XAUTHORITY": self.fifo}, self.display.name),
        )

    def test_the_start_ends_with_one_line_when_the_display_never_answers(self):
        # All at once, since each takes the whole limit.
        programs = []
        for case, environment, name in self.waits_on_the_display():
            program = Program(["--frames", "5", "--trace", "trace.jsonl"], display=None,
                              audio=Audio.DUMMY, environment=environment)
            self.addCleanup(program.close)
            programs.append((case, environment, name, program))
        for case, environment, name, program in programs:
            with self.subTest(case=case):
                result = program.wait(timeout=DISPLAY_LIMIT + 5.0)
                self.assertEqual(result.exit_code, 1, result.stderr)
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertTrue(lines[0].startswith(
                    f"zarvel: the display {name} did not answer within 10 seconds"), lines[0])
                if "XAUTHORITY" in environment:
                    self.assertIn(f"XAUTHORITY names {environment['XAUTHORITY']}, which is not "
                                  "a regular file", lines[0])
                self.assertGreater(result.seconds, DISPLAY_LIMIT - 0.5)

    def test_a_stop_signal_ends_the_run_within_a_second_whatever_it_waits_on(self):
        stops = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)
        cases = [(case, environment, ["--frames", "5"])
                 for case, environment, _ in self.waits_on_the_display()]
        # An output FIFO nobody reads: the open may wait, or may fail at once (exit code 1);
        # either way the run is over within the second.
        cases.append(("an output FIFO nobody reads", None,
                      ["--headless", "--frames", "100000", "--trace", self.fifo]))
        for index, (case, environment, arguments) in enumerate(cases):
            number = stops[index % len(stops)]
            with self.subTest(case=case, signal=number.name):
                with Program(arguments, display=None, audio=Audio.DUMMY,
                             environment=environment) as program:
                    time.sleep(SETTLE)
                    blocked = program.running()
                    sent = time.monotonic()
                    if blocked:
                        program.process.send_signal(number)
                    result = program.wait(timeout=STOP_LIMIT + 5.0)
                    taken = time.monotonic() - sent
                    self.assertLess(taken, STOP_LIMIT, result.stderr)
                    for line in result.stderr.splitlines():
                        self.assertTrue(line.startswith("zarvel: "), result.stderr)
                    if environment is None:
                        continue  # the output's own fault, not this test's
                    self.assertTrue(blocked, "the run did not wait on its display")
                    self.assertEqual(result.exit_code, 0, result.stderr)
                    self.assertEqual(result.stderr,
                                     f"zarvel: the run did not end within 750 ms of {number.name}"
                                     ", so it was ended at once.\n")


if __name__ == "__main__":
    harness.main()
