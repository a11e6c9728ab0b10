"""scripts/apt-private, the build's own apt for `apt-get source`: its sources list is derived from
the machine's Debian entries (same addresses, options and keys, this release's suites only) into
the user's cache, apt-get update and apt-get source work through it without root, and nothing
of the machine's apt configuration (/etc/apt) changes.

The derivation cases give the script entries of their own (APT_CONFIG naming a temporary
sources list and folder, with made-up addresses it never contacts); the last case uses the
machine's own entries and fetches from its Debian mirror. Python 3 standard library only.

    python3 tests/scripts/test_apt_private.py
"""

import glob
import hashlib
import os
import pathlib
import subprocess
import tempfile
import textwrap
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "apt-private"
KEYRING = "/usr/share/keyrings/debian-archive-keyring.gpg"
# Addresses only the derivation reads, never fetched.
MIRROR = "http://mirror.example/debian"
SECURITY = "http://mirror.example/debian-security"


def codename():
    with open("/etc/os-release") as file:
        for line in file:
            if line.startswith("VERSION_CODENAME="):
                return line.split("=", 1)[1].strip().strip('"')
    return ""


def machine_apt_state():
    """Every file of the machine's apt configuration, with its contents' hash and its time of
    change. (Its lists and cache are left out: another apt-get on the machine may change them
    meanwhile.)"""
    state = {}
    for top in ("/etc/apt",):
        for folder, _, names in os.walk(top):
            state[folder] = os.stat(folder).st_mtime_ns
            for name in names:
                path = os.path.join(folder, name)
                if os.path.isfile(path) and not os.path.islink(path):
                    with open(path, "rb") as file:
                        state[path] = (hashlib.sha256(file.read()).hexdigest(),
                                       os.stat(path).st_mtime_ns)
    return state


