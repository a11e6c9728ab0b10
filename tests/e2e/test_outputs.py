"""The files a run writes (--screenshot, --trace, --record) under hostile conditions: a file
that is there already is never destroyed (not by a start that fails, not by a kill, not through
a link); two outputs on one file are a bad option; the first write that fails ends the run at
once with one line and exit code 1, leaving no cut line and no half-written file; a size limit
and a closed pipe are write errors like any other; a pipe that nobody reads fails at once
instead of waiting; --help and --version say so when their output cannot be written.

Run: python3 tests/e2e/test_outputs.py --program build/app/zarvel   (or: ctest -L e2e)
"""

import fcntl
import json
import os
import re
import resource
import signal
import stat
import struct
import subprocess
import tempfile
import termios
import time
import unittest

import harness

# What a run's folder may hold besides the files named: what a killed run leaves of a file it
# was still writing, named after it.
UNFINISHED = re.compile(r"^\.?.+\.zarvel-unfinished-[A-Za-z0-9]{6}$")
ENDS_AT_ONCE = 3.0  # seconds: far less than a run without --frames would ever take
OLD_BYTES = b"old contents, which no run may lose\n"



def environment(folder: str) -> dict:
    """The environment of a headless run: no display, no sound, a runtime folder of its own."""
    variables = harness._base_environment()
    variables["SDL_AUDIODRIVER"] = "dummy"
    runtime = os.path.join(folder, ".runtime")
    os.makedirs(runtime, 0o700, exist_ok=True)
    variables["XDG_RUNTIME_DIR"] = runtime
    return variables


def start(arguments: list, folder: str, file_size_limit=None, closed_output=False,
          **options) -> subprocess.Popen:
    """The program, headless, in `folder`, with a file-size limit or standard output closed
    (as `>&-` does) if asked; Python gives it SIGPIPE and SIGXFSZ at their default actions, as
    a shell does."""
    def prepare():
        if file_size_limit is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))
        if closed_output:
            os.close(1)
    options.setdefault("stdout", subprocess.DEVNULL)
    options.setdefault("stderr", subprocess.PIPE)
    return subprocess.Popen([harness.program_path(), "--headless", *arguments], cwd=folder,
                            env=environment(folder), stdin=subprocess.DEVNULL,
                            start_new_session=True, preexec_fn=prepare, **options)


def finish(process: subprocess.Popen, timeout: float = harness.EXIT_TIMEOUT) -> tuple:
    """(exit code, standard error) once the process ends; killed if it does not."""
    try:
        _, errors = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()
        raise AssertionError(f"the run did not end within {timeout:g} s") from None
    return process.returncode, errors.decode(errors="replace")


def run(arguments: list, folder: str, **options) -> tuple:
    return finish(start(arguments, folder, **options))


def read(path: str) -> bytes:
    with open(path, "rb") as file:
        return file.read()


def write(path: str, data: bytes = OLD_BYTES) -> None:
    with open(path, "wb") as file:
        file.write(data)


def whole_trace(test: unittest.TestCase, path: str) -> list:
    """Every line of the trace, each a whole JSON object, numbered from 1."""
    text = read(path)
    test.assertTrue(text == b"" or text.endswith(b"\n"),
                    f"a cut line ends the trace: {text[-80:]!r}")
    records = [json.loads(line) for line in text.splitlines()]
    test.assertEqual([r["step"] for r in records], list(range(1, len(records) + 1)))
    return records


