# make run: install what building and running need, build the program alone, start the toy.
# make test: install what the tests need as well, build everything, then every test (unit, e2e
# under Xvfb, the browser build in headless Chromium (made first when missing, as make web does),
# the Windows build under wine (made or brought up to date first, as make windows does),
# sanitized unit tests, fuzz smoke runs, a short soak); make unit, e2e, sanitize run one stage of it.
# make install [PREFIX=/usr/local] [DESTDIR=...]: the program (stripped) and its desktop entry,
# icons, manual page, AppStream metadata and licence, in Debian's layout for games (PREFIX/games).
# make package: the Debian package, BUILD/package/zarvel_1.04_ARCH.deb (and zarvel-dbgsym, the
# source package), built by dpkg-buildpackage from packaging/debian/ on a copy of the tree: the
# program alone, hardened, reproducible (scripts/build-package).
# make fuzz: every fuzzer for FUZZ_SECONDS, merging what it finds into fuzz/corpus/.
# make soak: the program under ASan and UBSan for SOAK_SECONDS.
# make web: the same program for the browser, in build-web/ (zarvel.html, .js, .wasm);
# make serve: its site/ folder (only the files the page loads) on http://127.0.0.1:WEB_PORT/zarvel.html for a person to open.
# make windows: the toy for 64-bit Windows in build-windows/ (zarvel.exe, its zip and installer),
# built with MinGW-w64; its libraries are built from Debian's sources once and cached.
# make bench: the benchmark report, every figure beside its peer or floor (bench/run-bench).
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 600
SOAK_SECONDS ?= 600
# WERROR=ON treats compiler warnings as errors in every build (CI does).
WERROR ?= OFF
export ZARVEL_WERROR := $(WERROR)
WEB_PORT ?= 8000

# Configures BUILD and builds the targets named, showing the build's output only when it fails.
quiet_build = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVEL_WERROR=$(WERROR) >/dev/null && \
  { cmake --build $(BUILD) -j $(JOBS) --target $(1) >$(BUILD)/build.log 2>&1 || \
    { cat $(BUILD)/build.log >&2; exit 1; }; }

.PHONY: run test build program deps test-deps unit e2e sanitize fuzz soak install package web web-deps windows windows-deps serve bench clean

deps:
	@scripts/install-deps

test-deps:
	@scripts/install-deps --tests

program: deps
	@$(call quiet_build,zarvel)

run: program
	@$(BUILD)/app/zarvel

build: test-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVEL_WERROR=$(WERROR) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: build web-deps windows-deps
	@scripts/run-tests $(BUILD)

unit: build
	@scripts/run-tests $(BUILD) unit

e2e: build
	@scripts/run-tests $(BUILD) e2e

sanitize: test-deps
	@scripts/run-tests $(BUILD) sanitize

fuzz: test-deps
	@scripts/fuzz $(BUILD) $(FUZZ_SECONDS)

soak: test-deps
	@scripts/soak $(BUILD) $(SOAK_SECONDS)

install: deps
	@$(call quiet_build,zarvel)
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

package:
	@scripts/install-deps --package
	@scripts/build-package $(BUILD)/package $(JOBS)
	@ls $(BUILD)/package/zarvel_*.deb

web-deps: deps
	@scripts/install-web-deps

web: web-deps
	@scripts/build-web build-web

windows-deps: deps
	@scripts/install-deps --windows

windows: windows-deps
	@scripts/build-windows build-windows

serve: web
	@echo "zarvel: open http://127.0.0.1:$(WEB_PORT)/zarvel.html (options: ?seed=1&frames=300&bpp=16&scale=2); Ctrl-C ends"
	@python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory build-web/site

bench: build
	@bench/run-bench --build $(BUILD)

clean:
	rm -rf build build-*
