# Front door: every target sets the machine up first, then builds.
BUILD ?= build
JOBS  ?= 2

.PHONY: all setup build run plot test bench lint clean

all: build

setup:
	@bash scripts/install-deps

build: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) >&2

run: build
	@./$(BUILD)/bin/calcpad

plot: build
	@./$(BUILD)/bin/plotpad

# Window tests drive real X servers and can lose a race with them now and then: a window
# test that fails is run again, up to three times in all, and every failure is still
# printed. In sanitized builds SDL sometimes fails to start its X11 driver ("x11 not
# available") in a program started by a window test; there they get up to five tries.
CTEST = ctest --output-on-failure -j$(JOBS)
test: build
	@cd $(BUILD) && $(CTEST) -LE e2e && $(CTEST) -L e2e --repeat until-pass:3
	@cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOOLKIT_SANITIZE=ON -DTOOLKIT_BENCH=OFF >/dev/null
	@cmake --build $(BUILD)-asan -j$(JOBS)
	@cd $(BUILD)-asan && export ASAN_OPTIONS=detect_leaks=1 && $(CTEST) -LE e2e && $(CTEST) -L e2e --repeat until-pass:5

bench: build
	@cmake -S . -B $(BUILD) -DTOOLKIT_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) >&2
	@bash scripts/bench-report $(BUILD)/bin

lint: setup
	@bash scripts/lint

clean:
	rm -rf $(BUILD)

# Installing and packaging build only the two programs. PREFIX and DESTDIR as usual:
#   make install PREFIX=/usr DESTDIR=/tmp/stage
PREFIX ?= /usr/local
.PHONY: programs install package package-test pictures

programs: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target calcpad plotpad >&2

install: programs
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package lands in $(BUILD)/package/.
package: programs
	@cd $(BUILD) && cpack -G DEB

# Builds the package, installs it with apt-get, runs both programs from PATH, removes it.
package-test: package
	@bash tests/install/package_test.sh $(BUILD)/package

# Remakes the README's pictures with the programs themselves.
pictures: programs
	@bash scripts/pictures $(BUILD)/bin docs