class Outputs(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="zarvel-e2e-outputs-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name

    def path(self, name: str) -> str:
        return os.path.join(self.folder, name)

    def assert_one_line(self, errors: str, pattern: str) -> None:
        self.assertEqual(errors.count("\n"), 1, errors)
        self.assertRegex(errors, "^" + pattern + r"\n$")

    def leftovers(self, *kept: str) -> list:
        return [name for name in os.listdir(self.folder)
                if name not in kept and name != ".runtime" and not UNFINISHED.match(name)]


class ExistingFilesAreKept(Outputs):
    def test_a_start_that_fails_touches_no_existing_file(self):
        # Each output in turn is the file there already; another output cannot be made.
        # Named straight or through a link, which must stay a link.
        os.symlink("keep", self.path("link"))
        for option in ("--screenshot", "--trace", "--record"):
            for failing in ("--trace", "--record", "--screenshot"):
                for name in ("keep", "link"):
                    if failing == option:
                        continue
                    with self.subTest(kept=option, failing=failing, name=name):
                        write(self.path("keep"))
                        code, errors = run([option, name, failing, "/nonexistent-zarvel/x"],
                                           self.folder)
                        self.assertEqual(code, 1, errors)
                        self.assert_one_line(errors, "zarvel: Cannot write /nonexistent-zarvel/x: "
                                                     r"No such file or directory\.")
                        self.assertEqual(read(self.path("keep")), OLD_BYTES)
                        self.assertEqual(os.readlink(self.path("link")), "keep")
                        self.assertEqual(self.leftovers("keep", "link"), [])

    def test_a_killed_run_leaves_the_old_screenshot_and_recording_whole(self):
        write(self.path("keep.png"))
        write(self.path("keep.gif"))
        process = start(["--screenshot", "keep.png", "--record", "keep.gif", "--trace", "t"],
                        self.folder)
        try:
            harness.poll(lambda: os.path.exists(self.path("t")) and
                         len(harness.read_trace(self.path("t"))) >= 20,
                         harness.START_TIMEOUT, "the run did not get going")
        finally:
            process.kill()
            process.communicate()
        self.assertEqual(read(self.path("keep.png")), OLD_BYTES)
        self.assertEqual(read(self.path("keep.gif")), OLD_BYTES)
        whole_trace(self, self.path("t"))
        self.assertEqual(self.leftovers("keep.png", "keep.gif", "t"), [])

    def test_a_run_replaces_each_file_whole_keeping_its_mode(self):
        for name in ("s.png", "r.gif", "t.jsonl"):
            write(self.path(name))
            os.chmod(self.path(name), 0o640)
        code, errors = run(["--frames", "5", "--screenshot", "s.png", "--record", "r.gif",
                            "--trace", "t.jsonl"], self.folder)
        self.assertEqual((code, errors), (0, ""))
        self.assertEqual(harness.read_png(self.path("s.png")).width, 276)
        self.assertGreaterEqual(len(harness.read_gif(self.path("r.gif")).frames), 2)
        self.assertEqual(len(whole_trace(self, self.path("t.jsonl"))), 5)
        for name in ("s.png", "r.gif", "t.jsonl"):
            self.assertEqual(stat.S_IMODE(os.stat(self.path(name)).st_mode), 0o640, name)
        self.assertEqual(self.leftovers("s.png", "r.gif", "t.jsonl"), [])

    def test_new_files_get_the_mode_of_any_new_file(self):
        code, errors = run(["--frames", "2", "--screenshot", "s.png", "--record", "r.gif",
                            "--trace", "t"], self.folder)
        self.assertEqual((code, errors), (0, ""))
        mask = os.umask(0)
        os.umask(mask)
        for name in ("s.png", "r.gif", "t"):
            self.assertEqual(stat.S_IMODE(os.stat(self.path(name)).st_mode), 0o666 & ~mask, name)

    def test_through_a_link_the_link_stays_and_its_target_is_replaced(self):
        os.mkdir(self.path("real"))
        for name in ("s.png", "r.gif", "t"):
            write(self.path(f"real/{name}"))
            os.symlink(f"real/{name}", self.path(f"link-{name}"))
        code, errors = run(["--frames", "3", "--screenshot", "link-s.png", "--record",
                            "link-r.gif", "--trace", "link-t"], self.folder)
        self.assertEqual((code, errors), (0, ""))
        for name in ("s.png", "r.gif", "t"):
            self.assertEqual(os.readlink(self.path(f"link-{name}")), f"real/{name}")
        harness.read_png(self.path("real/s.png"))
        self.assertGreaterEqual(len(harness.read_gif(self.path("real/r.gif")).frames), 2)
        self.assertEqual(len(whole_trace(self, self.path("real/t"))), 3)
        self.assertEqual(sorted(os.listdir(self.path("real"))), ["r.gif", "s.png", "t"])


class TwoOutputsOnOneFile(Outputs):
    def test_is_a_bad_option(self):
        os.mkdir(self.path("sub"))
        os.symlink("o", self.path("link"))
        cases = [
            (["--screenshot", "o", "--record", "o"], "--record", "--screenshot"),
            (["--screenshot", "o", "--record", "./o"], "--record", "--screenshot"),
            (["--trace", "o", "--screenshot", "sub/../o"], "--trace", "--screenshot"),
            (["--screenshot", "link", "--record", "o"], "--record", "--screenshot"),
            (["--trace", "-", "--screenshot", "/dev/stdout"], "--trace", "--screenshot"),
        ]
        for existing in (False, True):
            for arguments, later, earlier in cases:
                with self.subTest(arguments=arguments, existing=existing):
                    if existing:
                        write(self.path("o"))
                    elif os.path.exists(self.path("o")):
                        os.remove(self.path("o"))
                    code, errors = run([*arguments, "--frames", "2"], self.folder,
                                       stdout=subprocess.PIPE)
                    self.assertEqual(code, 2, errors)
                    first, second = sorted([later, earlier],
                                           key=["--screenshot", "--trace", "--record"].index)
                    self.assert_one_line(errors, f"zarvel: {second}: the same file as {first}")
                    if existing:
                        self.assertEqual(read(self.path("o")), OLD_BYTES)
                    else:
                        self.assertFalse(os.path.exists(self.path("o")))


class WriteErrors(Outputs):
    def test_the_first_failed_write_ends_the_run_at_once(self):
        # No --frames: only the failure can end these runs.
        for option in ("--trace", "--record"):
            with self.subTest(option=option):
                began = time.monotonic()
                code, errors = finish(start([option, "/dev/full"], self.folder), ENDS_AT_ONCE)
                self.assertLess(time.monotonic() - began, ENDS_AT_ONCE)
                self.assertEqual(code, 1, errors)
                self.assert_one_line(errors,
                                     r"zarvel: Cannot write /dev/full: No space left on device\.")

    def test_a_file_size_limit_is_a_write_error_and_leaves_no_cut_line(self):
        # 20 KB: about a hundred steps of trace or a few dozen frames of recording, and far
        # more than a screenshot takes. No --frames: only the failure can end these runs.
        limit = 20 * 1024
        code, errors = finish(start(["--trace", "t", "--screenshot", "s.png"], self.folder,
                                    file_size_limit=limit), ENDS_AT_ONCE)
        self.assertEqual(code, 1, errors)
        self.assert_one_line(errors, r"zarvel: Cannot write t: File too large\.")
        self.assertGreater(len(whole_trace(self, self.path("t"))), 10)
        self.assertEqual(harness.read_png(self.path("s.png")).width, 276)

        write(self.path("keep.gif"))
        code, errors = finish(start(["--record", "keep.gif"], self.folder,
                                    file_size_limit=limit), ENDS_AT_ONCE)
        self.assertEqual(code, 1, errors)
        self.assert_one_line(errors, r"zarvel: Cannot write keep.gif: File too large\.")
        self.assertEqual(read(self.path("keep.gif")), OLD_BYTES)
        self.assertEqual(self.leftovers("t", "s.png", "keep.gif"), [])

    def test_a_closed_pipe_is_a_write_error(self):
        process = start(["--trace", "-", "--screenshot", "s.png"], self.folder,
                        stdout=subprocess.PIPE)
        first = process.stdout.readline()
        process.stdout.close()
        self.assertEqual(json.loads(first)["step"], 1)
        try:
            code = process.wait(ENDS_AT_ONCE)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            raise AssertionError("a closed pipe did not end the run")
        errors = process.stderr.read().decode(errors="replace")
        process.stderr.close()
        self.assertEqual(code, 1, errors)
        self.assert_one_line(errors, r"zarvel: Cannot write standard output: Broken pipe\.")
        self.assertEqual(harness.read_png(self.path("s.png")).width, 276)


    def test_a_closed_standard_output_is_a_write_error_and_takes_no_file(self):
        # With standard output closed, a file opened first would get its number.
        process = start(["--frames", "5", "--trace", "-", "--screenshot", "s.png"], self.folder,
                        closed_output=True)
        code, errors = finish(process)
        self.assertEqual(code, 1, errors)
        self.assert_one_line(errors, r"zarvel: Cannot write standard output: Bad file "
                                     r"descriptor\.")
        self.assertEqual(harness.read_png(self.path("s.png")).width, 276)


class Pipes(Outputs):
    def test_a_pipe_nobody_reads_fails_at_once(self):
        os.mkfifo(self.path("fifo"))
        for option in ("--screenshot", "--trace", "--record"):
            with self.subTest(option=option):
                code, errors = finish(start([option, "fifo"], self.folder), ENDS_AT_ONCE)
                self.assertEqual(code, 1, errors)
                self.assert_one_line(errors, r"zarvel: Cannot write fifo: nothing reads from "
                                             r"this pipe\.")
                self.assertTrue(stat.S_ISFIFO(os.stat(self.path("fifo")).st_mode))

    def test_a_pipe_that_is_read_takes_the_trace(self):
        os.mkfifo(self.path("fifo"))
        # A reader there before the run; thirty lines fit in the pipe, read after the run.
        reader = os.open(self.path("fifo"), os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, reader)
        code, errors = run(["--frames", "30", "--trace", "fifo"], self.folder)
        self.assertEqual((code, errors), (0, ""))
        received = b""
        while chunk := os.read(reader, 65536):
            received += chunk
        lines = received.splitlines()
        self.assertEqual([json.loads(line)["step"] for line in lines], list(range(1, 31)))


    def test_a_forced_end_takes_the_unfinished_files_away(self):
        # The trace goes to a pipe that is never read: once it is full, the main thread waits
        # on it, and a stop request is carried out by the watchdog, which ends the process.
        os.mkfifo(self.path("fifo"))
        reader = os.open(self.path("fifo"), os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, reader)
        write(self.path("keep.png"))
        process = start(["--trace", "fifo", "--screenshot", "keep.png", "--record", "new.gif"],
                        self.folder)
        # Full when the bytes waiting in it stop growing (each of its pages may end a line
        # short of full).
        size = fcntl.fcntl(reader, fcntl.F_GETPIPE_SZ)

        def waiting() -> int:
            return struct.unpack("i", fcntl.ioctl(reader, termios.FIONREAD, b"\0" * 4))[0]

        def full() -> bool:
            before = waiting()
            time.sleep(0.3)
            return before > size // 2 and waiting() == before
        harness.poll(full, harness.START_TIMEOUT, "the trace did not fill the pipe")
        self.assertIsNone(process.poll())
        process.send_signal(signal.SIGTERM)
        code, errors = finish(process, ENDS_AT_ONCE)
        self.assertEqual(code, 1, errors)
        self.assertEqual(read(self.path("keep.png")), OLD_BYTES)
        self.assertEqual(sorted(os.listdir(self.path("."))), [".runtime", "fifo", "keep.png"])


class HelpAndVersion(unittest.TestCase):
    def test_an_output_that_cannot_be_written_is_exit_code_1(self):
        for option in ("--help", "--version"):
            with self.subTest(option=option):
                with open("/dev/full", "wb") as full:
                    completed = subprocess.run([harness.program_path(), option], stdout=full,
                                               stderr=subprocess.PIPE, timeout=harness.EXIT_TIMEOUT)
                errors = completed.stderr.decode(errors="replace")
                self.assertEqual(completed.returncode, 1, errors)
                self.assertEqual(errors, "zarvel: Cannot write standard output: "
                                         "No space left on device.\n")


if __name__ == "__main__":
    harness.main()
