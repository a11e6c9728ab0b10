"""zarvel installed like any game: `cmake --install` into a throwaway prefix holds the program
in games/ and its desktop entry, icons, manual page, AppStream metadata and licence, each valid
for the tool that checks it (desktop-file-validate, appstreamcli validate --no-net, man -l);
the installed program runs, and its window's class is the one the desktop entry names.
(The Debian package is test_package.py's.)

The build directory (ZARVEL_BUILD_DIR, which CTest sets) must be built whole (make test does).

Run: python3 tests/e2e/test_install.py --program build/app/zarvel   (or: ctest -L e2e)
"""

import configparser
import os
import re
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree

import harness
from harness import Audio, Display, Program, WindowManager

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
ICON_WHITE, ICON_OUTLINE, ICON_TRANSPARENT = (255, 255, 255), (32, 32, 32), (0, 0, 0)
APPSTREAM_ID = "example.zarvel.zarvel"


def build_directory() -> str:
    directory = os.environ.get("ZARVEL_BUILD_DIR") or os.path.dirname(
        os.path.dirname(harness.program_path()))
    if not os.path.isfile(os.path.join(directory, "CMakeCache.txt")):
        raise harness.HarnessError(f"{directory} is not a CMake build directory")
    return directory


def tool(arguments: list, **options) -> subprocess.CompletedProcess:
    harness.require_tool(arguments[0])
    return subprocess.run(arguments, capture_output=True, text=True, timeout=120, **options)


def expected_files(games: str, share: str) -> set:
    files = {f"{games}/zarvel", f"{share}/applications/zarvel.desktop",
             f"{share}/man/man6/zarvel.6.gz", f"{share}/metainfo/{APPSTREAM_ID}.metainfo.xml"}
    files |= {f"{share}/icons/hicolor/{size}x{size}/apps/zarvel.png" for size in ICON_SIZES}
    files.add(f"{share}/icons/hicolor/scalable/apps/zarvel.svg")
    files |= {f"{share}/doc/zarvel/{name}" for name in ("LICENSE", "CHANGELOG.md", "README.md")}
    return files


def files_under(root: str) -> set:
    return {os.path.relpath(os.path.join(folder, name), root)
            for folder, _, names in os.walk(root) for name in names}


def help_options(program: str) -> list:
    text = tool([program, "--help"]).stdout
    return re.findall(r"^ {2}(--[a-z-]+)", text, re.MULTILINE)


