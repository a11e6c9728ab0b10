# make run: install what is missing, build, start the toy.
# make test: the same, then every test (unit, e2e under Xvfb, the browser build in headless
# Chromium when make web has made it, sanitized unit tests, fuzz smoke runs, a short soak);
# make unit, e2e, sanitize run one stage of it.
# make fuzz: every fuzzer for FUZZ_SECONDS, merging what it finds into fuzz/corpus/.
# make soak: the program under ASan and UBSan for SOAK_SECONDS.
# make web: the same program for the browser, in build-web/ (zarvel.html, .js, .wasm, .data);
# make serve: that folder on http://127.0.0.1:WEB_PORT/zarvel.html for a person to open.
BUILD ?= build
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 600
SOAK_SECONDS ?= 600
WEB_PORT ?= 8000

.PHONY: run test build deps unit e2e sanitize fuzz soak web web-deps serve clean

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/app/zarvel

test: build
	@scripts/run-tests $(BUILD)

unit: build
	@scripts/run-tests $(BUILD) unit

e2e: build
	@scripts/run-tests $(BUILD) e2e

sanitize: deps
	@scripts/run-tests $(BUILD) sanitize

fuzz: deps
	@scripts/fuzz $(BUILD) $(FUZZ_SECONDS)

soak: deps
	@scripts/soak $(BUILD) $(SOAK_SECONDS)

web-deps: deps
	@scripts/install-web-deps

web: web-deps
	@scripts/build-web build-web

serve: web
	@echo "zarvel: open http://127.0.0.1:$(WEB_PORT)/zarvel.html (options: ?seed=1&frames=300&bpp=16&scale=2); Ctrl-C ends"
	@python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory build-web

clean:
	rm -rf build build-*
