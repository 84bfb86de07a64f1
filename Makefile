# Front door: every target installs the packages it needs (scripts/install-deps GROUP...),
# then builds what it runs.
BUILD ?= build
JOBS  ?= 2
# Seconds per fuzz target for make fuzz.
FUZZ_SECONDS ?= 60
# ON: a compiler warning fails the build (CI sets it for make test).
WERROR ?= OFF

DEPS  = bash scripts/install-deps
CMAKE_RELEASE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTOOLKIT_WERROR=$(WERROR)
CTEST = ctest --output-on-failure -j$(JOBS)

.PHONY: all build run plot check test update-goldens bench lint fuzz clean update-words

all: build

# The two programs only: no tests, no benchmarks.
build:
	@$(DEPS) run
	@$(CMAKE_RELEASE) -DBUILD_TESTING=OFF -DTOOLKIT_BENCH=OFF >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) >&2

run: build
	@./$(BUILD)/bin/calcpad

plot: build
	@./$(BUILD)/bin/plotpad

# The in-process tests alone (GoogleTest suites, the goldens, the fuzz replays and the
# documents' checks): no window, no Xvfb, no install; a quick check while working.
check:
	@$(DEPS) run test
	@$(CMAKE_RELEASE) -DBUILD_TESTING=ON -DTOOLKIT_BENCH=OFF >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) >&2
	@cd $(BUILD) && $(CTEST) -LE 'e2e|install'

# Every test once in the Release build, then once more in a build with GCC's
# AddressSanitizer and UndefinedBehaviorSanitizer. A failure is reported as it is.
test:
	@$(DEPS) run test
	@$(CMAKE_RELEASE) -DBUILD_TESTING=ON -DTOOLKIT_BENCH=OFF >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) >&2
	@cd $(BUILD) && $(CTEST)
	@cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOOLKIT_SANITIZE=ON \
	  -DBUILD_TESTING=ON -DTOOLKIT_BENCH=OFF -DTOOLKIT_WERROR=$(WERROR) >/dev/null
	@cmake --build $(BUILD)-asan -j$(JOBS) >&2
	@cd $(BUILD)-asan && ASAN_OPTIONS=detect_leaks=1 $(CTEST)

# After an intended change to what the programs draw: rewrites the golden pictures in
# tests/goldens/ that differ (each is named on standard error). Look at them before committing.
update-goldens:
	@$(DEPS) run test
	@$(CMAKE_RELEASE) -DBUILD_TESTING=ON -DTOOLKIT_BENCH=OFF >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target golden_test >&2
	@UPDATE_GOLDENS=1 ./$(BUILD)/bin/golden_test --gtest_brief=1 >&2

bench:
	@$(DEPS) run bench
	@$(CMAKE_RELEASE) -DBUILD_TESTING=OFF -DTOOLKIT_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) >&2
	@bash scripts/bench-report $(BUILD)/bin

lint:
	@$(DEPS) run lint
	@bash scripts/lint

# Each fuzz target for FUZZ_SECONDS, built with clang (in build-fuzz/).
fuzz:
	@$(DEPS) run fuzz
	@for t in expression standard dialogues; do bash scripts/fuzz $$t $(FUZZ_SECONDS) || exit 1; done

# Writes the function language (the words, from expression/words.h) and the list of tools
# (from calculator/tool_table.cpp) into the README and the manual pages, where tests check them.
update-words:
	@$(DEPS) run
	@$(CMAKE_RELEASE) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target function_words tool_list >&2
	@./$(BUILD)/bin/function_words --update .
	@./$(BUILD)/bin/tool_list --update .

clean:
	rm -rf $(BUILD) $(BUILD)-asan build-fuzz build-lint

# Installing and packaging build only the two programs. PREFIX and DESTDIR as usual:
#   make install PREFIX=/usr DESTDIR=/tmp/stage
PREFIX ?= /usr/local
.PHONY: install package package-test pictures

install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package lands in $(BUILD)/package/.
package: build
	@$(DEPS) package
	@cd $(BUILD) && cpack -G DEB

# Builds the package, installs it with apt-get, runs both programs from PATH, removes it.
package-test: package
	@bash tests/install/package_test.sh $(BUILD)/package

# Remakes the README's pictures with the programs themselves.
pictures: build
	@$(DEPS) pictures
	@bash scripts/pictures $(BUILD)/bin docs