class Installed(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="zarvel-e2e-install-")
        cls.addClassCleanup(cls.folder.cleanup)
        cls.prefix = os.path.join(cls.folder.name, "prefix")
        installed = tool(["cmake", "--install", build_directory(), "--prefix", cls.prefix])
        if installed.returncode != 0:
            raise AssertionError(f"cmake --install failed: {installed.stderr}")
        cls.program = os.path.join(cls.prefix, "games", "zarvel")
        cls.share = os.path.join(cls.prefix, "share")

    def test_the_tree_holds_every_file_in_debians_layout_for_games(self):
        self.assertEqual(files_under(self.prefix), expected_files("games", "share"))
        self.assertTrue(os.access(self.program, os.X_OK))

    def test_the_desktop_entry_is_valid_and_names_the_program_and_its_icon(self):
        path = os.path.join(self.share, "applications", "zarvel.desktop")
        checked = tool(["desktop-file-validate", path])
        self.assertEqual((checked.returncode, checked.stdout + checked.stderr), (0, ""))
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(path)
        desktop = entry["Desktop Entry"]
        self.assertEqual(desktop["Exec"], "zarvel")  # on the PATH: Debian's has /usr/games
        self.assertEqual(desktop["Icon"], "zarvel")
        self.assertIn("Game", desktop["Categories"].split(";"))
        self.assertEqual(desktop["StartupWMClass"], "zarvel")

    def test_the_window_class_is_the_one_the_desktop_entry_names(self):
        # A copy of another name (SDL takes the class from the executable's real name, which a
        # link does not change): the class is set by the program, not taken from its name.
        copy = os.path.join(self.folder.name, "some-other-name")
        shutil.copy2(self.program, copy)
        with Display(WindowManager.NONE) as display:
            with Program([], display=display, audio=Audio.DUMMY, executable=copy) as program:
                window = program.wait_for_window()
                text = display.command(["xprop", "-id", window, "WM_CLASS"]).stdout
                program.terminate()
                self.assertEqual(program.wait().exit_code, 0)
        self.assertEqual(text.strip(), 'WM_CLASS(STRING) = "zarvel", "zarvel"')

    def icon(self, size):
        return harness.read_png(os.path.join(
            self.share, "icons", "hicolor", f"{size}x{size}", "apps", "zarvel.png"))

    def test_the_icons_are_the_white_fist_outlined_at_every_size(self):
        # (The reader drops alpha: transparent pixels read as black, which the outline is not.
        # The icon tool's own test reads them with their alpha.)
        smallest = self.icon(32)
        for size in ICON_SIZES:
            with self.subTest(size=size):
                image = self.icon(size)
                self.assertEqual((image.width, image.height), (size, size))
                self.assertEqual(image.colours(), {ICON_WHITE, ICON_OUTLINE, ICON_TRANSPARENT})
                # The white fist never touches the transparent background: the outline is between.
                for y in range(size):
                    for x in range(size):
                        if image.pixel(x, y) != ICON_WHITE:
                            continue
                        around = {image.pixel(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)
                                  if 0 <= x + dx < size and 0 <= y + dy < size}
                        self.assertNotIn(ICON_TRANSPARENT, around, (x, y))
                        self.assertTrue(0 < x < size - 1 and 0 < y < size - 1, (x, y))
                if size % 32 == 0:
                    factor = size // 32
                    self.assertTrue(all(image.pixel(x, y) == smallest.pixel(x // factor, y // factor)
                                        for y in range(size) for x in range(size)))

    def test_the_scalable_icon_is_the_32_pixel_one_as_crisp_rectangles(self):
        tree = xml.etree.ElementTree.parse(
            os.path.join(self.share, "icons", "hicolor", "scalable", "apps", "zarvel.svg"))
        svg = tree.getroot()
        namespace = "{http://www.w3.org/2000/svg}"
        self.assertEqual(svg.tag, namespace + "svg")
        self.assertEqual(svg.get("viewBox"), "0 0 32 32")
        self.assertEqual(svg.get("shape-rendering"), "crispEdges")
        drawn = {}
        for path in svg.iter(namespace + "path"):
            colour = tuple(int(path.get("fill")[i:i + 2], 16) for i in (1, 3, 5))
            runs = re.findall(r"M(\d+) (\d+)h(\d+)v1h-(\d+)z", path.get("d"))
            self.assertEqual("".join(f"M{x} {y}h{w}v1h-{back}z" for x, y, w, back in runs), path.get("d"))
            for x, y, width, back in runs:
                self.assertEqual(width, back)
                for column in range(int(x), int(x) + int(width)):
                    self.assertNotIn((column, int(y)), drawn)
                    drawn[(column, int(y))] = colour
        image = self.icon(32)
        self.assertEqual({(x, y): image.pixel(x, y) for y in range(32) for x in range(32)
                          if image.pixel(x, y) != ICON_TRANSPARENT}, drawn)

    def test_the_manual_page_lists_every_option_of_help(self):
        page = os.path.join(self.share, "man", "man6", "zarvel.6.gz")
        shown = tool(["man", "-l", page], env={**os.environ, "MANWIDTH": "100", "MAN_KEEP_FORMATTING": ""})
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertEqual(shown.stderr, "")
        text = shown.stdout.replace("\u2010", "-").replace("\u2212", "-")
        self.assertTrue(text.startswith("ZARVEL(6)"), text[:80])
        options = help_options(self.program)
        self.assertGreaterEqual(len(options), 11, options)
        for option in options:
            self.assertRegex(text, rf"\n {{7}}{re.escape(option)}\b", option)
        for section in ("REPORTING BUGS", "COPYRIGHT"):
            self.assertIn(f"\n{section}\n", text)

    def test_the_appstream_metadata_is_valid(self):
        path = os.path.join(self.share, "metainfo", f"{APPSTREAM_ID}.metainfo.xml")
        checked = tool(["appstreamcli", "validate", "--no-net", path])
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        with open(path) as file:
            text = file.read()
        self.assertIn("<launchable type=\"desktop-id\">zarvel.desktop</launchable>", text)
        self.assertRegex(text, r"<release version=\"1\.04\"")

    def test_the_licence_and_the_version_say_zlib(self):
        with open(os.path.join(self.share, "doc", "zarvel", "LICENSE")) as file:
            self.assertIn("This notice may not be removed or altered from any source", file.read())
        version = tool([self.program, "--version"]).stdout
        self.assertIn("\nLicense zlib: <https://zlib.net/zlib_license.html>.\n", version)

    def test_the_installed_program_runs_headless(self):
        result = harness.run(["--headless", "--frames", "20", "--record", "r.gif"],
                             executable=self.program)
        self.assertEqual((result.exit_code, result.stdout, result.stderr), (0, "", ""))

    def test_an_install_with_destdir_puts_the_tree_under_it(self):
        stage = os.path.join(self.folder.name, "stage")
        installed = tool(["cmake", "--install", build_directory(), "--prefix", "/usr"],
                         env={**os.environ, "DESTDIR": stage})
        self.assertEqual(installed.returncode, 0, installed.stderr)
        self.assertEqual(files_under(stage), expected_files("usr/games", "usr/share"))


if __name__ == "__main__":
    harness.main()
