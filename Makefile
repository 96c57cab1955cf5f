# Everything a fresh Debian machine needs: `make demo` and `make test`.
MAKEFLAGS += --no-print-directory
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
# Tests that wait on real time-outs mostly sleep, so run more of them than there are cores.
TEST_JOBS ?= $(shell n=$$(nproc); [ $$n -lt 4 ] && n=4; echo $$((n * 2)))

.PHONY: all deps build test demo package asan-test clean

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

asan-test: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZOLVA_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest -j $(TEST_JOBS) --output-on-failure

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
