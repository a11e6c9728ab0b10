"""The Debian package as a packager checks it, and an install as a new user makes it.

The repository's last commit is cloned twice, at two different paths, and `make package` runs
in each clone at once (SOURCE_DATE_EPOCH unset, as a user has it): the two builds must give the
same bytes. The package must then pass lintian with nothing to say (--pedantic, experimental
tags and information included), its program must be hardened (hardening-check), stripped, its
debug symbols in zarvel-dbgsym, its copyright file LICENSE word for word, its documents
compressed, its changelog Debian's.

Beside them, in the first clone, the build that `make run` makes (the program alone): right
after it `cmake --install` puts the whole tree in place, and `make install` strips the program.

Uncommitted changes are not seen here: the clones hold the last commit.

Run alone: ctest --test-dir build -L package   (or: python3 -B tests/e2e/test_package.py)
"""

import gzip
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import harness
import test_install

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD_TIMEOUT = 240
# Where each clone goes: two paths of different depths and lengths, and different names.
CLONES = ("one/zarvel", "the/second/place/zarvel-elsewhere")


def tool(arguments: list, **options) -> subprocess.CompletedProcess:
    harness.require_tool(arguments[0])
    return subprocess.run(arguments, capture_output=True, text=True, timeout=120, **options)


def start(arguments: list, log: str, **options) -> subprocess.Popen:
    harness.require_tool(arguments[0])
    with open(log, "w") as output:
        # A session of its own, so that a build that takes too long is stopped whole.
        return subprocess.Popen(arguments, stdin=subprocess.DEVNULL, stdout=output,
                                stderr=subprocess.STDOUT, start_new_session=True, **options)


def finish(process: subprocess.Popen, log: str, what: str) -> None:
    try:
        process.wait(timeout=BUILD_TIMEOUT)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        raise AssertionError(f"{what} took more than {BUILD_TIMEOUT} s")
    if process.returncode != 0:
        with open(log) as file:
            raise AssertionError(f"{what} failed ({process.returncode}):\n{file.read()[-4000:]}")


def project_version() -> str:
    with open(os.path.join(ROOT, "CMakeLists.txt")) as file:
        return re.search(r"project\(zarvel VERSION ([0-9.]+)", file.read()).group(1)


def architecture() -> str:
    return tool(["dpkg", "--print-architecture"]).stdout.strip()


def package_files(version: str) -> list:
    arch = architecture()
    return [f"zarvel_{version}_{arch}.deb", f"zarvel-dbgsym_{version}_{arch}.deb",
            f"zarvel_{version}.dsc", f"zarvel_{version}.tar.xz"]


def licence_of(copyright_text: str) -> str:
    """The text of the Zlib licence paragraph of a DEP-5 copyright file, its indentation undone:
    one leading space off every line, and " ." lines back to empty ones."""
    lines = copyright_text.split("\n")
    start = lines.index("License: Zlib") + 1
    text = []
    for line in lines[start:]:
        if not line.startswith(" "):
            break
        text.append("" if line == " ." else line[1:])
    return "".join(line + "\n" for line in text)


def setUpModule():
    global folder, clones, packages, prefix, stripped_prefix
    folder = tempfile.TemporaryDirectory(prefix="zarvel-e2e-package-")
    unittest.addModuleCleanup(folder.cleanup)
    harness.require_tool("git")
    clones = [os.path.join(folder.name, place) for place in CLONES]
    for clone in clones:
        cloned = tool(["git", "clone", "-q", ROOT, clone])
        if cloned.returncode != 0:
            raise AssertionError(f"git clone failed: {cloned.stderr}")
    environment = {name: value for name, value in os.environ.items()
                   if name not in ("SOURCE_DATE_EPOCH", "MAKEFLAGS", "MAKELEVEL", "MFLAGS")}
    # Both packages and the program-alone build at once, two processors each.
    runs = []
    started = time.monotonic()
    for index, clone in enumerate(clones):
        log = os.path.join(folder.name, f"package-{index}.log")
        runs.append((start(["make", "-C", clone, "package", "JOBS=2"], log, env=environment),
                     log, f"make package in {clone}"))
    log = os.path.join(folder.name, "program.log")
    runs.append((start(["make", "-C", clones[0], "program", "BUILD=build-run", "JOBS=2"], log,
                       env=environment), log, "make program"))
    try:
        for process, log, what in runs:
            finish(process, log, what)
    finally:
        for process, _, _ in runs:
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
    print(f"two packages and the program alone, built at once: {time.monotonic() - started:.0f} s",
          file=sys.stderr)
    packages = [os.path.join(clone, "build", "package") for clone in clones]
    prefix = os.path.join(folder.name, "prefix")
    stripped_prefix = os.path.join(folder.name, "stripped")


