# Front door: every target sets the machine up first, then builds.
BUILD ?= build
JOBS  ?= 2

.PHONY: all setup build run plot test bench lint clean

all: build

setup:
	@bash scripts/install-deps

build: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	@./$(BUILD)/bin/calcpad

plot: build
	@./$(BUILD)/bin/plotpad

test: build
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS)
	@cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOOLKIT_SANITIZE=ON -DTOOLKIT_BENCH=OFF >/dev/null
	@cmake --build $(BUILD)-asan -j$(JOBS)
	@# In sanitized builds SDL sometimes fails to start its X11 driver ("x11 not available"):
	@# each test gets up to three tries in this pass.
	@cd $(BUILD)-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 ctest --output-on-failure -j$(JOBS) --repeat until-pass:3

bench: build
	@bash scripts/bench-report $(BUILD)/bin

lint: setup
	@bash scripts/lint

clean:
	rm -rf $(BUILD)
