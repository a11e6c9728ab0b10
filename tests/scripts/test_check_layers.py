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
            "platform/sdl/sdl_text.cpp": '#include <SDL.h>\n#include "SDL_ttf.h"\n#include "platform/text_renderer.h"\n',
            "platform/linux/x11_display_loss.cpp": '#include <SDL2/SDL.h>\n#include <X11/Xlib.h>\n#include "platform/sdl/sdl_window.h"\n',
            "platform/linux/fontconfig_font_finder.cpp": "#include <fontconfig/fontconfig.h>\n",
            "platform/web/web_main_loop.cpp": '#include <emscripten.h>\n#include <emscripten/html5.h>\n#include "platform/sdl/sdl_text.h"\n',
            "platform/windows/windows_program_platform.cpp": "#include <windows.h>\n#include <SDL.h>\n",
            "platform/windows/windows_stop_requests.cpp":
                '#include <shlobj.h>\n#include <wincon.h>\n#include "platform/sdl/sdl_stop_signals.h"\n',
            "tests/platform/sdl/test_sdl.cpp": "#include <SDL2/SDL.h>\n",
            "tests/platform/linux/test_x11.cpp": "#include <X11/Xlib.h>\n#include <SDL.h>\n",
            "bench/peer/sdl_peer.cpp": "#include <SDL.h>\n",
            "app/main.cpp": '#include "platform/program_platform.h"\n#include "scene/scene.h"\n',
            "scene/scene.cpp": '#include "display/dx_draw.h"\n#include "scene/scene.h"\n#include <vector>\n',
            "sound/dx_sound.h": '#include "definition/stored_object.h"\n',
            "shell/dx_timer.h": '#include "definition/stored_object.h"\n#include "shell/application.h"\n',
            "tests/scene/test_scene.cpp": '#include "platform/fake/fake_display.h"\n#include "app/unit1.h"\n',
            "base/plain.c": "#include <stdio.h>\n",
        })
        result = run(tree)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_each_wrong_include_is_named(self):
        sdl = "SDL outside platform/sdl and the targets' folders"
        cases = [
            ("scene/scene.cpp", "#include <SDL2/SDL.h>", sdl),
            ("scene/title.h", "#  include <SDL.h>", sdl),
            ("input/keys.cpp", '#include "SDL_ttf.h"', sdl),
            ("platform/fake/fake_keys.cpp", "#include <SDL2/SDL_keyboard.h>", sdl),
            ("platform/program_platform.h", "#include <SDL.h>", sdl),
            ("bench/bench_frame_step.cpp", "#include <SDL.h>", sdl),
            # C files and the page's folder are read too.
            ("web/probe/probe.c", "#include <SDL.h>", sdl),
            ("pixels/convert.c", "#include <SDL2/SDL_pixels.h>", sdl),
            ("platform/sdl/sdl_keyboard.cpp", "#include <X11/Xlib.h>", "X11 outside platform/linux"),
            ("platform/web/web_canvas.cpp", "#include <X11/XKBlib.h>", "X11 outside platform/linux"),
            ("tests/platform/sdl/test_keys.cpp", "#include <X11/Xutil.h>", "X11 outside platform/linux"),
            ("platform/sdl/sdl_text.cpp", "#include <fontconfig/fontconfig.h>",
             "fontconfig outside platform/linux"),
            ("app/main.cpp", "#include <emscripten.h>", "emscripten outside platform/web"),
            ("shell/application.cpp", "#include <emscripten/html5.h>", "emscripten outside platform/web"),
            ("platform/sdl/sdl_audio_output.cpp", "#include <emscripten.h>", "emscripten outside platform/web"),
            ("platform/linux/sdl_window.cpp", "#include <emscripten/html5.h>", "emscripten outside platform/web"),
            ("web/probe/probe.c", "#include <emscripten.h>", "emscripten outside platform/web"),
            ("platform/linux/sdl_window.cpp", "#include <windows.h>", "Windows' headers outside platform/windows"),
            ("app/main.cpp", "#include <Windows.h>", "Windows' headers outside platform/windows"),
            ("platform/sdl/sdl_window.cpp", "#include <shlobj.h>", "Windows' headers outside platform/windows"),
            ("pixels/output_file.cpp", "#include <wincon.h>", "Windows' headers outside platform/windows"),
            ("platform/sdl/sdl_window.cpp", "#include <X11/Xlib.h>", "X11 outside platform/linux"),
            ("pixels/surface.cpp", '#include "definition/stored_object.h"', "pixels may not include definition"),
            ("display/dx_draw.h", '#include "shell/application.h"', "display may not include shell"),
            ("definition/stored_object.h", '#include "shell/dx_timer.h"', "definition may not include shell"),
            ("scene/scene.h", '#include "input/dx_input.h"', "scene may not include input"),
            ("platform/sdl/sdl_audio.cpp", '#include "sound/mixer.h"', "platform/sdl may not include sound"),
            ("platform/display_device.h", '#include "platform/sdl/sdl_text.h"', "platform may not include platform/sdl"),
            ("platform/sdl/sdl_text.cpp", '#include "platform/linux/fontconfig_font_finder.h"',
             "platform/sdl may not include platform/linux"),
            ("platform/linux/sdl_window.cpp", '#include "platform/web/web_canvas.h"',
             "platform/linux may not include platform/web"),
            ("app/main.cpp", '#include "platform/linux/sdl_window.h"', "app may not include platform/linux"),
            ("app/program.cpp", '#include "platform/sdl/sdl_text.h"', "app may not include platform/sdl"),
            ("app/picture_folder.cpp", '#include "platform/windows/windows_pictures_folder.h"',
             "app may not include platform/windows"),
            ("platform/windows/windows_program_platform.cpp", '#include "app/picture_folder.h"',
             "platform/windows may not include app"),
            ("platform/sdl/sdl_window.cpp", '#include "platform/linux/x11_held_keys.h"',
             "platform/sdl may not include platform/linux"),
            ("base/errors.h", '#include "pixels/pixel_format.h"', "base may not include pixels"),
        ]
        for name, line, why in cases:
            with self.subTest(file=name, include=line):
                result = run(self.tree({name: "// x\n" + line + "\n"}))
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"{name}:2: {line.strip()}", result.stderr)
                self.assertIn(why, result.stderr)


if __name__ == "__main__":
    unittest.main()
