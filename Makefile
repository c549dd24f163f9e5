# The project's set-up commands. Everything a target needs is installed by
# scripts/install-deps.sh first (quiet when nothing is missing).
.PHONY: all deps test run bench fuzz clean

BUILD_ASAN := build/asan
BUILD_RELEASE := build/release
BUILD_FUZZ := build/fuzz
JOBS ?= $(shell nproc)
SECONDS ?= 60

all: run

deps:
	@scripts/install-deps.sh

# Sanitized build and every test label.
test: deps
	@cmake --preset asan >/dev/null
	@cmake --build $(BUILD_ASAN) -j $(JOBS)
	@cd $(BUILD_ASAN) && ctest --output-on-failure -j $(JOBS) --timeout 900

# Optimised build, then the program's main job.
run: deps
	@cmake --preset release >/dev/null
	@cmake --build $(BUILD_RELEASE) -j $(JOBS)
	@FILE="$(FILE)" scripts/run.sh $(BUILD_RELEASE)

bench: deps
	@cmake --preset release >/dev/null
	@cmake --build $(BUILD_RELEASE) -j $(JOBS)
	@bench/compare $(BUILD_RELEASE)
	@bench/viewer $(BUILD_RELEASE)

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build $(BUILD_FUZZ) -j $(JOBS)
	@scripts/fuzz.sh $(BUILD_FUZZ) $(SECONDS)

clean:
	rm -rf build
