"""scripts/install-web-deps makes Debian's source packages reachable: with no deb-src entry, it
writes one copied from the machine's own Debian entries (same addresses, options and keys, this
release's suites only) and apt then finds the sources; with one already there it writes nothing.

Each case runs the script against an apt of its own (APT_CONFIG: its own entries, lists and
cache in a temporary folder), so the machine's apt is neither read nor changed; apt-get update
fetches that case's lists from Debian. Needs the web packages installed already (the script
installs nothing then). Python 3 standard library only.

    python3 tests/e2e/web/test_install_web_deps.py
"""

import os
import subprocess
import tempfile
import textwrap
import unittest

here = os.path.dirname(os.path.abspath(__file__))
script = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(here))), "scripts", "install-web-deps")

debian = "http://deb.debian.org/debian"
keyring = "/usr/share/keyrings/debian-archive-keyring.gpg"


def codename():
    with open("/etc/os-release") as file:
        for line in file:
            if line.startswith("VERSION_CODENAME="):
                return line.split("=", 1)[1].strip().strip('"')
    return ""


class InstallWebDepsSources(unittest.TestCase):
    def setUp(self):
        if not codename():
            raise unittest.SkipTest("not a Debian release with a codename")
        self.release = codename()
        self.folder = tempfile.TemporaryDirectory()
        root = self.folder.name
        self.parts = os.path.join(root, "sources.list.d")
        self.main_list = os.path.join(root, "sources.list")
        for folder in (self.parts, os.path.join(root, "lists", "partial"),
                       os.path.join(root, "cache", "archives", "partial")):
            os.makedirs(folder)
        self.config = os.path.join(root, "apt.conf")
        with open(self.config, "w") as file:
            file.write(textwrap.dedent(f"""\
                Dir::Etc::sourcelist "{self.main_list}";
                Dir::Etc::sourceparts "{self.parts}";
                Dir::State::Lists "{root}/lists";
                Dir::Cache "{root}/cache";
                """))

    def tearDown(self):
        self.folder.cleanup()

    def local_archive(self, name, suite):
        """An empty archive of someone else's, as a folder (file: URI), that apt can read."""
        folder = os.path.join(self.folder.name, name)
        dists = os.path.join(folder, "dists", suite)
        for index in ("binary-amd64/Packages", "source/Sources"):
            os.makedirs(os.path.dirname(os.path.join(dists, "main", index)), exist_ok=True)
            self.write(os.path.join(dists, "main", index), "")
        self.write(os.path.join(dists, "Release"), f"Suite: {suite}\nCodename: {suite}\nComponents: main\n"
                   "Architectures: amd64\nDate: Thu, 01 Jan 2026 00:00:00 UTC\n")
        return "file:" + folder

    def write(self, path, text):
        with open(path, "w") as file:
            file.write(textwrap.dedent(text))

    def run_script(self):
        environment = dict(os.environ, APT_CONFIG=self.config)
        return subprocess.run([script], env=environment, capture_output=True, text=True, timeout=240)

    def our_file(self, suffix):
        path = os.path.join(self.parts, "zarvel-deb-src" + suffix)
        if not os.path.exists(path):
            return None
        with open(path) as file:
            return file.read()

    def sources_found(self):
        environment = dict(os.environ, APT_CONFIG=self.config)
        result = subprocess.run(["apt-cache", "showsrc", "libsdl2"], env=environment, capture_output=True,
                                text=True, timeout=60)
        return "Package: libsdl2" in result.stdout

    def test_deb822_entries_from_several_files_are_copied_as_deb_src(self):
        release = self.release
        self.write(os.path.join(self.parts, "debian.sources"), f"""\
            Types: deb
            # a comment that stays behind
            URIs: {debian}
            Suites: {release} {release}-updates
            Components: main
            Signed-By: {keyring}
            """)
        # A second file: its entries must be copied too, and kept apart from the first file's.
        third_party = self.local_archive("third-party", "stable")
        self.write(os.path.join(self.parts, "more.sources"), f"""\
            Types: deb
            URIs: http://deb.debian.org/debian-security
            Suites: {release}-security
            Components: main
            Signed-By: {keyring}

            Types: deb
            URIs: file:/nonexistent/switched-off
            Suites: {release}
            Components: main
            Enabled: no

            Types: deb
            URIs: {third_party}
            Suites: stable
            Components: main
            Trusted: yes
            """)
        result = self.run_script()
        self.assertEqual(result.returncode, 0, result.stderr)
        written = self.our_file(".sources")
        self.assertIsNotNone(written, result.stderr)
        self.assertEqual(written.count("Types: deb-src\n"), 2, written)
        self.assertIn(f"URIs: {debian}\nSuites: {release} {release}-updates\nComponents: main\n"
                      f"Signed-By: {keyring}\n", written)
        self.assertIn(f"Types: deb-src\nURIs: http://deb.debian.org/debian-security\n"
                      f"Suites: {release}-security\n", written)
        self.assertNotIn("third-party", written)
        self.assertNotIn("switched-off", written)
        self.assertNotIn("comment", written)
        self.assertIsNone(self.our_file(".list"))
        self.assertTrue(self.sources_found(), "apt finds no libsdl2 source package")

    def test_one_line_entries_become_deb_src_lines(self):
        release = self.release
        browser = self.local_archive("browser", "stable")
        other = self.local_archive("other", release + "-extras")
        self.write(self.main_list, f"""\
            # deb {debian} {release} contrib
            deb [signed-by={keyring}] {debian} {release} main
            deb [trusted=yes] {browser} stable main
            deb [trusted=yes] {other} {release}-extras main
            """)
        result = self.run_script()
        self.assertEqual(result.returncode, 0, result.stderr)
        written = self.our_file(".list")
        self.assertIsNotNone(written, result.stderr)
        entries = [line for line in written.splitlines() if not line.startswith("#")]
        self.assertEqual(entries, [f"deb-src [signed-by={keyring}] {debian} {release} main",
                                   f"deb-src [trusted=yes] {other} {release}-extras main"])
        self.assertTrue(self.sources_found(), "apt finds no libsdl2 source package")

    def test_an_existing_deb_src_entry_is_left_alone(self):
        release = self.release
        self.write(self.main_list, f"deb {debian} {release} main\ndeb-src {debian} {release} main\n")
        result = self.run_script()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIsNone(self.our_file(".list"))
        self.assertIsNone(self.our_file(".sources"))
        self.assertTrue(self.sources_found(), "the script did not fetch the existing entry's lists")

    def test_no_debian_entry_is_a_clear_error(self):
        browser = self.local_archive("browser", "stable")
        self.write(self.main_list, f"deb [trusted=yes] {browser} stable main\n")
        result = self.run_script()
        self.assertEqual(result.returncode, 1)
        self.assertIn("no Debian entry for this release", result.stderr)
        self.assertIsNone(self.our_file(".list"))


if __name__ == "__main__":
    unittest.main()
