"""The fire button of the real program under Xvfb and openbox, with keys sent by xdotool: one
press of Space or Z, however long held, is one sound; a second key of the button while the first
is held is no new press; the other bound keys play nothing; the focus going to another window and
back counts a key still held as a new press, however briefly it is back; and the scripted
presses of a headless run.

Each frame step writes one trace record; its "sound" is not null exactly when that step found a
new press of Button1, so the tests count presses there.

Run: python3 tests/e2e/test_input.py --program build/app/zarvel   (or: ctest -L e2e)
"""

import time
import unittest

import harness
from harness import Audio, Display, Program, WindowManager

OTHER_WINDOW = "zarvel-e2e-input-other"
TRACE = "trace.jsonl"
KEY_SETTLE = 0.2          # seconds each key change is kept, at least
STEPS_AFTER_A_CHANGE = 5  # and frame steps after it: a key reaches the program within one
HOLD = 1.0                # a long hold: the X server starts repeating a held key after 0.66 s
STEPS_BACK_IN_FRONT = 15  # steps watched after the focus comes back
STEP_TIMEOUT = 5.0
# Every key used here, so that whatever happens no key is left down on the shared display.
KEYS = ("space", "z", "Left", "Right", "Up", "Down", "h", "j", "k", "l", "x", "Return", "F2", "F11",
        "ctrl", "equal")


def last_step(program: Program) -> int:
    records = harness.read_trace(program.file(TRACE))
    return records[-1]["step"] if records else 0


def presses_between(program: Program, first: int, last: int) -> list:
    """The steps from first to last (both included) that found a new press, with their sound."""
    return [(r["step"], r["sound"]) for r in harness.read_trace(program.file(TRACE))
            if first <= r["step"] <= last and r["sound"] is not None]


