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
            "tests/scene/test_scene.cpp": '#include "platform/fake/fake_display.h"\n#include "app/unit1.h"\n',
            "platform/windows/windows_stop_requests.cpp":
                '#include <SDL.h>\n#include <windows.h>\n#include <shlobj.h>\n#include "platform/sdl/sdl_stop_signals.h"\n',
            "app/picture_folder.cpp": '#include "platform/windows/known_pictures_folder.h"\n',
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
            ("pixels/surface.cpp", '#include "shell/stored_object.h"', "pixels may not include shell"),
            ("scene/scene.h", '#include "input/dx_input.h"', "scene may not include input"),
            ("platform/sdl/sdl_audio.cpp", '#include "sound/mixer.h"', "platform/sdl may not include sound"),
            ("platform/display_device.h", '#include "platform/sdl/sdl_window.h"', "platform may not include platform/sdl"),
            ("base/errors.h", '#include "pixels/pixel_format.h"', "base may not include pixels"),
            ("app/main.cpp", "#include <emscripten.h>", "emscripten outside platform/sdl"),
            ("shell/application.cpp", "#include <emscripten/html5.h>", "emscripten outside platform/sdl"),
            ("app/main.cpp", "#include <windows.h>", "Windows' headers outside platform/windows"),
            ("platform/sdl/sdl_window.cpp", "#include <Windows.h>", "Windows' headers outside platform/windows"),
            ("pixels/output_file.cpp", "#include <shlobj.h>", "Windows' headers outside platform/windows"),
            ("platform/windows/known_pictures_folder.cpp", '#include "app/picture_folder.h"',
             "platform/windows may not include app"),
        ]
        for name, line, why in cases:
            with self.subTest(file=name, include=line):
                result = run(self.tree({name: "// x\n" + line + "\n"}))
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"{name}:2: {line.strip()}", result.stderr)
                self.assertIn(why, result.stderr)


if __name__ == "__main__":
    unittest.main()
