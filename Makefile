# The two commands of the README. Everything else is CMake's.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: golden test build configure clean

# What a newcomer should see is the build's progress and the result, not
# make's bookkeeping: no directory lines from the nested makes CMake runs
# and no command echoed (CMakeLists.txt leaves out the line per target).
MAKEFLAGS += --no-print-directory

# Installs what a fresh machine lacks (nothing, on the usual one), then
# configures once; later builds configure again by themselves when a
# CMakeLists.txt changes. Configuring says only what went wrong.
configure:
	@bash scripts/install-deps
	@[ -e $(BUILD)/CMakeCache.txt ] || \
	  cmake -S . -B $(BUILD) --log-level=WARNING

build: configure
	@cmake --build $(BUILD) --parallel $(JOBS)

# Runs the suite against the stand-in tool (or KIV_BINARY); ARGS go to the
# suite. Builds only the two programs it runs, not the tests.
golden: configure
	@cmake --build $(BUILD) --parallel $(JOBS) --target golden_programs
	@$(BUILD)/golden_kiv $(ARGS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure --parallel $(JOBS)

clean:
	rm -rf $(BUILD) target
