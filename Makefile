# The two commands of the README. Everything else is CMake's.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: golden test build configure clean

# Installs what a fresh machine lacks (nothing, on the usual one), then configures.
configure:
	@bash scripts/install-deps
	cmake -S . -B $(BUILD)

build: configure
	cmake --build $(BUILD) --parallel $(JOBS)

# Runs the suite against the stand-in tool (or KIV_BINARY); ARGS go to the
# suite. Builds only the two programs it runs, not the tests.
golden: configure
	cmake --build $(BUILD) --parallel $(JOBS) --target golden_kiv kiv
	$(BUILD)/golden_kiv $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure --parallel $(JOBS)

clean:
	rm -rf $(BUILD) target