class FireButtonUnderOpenbox(unittest.TestCase):
    """Keys go to the window with the focus, as on a user's desktop."""

    @classmethod
    def setUpClass(cls):
        cls.display = Display(WindowManager.OPENBOX).__enter__()
        cls.addClassCleanup(cls.display.close)

    def start(self) -> Program:
        program = Program(["--trace", TRACE], display=self.display, audio=Audio.DUMMY)
        self.addCleanup(program.close)
        self.window = program.wait_for_window()
        self.addCleanup(self.release_every_key)
        self.bring_to_front(program, self.window)
        return program

    def release_every_key(self) -> None:
        self.display.command(["xdotool", "keyup", *KEYS], check=False)

    def xdotool(self, *arguments) -> None:
        self.display.command(["xdotool", *arguments])

    def wait_for_step(self, program: Program, step: int) -> int:
        return harness.poll(lambda: (lambda last: last if last >= step else None)(
            last_step(program)), STEP_TIMEOUT, f"the frame steps did not reach step {step}")

    def bring_to_front(self, program: Program, window: str) -> int:
        """Activates the program's window and waits until its frame steps run; the last step."""
        before = last_step(program)
        self.xdotool("windowactivate", "--sync", window)
        return self.wait_for_step(program, before + 3)

    def wait_until_steps_stop(self, program: Program, quiet: float = 0.3) -> int:
        """The last step once no step has come for `quiet` seconds."""
        seen = {"step": -1, "since": time.monotonic()}

        def quiet_now():
            step, now = last_step(program), time.monotonic()
            if step != seen["step"]:
                seen.update(step=step, since=now)
                return None
            return step if now - seen["since"] >= quiet else None
        return harness.poll(quiet_now, STEP_TIMEOUT, "the frame steps do not stop")

    def open_other_window(self) -> str:
        """Another X client that takes keyboard input, so openbox gives it the focus (xclock
        and xeyes take none and are never activated)."""
        client = self.display.start_client(["xmessage", "-name", OTHER_WINDOW, "-title",
                                            OTHER_WINDOW, "-geometry", "+700+500", "other"])
        self.addCleanup(harness.stop, client)
        return harness.poll(lambda: self.display.command(
            ["xdotool", "search", "--name", f"^{OTHER_WINDOW}$"], check=False).stdout.split(),
            STEP_TIMEOUT, "the other window did not appear")[0]

    def play(self, program: Program, script: str) -> tuple:
        """Sends the script's key changes one by one: "+space" presses the key (an xdotool key
        name), "-space" releases it, ":1.0" after a change keeps it for that long instead of
        KEY_SETTLE. Each change is kept for at least STEPS_AFTER_A_CHANGE steps too. Gives the
        number of presses found after each change up to the next, as a string such as "1000",
        and the number of steps that ran after each change."""
        marks = []
        for change in script.split():
            key, _, hold = change[1:].partition(":")
            marks.append(last_step(program))
            self.xdotool({"+": "keydown", "-": "keyup"}[change[0]], key)
            sent = last_step(program)
            time.sleep(float(hold) if hold else KEY_SETTLE)
            self.wait_for_step(program, sent + STEPS_AFTER_A_CHANGE)
        marks.append(last_step(program))
        presses = "".join(str(len(presses_between(program, first + 1, last)))
                          for first, last in zip(marks, marks[1:]))
        steps = [last - first for first, last in zip(marks, marks[1:])]
        return presses, steps

    def focus_away_and_back(self, program: Program, other: str, while_away: str = "") -> int:
        """Gives the focus to the other window, checks that the frame steps stop there, plays
        `while_away` to that window, gives the focus back and returns the number of presses that
        the first STEPS_BACK_IN_FRONT steps found."""
        self.xdotool("windowactivate", "--sync", other)
        stopped = self.wait_until_steps_stop(program)
        for change in while_away.split():
            key, _, hold = change[1:].partition(":")
            self.xdotool({"+": "keydown", "-": "keyup"}[change[0]], key)
            time.sleep(float(hold) if hold else KEY_SETTLE)
        self.assertEqual(last_step(program), stopped,
                         "frame steps ran while another window had the focus")
        self.xdotool("windowactivate", "--sync", self.window)
        back = self.wait_for_step(program, stopped + STEPS_BACK_IN_FRONT)
        return len(presses_between(program, stopped + 1, back))

    def test_space_held_a_second_twice_is_two_presses(self):
        program = self.start()
        presses, steps = self.play(program, "+space:1 -space:0.4 +space:1 -space:0.4")
        self.assertEqual(presses, "1010")
        self.assertGreaterEqual(min(steps[0], steps[2]), 20,
                                "Space was not held over many frame steps")
        sounds = [sound for _, sound in presses_between(program, 1, last_step(program))]
        self.assertTrue(all(sound in (0, 1, 2) for sound in sounds), sounds)

    def test_space_and_z_are_one_button(self):
        # Each script ends with every key released and then one fresh press of Space.
        cases = [
            ("Z pressed and released while Space is held", "+space +z -z -space +space -space",
             "100010"),
            ("Space pressed and released while Z is held", "+z +space -space -z +space -space",
             "100010"),
            ("Space released while Z is still held", "+space +z -space -z +space -space",
             "100010"),
        ]
        program = self.start()
        for name, script, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.play(program, script)[0], expected)

    def test_the_other_bound_keys_play_nothing(self):
        program = self.start()
        others = [key for key in KEYS if key not in ("space", "z")]
        script = " ".join(f"+{key} -{key}" for key in others)
        # Space pressed while one of them is held still counts: they are other states.
        presses, _ = self.play(program, script + " +Left +space -space -Left")
        self.assertEqual(presses, "0" * (2 * len(others)) + "0100")

    def test_space_held_while_the_focus_is_away_is_a_new_press_when_it_is_back(self):
        program = self.start()
        other = self.open_other_window()
        self.bring_to_front(program, self.window)
        # Held for a second, so that the server repeats it too: the repeat after the focus's
        # return is no second press.
        self.assertEqual(self.play(program, "+space:1")[0], "1")
        returns = [self.focus_away_and_back(program, other) for _ in range(4)]
        self.assertEqual(returns, [1] * 4, "presses found after each return with Space held")
        self.assertEqual(self.play(program, "-space +space -space")[0], "010")

    def test_a_quick_key_repeat_still_gives_the_new_press(self):
        # With a repeat every millisecond the held key comes back in the same event pump as the
        # focus: the program must still see it as a new press, not as the key it knew was down.
        program = self.start()
        other = self.open_other_window()
        before = self.display.set_key_repeat(300, 1)
        self.addCleanup(self.display.set_key_repeat, *before)
        self.bring_to_front(program, self.window)
        self.assertEqual(self.play(program, "+space:0.5")[0], "1")
        returns = [self.focus_away_and_back(program, other) for _ in range(6)]
        self.assertEqual(returns, [1] * 6, "presses found after each return with Space held")
        self.assertEqual(self.play(program, "-space")[0], "0")

    def test_space_held_across_quick_returns_of_the_focus_is_a_press_at_each(self):
        # The focus back for only a few frame steps each time, with a repeat far slower than
        # that: the key held is seen at the first step back in front, not at its next repeat.
        program = self.start()
        other = self.open_other_window()
        before = self.display.set_key_repeat(3000, 3000)
        self.addCleanup(self.display.set_key_repeat, *before)
        self.bring_to_front(program, self.window)
        self.assertEqual(self.play(program, "+space:0.3")[0], "1")
        returns = 20
        first = last_step(program) + 1
        for _ in range(returns):
            self.xdotool("windowactivate", "--sync", other)
            away = last_step(program)
            self.xdotool("windowactivate", "--sync", self.window)
            self.wait_for_step(program, away + 2)
        presses = presses_between(program, first, last_step(program))
        self.assertEqual(len(presses), returns, f"steps that found a press: {presses}")
        self.assertEqual(self.play(program, "-space")[0], "0")

    def test_window_keys_held_across_a_return_of_the_focus_act_once(self):
        # F11 toggles fullscreen on its press; still held when the focus comes back, it is no
        # second press (nor is Ctrl+= with Control held): the window keeps the size it has.
        program = self.start()
        other = self.open_other_window()
        self.bring_to_front(program, self.window)
        for keys in (("F11",), ("ctrl", "equal")):
            with self.subTest(keys="+".join(keys)):
                self.xdotool("keydown", *keys)
                time.sleep(0.5)
                before = program.client_geometry(self.window)
                self.focus_away_and_back(program, other)
                time.sleep(0.3)
                self.assertEqual(program.client_geometry(self.window), before)
                self.xdotool("keyup", *reversed(keys))

    def test_keys_while_another_window_has_the_focus(self):
        program = self.start()
        other = self.open_other_window()
        self.bring_to_front(program, self.window)
        self.assertEqual(self.focus_away_and_back(program, other, "+space -space"), 0,
                         "a press and release in the other window was seen")
        self.assertEqual(self.focus_away_and_back(program, other, "+space:1"), 1,
                         "Space pressed in the other window and held is no press back in front")
        self.assertEqual(self.play(program, "-space +space -space")[0], "010")


class ScriptedPresses(unittest.TestCase):
    """--press in a headless run: Space down at the listed steps, up at all others."""

    def test_each_run_of_listed_steps_is_one_press(self):
        cases = [("5,6,7,20", [5, 20]), ("1", [1]), ("3-9,10,12", [3, 12]),
                 ("2,4,6", [2, 4, 6])]
        for listed, expected in cases:
            with self.subTest(press=listed):
                files = {}
                result = harness.run(["--headless", "--seed", "5", "--frames", "25", "--press",
                                      listed, "--trace", TRACE],
                                     keep=lambda program: files.update(
                                         records=harness.read_trace(program.file(TRACE))))
                self.assertEqual(result.exit_code, 0, result.stderr)
                records = files["records"]
                self.assertEqual([r["step"] for r in records], list(range(1, 26)))
                pressed = [r["step"] for r in records if r["sound"] is not None]
                self.assertEqual(pressed, expected)
                self.assertTrue(all(r["sound"] in (0, 1, 2) for r in records
                                    if r["sound"] is not None))


if __name__ == "__main__":
    harness.main()