class AptPrivate(unittest.TestCase):
    def setUp(self):
        if not codename():
            raise unittest.SkipTest("not a Debian release with a codename")
        self.release = codename()
        self.root = self.enterContext(tempfile.TemporaryDirectory())
        self.cache = os.path.join(self.root, "cache")
        self.private = os.path.join(self.cache, "zarvel", "apt")

    def run_helper(self, commands, *, own_entries=True):
        """Runs COMMANDS (bash) after sourcing the helper, with a cache folder of the test's."""
        environment = dict(os.environ, XDG_CACHE_HOME=self.cache)
        environment.pop("ZARVEL_APT_PRIVATE", None)
        if own_entries:
            environment["APT_CONFIG"] = self.own_entries()
        else:
            environment.pop("APT_CONFIG", None)
        return subprocess.run(["bash", "-c", 'set -euo pipefail; . "$0"; ' + commands, str(SCRIPT)],
                              env=environment, capture_output=True, text=True, timeout=240,
                              cwd=self.root)

    def own_entries(self):
        self.parts = os.path.join(self.root, "etc", "sources.list.d")
        self.main_list = os.path.join(self.root, "etc", "sources.list")
        os.makedirs(self.parts, exist_ok=True)
        config = os.path.join(self.root, "etc", "apt.conf")
        self.write(config, f"""\
            Dir::Etc::sourcelist "{self.main_list}";
            Dir::Etc::sourceparts "{self.parts}";
            """)
        return config

    def write(self, path, text):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as file:
            file.write(textwrap.dedent(text))

    def private_file(self, name):
        path = os.path.join(self.private, name)
        if not os.path.exists(path):
            return None
        with open(path) as file:
            return [line for line in file.read().splitlines() if not line.startswith("#")]

    def test_deb822_entries_from_several_files_become_deb_src_paragraphs(self):
        release = self.release
        self.own_entries()
        self.write(os.path.join(self.parts, "debian.sources"), f"""\
            Types: deb
            # a comment that stays behind
            URIs: {MIRROR}
            Suites: {release} {release}-updates
            Components: main
            Signed-By: {KEYRING}
            """)
        self.write(os.path.join(self.parts, "more.sources"), f"""\
            Types: deb
            URIs: {SECURITY}
            Suites: {release}-security
            Components: main
            Signed-By: {KEYRING}

            Types: deb
            URIs: file:/nonexistent/switched-off
            Suites: {release}
            Components: main
            Enabled: no

            Types: deb
            URIs: http://third-party.example/apt
            Suites: stable
            Components: main
            """)
        result = self.run_helper('zarvel_apt_private_setup --no-update; printf "%s\\n" "${zarvel_apt_options[@]}"')
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.private_file("sources.list.d/zarvel-deb-src.sources"), [
            "Types: deb-src", f"URIs: {MIRROR}", f"Suites: {release} {release}-updates",
            "Components: main", f"Signed-By: {KEYRING}", "",
            "Types: deb-src", f"URIs: {SECURITY}", f"Suites: {release}-security",
            "Components: main", f"Signed-By: {KEYRING}"])
        self.assertEqual(self.private_file("sources.list"), [])
        options = result.stdout.splitlines()
        for option in (f"Dir::Etc::SourceList={self.private}/sources.list",
                       f"Dir::Etc::SourceParts={self.private}/sources.list.d",
                       f"Dir::State::Lists={self.private}/lists", f"Dir::Cache={self.private}/cache"):
            self.assertIn(option, options)
        # apt itself reads the private entries through those options, and only them.
        targets = self.run_helper("zarvel_apt_private_setup --no-update; "
                                  "zarvel_apt_get indextargets --no-release-info --format '$(TARGET_OF) $(URI)'")
        self.assertEqual(targets.returncode, 0, targets.stderr)
        self.assertTrue(targets.stdout.strip(), targets.stderr)
        for line in targets.stdout.splitlines():
            self.assertRegex(line, r"^deb-src http://mirror\.example/debian(-security)?/")

    def test_one_line_entries_become_deb_src_lines(self):
        release = self.release
        self.own_entries()
        self.write(self.main_list, f"""\
            # deb {MIRROR} {release} contrib
            deb [signed-by={KEYRING}] {MIRROR} {release} main
            deb [trusted=yes] http://browser.example/apt stable main
            deb [trusted=yes] http://other.example/apt {release}-extras main
            """)
        result = self.run_helper("zarvel_apt_private_setup --no-update")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.private_file("sources.list"), [
            f"deb-src [signed-by={KEYRING}] {MIRROR} {release} main",
            f"deb-src [trusted=yes] http://other.example/apt {release}-extras main"])
        self.assertIsNone(self.private_file("sources.list.d/zarvel-deb-src.sources"))

    def test_no_debian_entry_is_a_clear_error(self):
        self.own_entries()
        self.write(self.main_list, "deb [trusted=yes] http://browser.example/apt stable main\n")
        result = self.run_helper("zarvel_apt_private_setup")
        self.assertEqual(result.returncode, 1)
        self.assertIn("apt-private: apt has no Debian entry for this release", result.stderr)
        self.assertIsNone(self.private_file("sources.list"))

    def test_apt_get_source_downloads_through_it_and_the_machines_apt_is_untouched(self):
        before = machine_apt_state()
        # Set up twice: the second finds the lists fetched and fetches nothing.
        result = self.run_helper(
            "zarvel_apt_private_setup; stat -c %Y \"$ZARVEL_APT_PRIVATE/lists/.zarvel-updated\"; "
            "zarvel_apt_cache showsrc libsdl2 | grep -m1 '^Package:'; "
            "mkdir download; cd download; zarvel_apt_get source -qq --download-only hello >/dev/null; "
            "cd ..; touch -d '2 hours ago' \"$ZARVEL_APT_PRIVATE/lists/.zarvel-updated\"; "
            "zarvel_apt_private_setup; zarvel_apt_private_setup --fresh; "
            "stat -c %Y \"$ZARVEL_APT_PRIVATE/lists/.zarvel-updated\"",
            own_entries=False)
        if "no Debian entry" in result.stderr:
            raise unittest.SkipTest("this machine's apt has no Debian entry")
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()
        self.assertEqual(lines[1], "Package: libsdl2")
        self.assertLess(int(lines[2]), int(lines[0]), "a set-up within a day fetched the lists again")
        self.assertEqual(len(glob.glob(os.path.join(self.root, "download", "hello_*.dsc"))), 1,
                         os.listdir(os.path.join(self.root, "download")))
        self.assertEqual(machine_apt_state(), before)
        written = self.private_file("sources.list.d/zarvel-deb-src.sources") or []
        written += self.private_file("sources.list") or []
        self.assertTrue(any(line.startswith("deb-src ") or line == "Types: deb-src" for line in written),
                        written)
        self.assertTrue(glob.glob(os.path.join(self.private, "lists", "*Sources*")))


if __name__ == "__main__":
    unittest.main()
