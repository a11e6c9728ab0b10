"""scripts/check-layers on throwaway trees: each wrong include is named with its file and
line, the allowed ones pass, and the project's own tree passes."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-layers"


def run(tree):
    return subprocess.run([sys.executable, str(SCRIPT), str(tree)], capture_output=True, text=True, timeout=60)


class CheckLayers(unittest.TestCase):
    def tree(self, files):
        folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        for name, text in files.items():
            (folder / name).parent.mkdir(parents=True, exist_ok=True)
            (folder / name).write_text(text)
        return folder

    def test_the_projects_own_tree_passes(self):
        result = run(SCRIPT.parent.parent)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_allowed_includes_pass(self):
        tree = self.tree({
            "platform/sdl/sdl_window.cpp": '#include <SDL.h>\n#include "SDL_ttf.h"\n#include "platform/display_device.h"\n',
            "platform/sdl/web_main_loop.cpp": "#include <emscripten.h>\n#include <emscripten/html5.h>\n",
            "tests/platform/sdl/test_sdl.cpp": "#include <SDL2/SDL.h>\n",
            "bench/peer/sdl_peer.cpp": "#include <SDL.h>\n",
            "app/main.cpp": '#include "platform/sdl/sdl_program_platform.h"\n#include "scene/scene.h"\n',
            "scene/scene.cpp": '#include "display/dx_draw.h"\n#include "scene/scene.h"\n#include <vector>\n',
            "sound/dx_sound.h": '#include "definition/stored_object.h"\n',
            "shell/dx_timer.h": '#include "definition/stored_object.h"\n#include "shell/application.h"\n',
            "tests/scene/test_scene.cpp": '#include "platform/fake/fake_display.h"\n#include "app/unit1.h"\n',
        })
        result = run(tree)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_each_wrong_include_is_named(self):
        cases = [
            ("scene/scene.cpp", "#include <SDL2/SDL.h>", "SDL outside platform/sdl"),
            ("scene/title.h", "#  include <SDL.h>", "SDL outside platform/sdl"),
            ("input/keys.cpp", '#include "SDL_ttf.h"', "SDL outside platform/sdl"),
            ("platform/fake/fake_keys.cpp", "#include <SDL2/SDL_keyboard.h>", "SDL outside platform/sdl"),
            ("bench/bench_frame_step.cpp", "#include <SDL.h>", "SDL outside platform/sdl"),
            ("pixels/surface.cpp", '#include "definition/stored_object.h"', "pixels may not include definition"),
            ("display/dx_draw.h", '#include "shell/application.h"', "display may not include shell"),
            ("definition/stored_object.h", '#include "shell/dx_timer.h"', "definition may not include shell"),
            ("scene/scene.h", '#include "input/dx_input.h"', "scene may not include input"),
            ("platform/sdl/sdl_audio.cpp", '#include "sound/mixer.h"', "platform/sdl may not include sound"),
            ("platform/display_device.h", '#include "platform/sdl/sdl_window.h"', "platform may not include platform/sdl"),
            ("base/errors.h", '#include "pixels/pixel_format.h"', "base may not include pixels"),
            ("app/main.cpp", "#include <emscripten.h>", "emscripten outside platform/sdl"),
            ("shell/application.cpp", "#include <emscripten/html5.h>", "emscripten outside platform/sdl"),
        ]
        for name, line, why in cases:
            with self.subTest(file=name, include=line):
                result = run(self.tree({name: "// x\n" + line + "\n"}))
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"{name}:2: {line.strip()}", result.stderr)
                self.assertIn(why, result.stderr)


if __name__ == "__main__":
    unittest.main()
