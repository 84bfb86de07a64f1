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
	@cd $(BUILD)-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 ctest --output-on-failure -j$(JOBS)

bench: build
	@bash scripts/bench-report $(BUILD)/bin

lint: setup
	@bash scripts/lint

clean:
	rm -rf $(BUILD)