class Reproducible(unittest.TestCase):

    def test_two_clones_at_different_paths_give_the_same_bytes(self):
        names = package_files(project_version())
        for name in names:
            with self.subTest(file=name):
                first, second = (os.path.join(package, name) for package in packages)
                with open(first, "rb") as one, open(second, "rb") as other:
                    same = one.read() == other.read()
                if not same and name.endswith(".deb"):
                    self.fail(f"{name} differs: {self.differing_members(first, second)}")
                self.assertTrue(same, f"{name} differs")

    def differing_members(self, first: str, second: str) -> list:
        trees = []
        for index, package in enumerate((first, second)):
            tree = os.path.join(folder.name, f"compare-{index}")
            shutil.rmtree(tree, ignore_errors=True)
            tool(["dpkg-deb", "-R", package, tree])
            trees.append(tree)
        differing = []
        for name in sorted(test_install.files_under(trees[0]) | test_install.files_under(trees[1])):
            contents = []
            for tree in trees:
                path = os.path.join(tree, name)
                contents.append(open(path, "rb").read() if os.path.isfile(path) else None)
            if contents[0] != contents[1]:
                differing.append(name)
        return differing or ["only the archive's own headers or time stamps"]


class Package(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        version = project_version()
        cls.deb, cls.dbgsym = (os.path.join(packages[0], name)
                               for name in package_files(version)[:2])
        cls.changes = os.path.join(packages[0], f"zarvel_{version}_{architecture()}.changes")
        cls.root = os.path.join(folder.name, "root")
        cls.debug_root = os.path.join(folder.name, "debug-root")
        for package, root in ((cls.deb, cls.root), (cls.dbgsym, cls.debug_root)):
            unpacked = tool(["dpkg-deb", "-x", package, root])
            if unpacked.returncode != 0:
                raise AssertionError(f"dpkg-deb -x {package}: {unpacked.stderr}")
        cls.program = os.path.join(cls.root, "usr", "games", "zarvel")
        cls.doc = os.path.join(cls.root, "usr", "share", "doc", "zarvel")

    def field(self, name: str) -> str:
        return tool(["dpkg-deb", "-f", self.deb, name]).stdout.strip()

    def test_make_package_builds_the_program_alone(self):
        with open(os.path.join(packages[0], "build.log")) as file:
            built = set(re.findall(r"Built target (\S+)", file.read()))
        self.assertIn("zarvel", built)
        self.assertFalse({name for name in built if re.search(r"test|bench|fuzz|desktop", name)},
                         built)

    def test_lintian_has_nothing_to_say_on_the_packages_or_the_source(self):
        checked = tool(["lintian", "--pedantic", "-E", "-i", "-I", self.deb, self.dbgsym,
                        self.changes])
        self.assertEqual((checked.returncode, checked.stdout), (0, ""))

    def test_the_packaged_and_the_normally_built_program_are_hardened(self):
        # Control-flow protection is built in, but on Debian 12 no program carries its mark:
        # the C library's start files have none, and the linker marks a program only when
        # every part of it has the mark. Every other check must say yes.
        normal = os.path.join(clones[0], "build-run", "app", "zarvel")
        for program in (self.program, normal):
            with self.subTest(program=program):
                checked = tool(["hardening-check", "--nocfprotection", program])
                self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
                for check in ("Position Independent Executable", "Stack protected",
                              "Fortify Source functions", "Read-only relocations",
                              "Immediate binding"):
                    self.assertRegex(checked.stdout, rf"\n {check}: yes\b", check)

    def test_the_copyright_file_is_dep5_and_holds_the_licence_word_for_word(self):
        with open(os.path.join(self.doc, "copyright")) as file:
            text = file.read()
        with open(os.path.join(ROOT, "LICENSE")) as file:
            licence = file.read()
        self.assertTrue(text.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"), text)
        self.assertRegex(text, r"\nFiles: \*\nCopyright: [^\n]+\nLicense: Zlib\n")
        self.assertEqual(licence_of(text), licence)

    def test_the_documents_are_compressed_and_the_changelog_is_debians(self):
        self.assertEqual(set(os.listdir(self.doc)),
                         {"copyright", "changelog.gz", "README.md.gz", "CHANGELOG.md.gz"})
        for name in ("changelog.gz", "README.md.gz", "CHANGELOG.md.gz"):
            with self.subTest(document=name):
                with open(os.path.join(self.doc, name), "rb") as file:
                    header = file.read(10)
                # gzip -9n: no name, no time stamp, the best compression.
                self.assertEqual((header[:3], header[3] & 0x08, header[4:8], header[8]),
                                 (b"\x1f\x8b\x08", 0, b"\0\0\0\0", 2))
        with gzip.open(os.path.join(self.doc, "changelog.gz"), "rt") as file:
            first = file.readline()
        self.assertEqual(first, f"zarvel ({project_version()}) unstable; urgency=medium\n")

    def test_the_program_is_stripped_and_its_debug_symbols_are_in_dbgsym(self):
        self.assertIn("stripped", tool(["file", "-L", self.program]).stdout)
        self.assertNotIn("not stripped", tool(["file", "-L", self.program]).stdout)
        sections = tool(["readelf", "-S", "-W", self.program]).stdout
        for unneeded in (".comment", ".note", ".symtab", ".debug_info"):
            self.assertNotRegex(sections, rf"\] {re.escape(unneeded)}\s", unneeded)
        notes = tool(["readelf", "-n", self.program]).stdout
        build_id = re.search(r"Build ID: ([0-9a-f]+)", notes).group(1)
        debug = os.path.join(self.debug_root, "usr", "lib", "debug", ".build-id",
                             build_id[:2], build_id[2:] + ".debug")
        self.assertTrue(os.path.isfile(debug), os.listdir(os.path.dirname(debug)))
        self.assertIn("] .debug_info", tool(["readelf", "-S", "-W", debug]).stdout)

    def test_its_name_version_and_dependencies(self):
        self.assertEqual(os.path.basename(self.deb),
                         f"zarvel_{project_version()}_{architecture()}.deb")
        self.assertEqual((self.field("Package"), self.field("Version"), self.field("Section")),
                         ("zarvel", project_version(), "games"))
        with open(os.path.join(ROOT, "packaging", "CMakeLists.txt")) as file:
            homepage = re.search(r'set\(ZARVEL_HOMEPAGE_URL "([^"]+)"', file.read()).group(1)
        self.assertEqual(self.field("Homepage"), homepage)
        depends = {item.split()[0] for item in self.field("Depends").split(", ")}
        for library in ("libsdl2-2.0-0", "libsdl2-ttf-2.0-0", "libpng16-16", "libgif7",
                        "libfontconfig1", "libx11-6", "fonts-dejavu-core"):
            self.assertIn(library, depends)
        self.assertFalse([item for item in depends if item.endswith("-dev")], depends)

    def test_it_holds_the_installed_tree_and_its_program_runs_headless(self):
        expected = {name for name in test_install.expected_files("usr/games", "usr/share")
                    if "/doc/" not in name}
        expected |= {f"usr/share/doc/zarvel/{name}" for name in os.listdir(self.doc)}
        self.assertEqual(test_install.files_under(self.root), expected)
        kept = {}

        def keep(run):
            kept["image"] = harness.read_png(run.file("shot.png"))
        result = harness.run(["--headless", "--frames", "30", "--screenshot", "shot.png"],
                             executable=self.program, keep=keep)
        self.assertEqual((result.exit_code, result.stdout, result.stderr), (0, "", ""))
        self.assertEqual((kept["image"].width, kept["image"].height), (276, 90))
        version = tool([self.program, "--version"]).stdout.splitlines()[0]
        self.assertEqual(version, f"zarvel {self.field('Version')}")


class InstallAfterTheProgramAlone(unittest.TestCase):
    """`make run` builds the program alone: an install right after it has everything."""

    def test_cmake_install_puts_the_whole_tree_in_place(self):
        installed = tool(["cmake", "--install", os.path.join(clones[0], "build-run"),
                          "--prefix", prefix])
        self.assertEqual(installed.returncode, 0, installed.stdout + installed.stderr)
        self.assertEqual(test_install.files_under(prefix),
                         test_install.expected_files("games", "share"))

    def test_make_install_installs_the_program_stripped(self):
        installed = tool(["make", "-C", clones[0], "install", "BUILD=build-run",
                          f"PREFIX={stripped_prefix}"])
        self.assertEqual(installed.returncode, 0, installed.stdout + installed.stderr)
        self.assertEqual(test_install.files_under(stripped_prefix),
                         test_install.expected_files("games", "share"))
        described = tool(["file", "-L", os.path.join(stripped_prefix, "games", "zarvel")]).stdout
        self.assertRegex(described, r", stripped\b")


if __name__ == "__main__":
    harness.main()
