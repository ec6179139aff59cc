# Front door: `make demo` and `make check` work on a fresh Debian 12 machine, each installing only the
# packages it needs (scripts/packages.txt: demo, check, ci).
BUILD ?= build
SANITIZE ?= OFF
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Which packages `deps` installs; the demo and the fuzz targets choose their own.
DEPS ?= check

.PHONY: all deps configure build demo check fuzz clean

all: build

deps:
	@scripts/install-deps $(DEPS)

# The tests are built unless the build is the demo's first: the demo's packages have no test
# framework. A later `make check` in the same build directory turns them on.
TESTS_FLAG = $(if $(filter demo,$(DEPS)),$(if $(wildcard $(BUILD)/CMakeCache.txt),,-DWQ_BUILD_TESTS=OFF),-DWQ_BUILD_TESTS=ON)

configure: deps
	cmake -S . -B $(BUILD) -DWQ_SANITIZE=$(SANITIZE) $(TESTS_FLAG) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

demo: DEPS = demo
demo: build
	@scripts/demo $(BUILD)

check: build
	scripts/with-services $(BUILD) ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The fuzz targets in their own build (clang, instrumented), each run FUZZ_SECONDS side by side.
FUZZ_SECONDS ?= 60
fuzz: DEPS = ci
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DWQ_FUZZ=ON -DWQ_BUILD_TESTS=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets
	fuzz/run build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD)
