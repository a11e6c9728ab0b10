# make run: install what is missing, build, start the toy.
# make test: the same, then every test (unit, e2e under Xvfb, sanitized unit tests, fuzz smoke
# runs, a short soak); make unit, e2e, sanitize run one stage of it.
# make fuzz: every fuzzer for FUZZ_SECONDS, merging what it finds into fuzz/corpus/.
# make soak: the program under ASan and UBSan for SOAK_SECONDS.
# make bench: the benchmark report, every figure beside its peer or floor (bench/run-bench).
BUILD ?= build
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 600
SOAK_SECONDS ?= 600

.PHONY: run test build deps unit e2e sanitize fuzz soak bench clean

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

bench: build
	@bench/run-bench --build $(BUILD)

clean:
	rm -rf build build-*
