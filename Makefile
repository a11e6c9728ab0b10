# make run: install what is missing, build, start the toy.
# make test: the same, then every test (unit, e2e under Xvfb, fuzz smoke, sanitized unit tests).
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build deps unit e2e sanitize clean

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/app/zarvel

test: build
	@scripts/run-tests $(BUILD)

clean:
	rm -rf build build-*
