# Everything a fresh Debian machine needs: `make demo` and `make test`.
MAKEFLAGS += --no-print-directory
BUILD ?= build
ASAN_BUILD ?= build-asan
WINDOWS_BUILD ?= build-windows
FUZZ_BUILD ?= build-fuzz
# How long `make fuzz` runs each fuzz target.
FUZZ_SECONDS ?= 180
JOBS ?= $(shell nproc)
# Tests that wait on real time-outs mostly sleep, so run more of them than there are cores.
TEST_JOBS ?= $(shell n=$$(nproc); [ $$n -lt 4 ] && n=4; echo $$((n * 2)))

.PHONY: all deps build test demo package asan-test fuzz windows windows-test clean

all: build

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest -j $(TEST_JOBS) --output-on-failure

demo: build
	@scripts/demo $(BUILD)

# The Debian package of the kit, $(BUILD)/zolvadrop_<version>_<arch>.deb.
package: build
	cmake --build $(BUILD) --target package

# A failed test is shown, then run once more alone, so that only a failure that repeats stops
# the run.
asan-test: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZOLVA_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
	  UBSAN_OPTIONS=print_stacktrace=1 && { ctest -j $(TEST_JOBS) --output-on-failure || \
	  { echo "asan-test: running the failed tests once more, alone"; \
	    ctest --rerun-failed --output-on-failure; }; }

# The readers of what contestants and crashes leave behind, fuzzed with clang's libFuzzer
# under ASan and UBSan: FUZZ_SECONDS for each target, all at once; exit 1 on a finding.
fuzz: deps
	@scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

# zolvaref.exe, the libraries and the samples for Windows (no Qt for mingw here); the tests
# run under Wine in a prefix of the build's own, with one server kept up for the whole run.
windows: deps
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOLVA_GUI=OFF
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# Wine's programs are busy while they start, so no more tests at once than cores.
windows-test: windows
	cd $(WINDOWS_BUILD) && ../scripts/wine-build-env . ctest -j $(JOBS) --output-on-failure

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD)
