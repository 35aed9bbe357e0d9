# Shortcuts for people; CMake (with Ninja) does the work. `make help` lists the targets.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
FUZZ_COVERAGE_DIR ?= build-fuzz-coverage
BENCH_DIR ?= build-bench
CMAKE_ARGS ?=
FILE ?= examples/plain_2x2.txt
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 600
JOBS ?= $(shell nproc)

# FILE goes to the shell in single quotes, each of its own quotes written as '\''.
quote = '$(subst ','\'',$(1))'
# Configuring runs on every call, so that CMAKE_ARGS always take effect; its chatter is dropped
# (errors and warnings go to standard error and stay). VERBOSE=1 shows the compiler lines.
configure = cmake -S . -B $(1) -G Ninja $(2) $(CMAKE_ARGS) >/dev/null
build = cmake --build $(1) -j $(JOBS) $(if $(VERBOSE),-v) $(2)
# Runs the suite of build folder $(1), with CTest's arguments $(2): a line for each test program,
# the skipped tests and why, the output of the failed ones, and CTest's whole log kept in the
# build folder (tools/run_tests.py). Without python3, CTest's own report.
tests = $(if $(shell command -v python3),tools/run_tests.py $(1),ctest --test-dir $(1) --output-on-failure) -j $(JOBS) $(2)
# Installs the Debian packages that a group of targets needs and the machine lacks (NO_INSTALL=1:
# only names them).
packages = tools/install_missing_packages.sh $(1)

.PHONY: all help program build run test check lint install sanitize fuzz bench clean

all: build

help:
	@echo 'make run [FILE=path]        build the program alone and solve FILE ($(FILE))'
	@echo 'make test                   build everything and run the whole test suite'
	@echo 'make check                  the quick loop: the suite less valgrind, cross and install'
	@echo 'make lint                   the formatting and clang-tidy checks that CI runs'
	@echo 'make install [PREFIX=dir]   install the program, its manual page and examples ($(PREFIX))'
	@echo 'make build                  build the program, the tests and the tools'
	@echo 'make sanitize               the test suite built with ASan, LSan and UBSan'
	@echo 'make fuzz [FUZZ_SECONDS=n]  every libFuzzer target for n seconds ($(FUZZ_SECONDS)), then coverage'
	@echo 'make bench                  the benchmarks, with their figures'
	@echo 'make clean                  remove every build directory'
	@echo 'Settings: CMAKE_ARGS=... (passed to CMake every time), VERBOSE=1, JOBS=n,'
	@echo '          NO_INSTALL=1 (name the missing Debian packages instead of installing them)'

program:
	@$(call packages,build)
	@$(call configure,$(BUILD_DIR),-DCMAKE_BUILD_TYPE=Release)
	@$(call build,$(BUILD_DIR),--target itersolve)

build:
	@$(call packages,test)
	@$(call configure,$(BUILD_DIR),-DCMAKE_BUILD_TYPE=Release)
	@$(call build,$(BUILD_DIR))

run: program
	@$(BUILD_DIR)/itersolve $(call quote,$(FILE))

test: build
	@$(call tests,$(BUILD_DIR))

# The developers' quick loop: everything but the runs under valgrind, the cross-built
# comparisons and the install and package check.
check: build
	@$(call tests,$(BUILD_DIR),-LE 'memcheck|cross|install')

# Every source as .clang-format has it, and clang-tidy's checks of .clang-tidy on the program.
SOURCES = $(shell find src tests fuzz bench -name '*.cpp' -o -name '*.h' -o -name '*.c')
lint: build
	@$(call packages,lint)
	@clang-format --dry-run --Werror $(SOURCES)
	@clang-tidy -p $(BUILD_DIR) --quiet --extra-arg=-Wno-unknown-warning-option $(wildcard src/*/*.cpp) 2>/dev/null

install: program
	@cmake --install $(BUILD_DIR) --prefix $(call quote,$(PREFIX))

# The whole suite built with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	@$(call packages,sanitize)
	@$(call configure,$(SANITIZE_DIR),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DITERSOLVE_SANITIZE=ON)
	@$(call build,$(SANITIZE_DIR))
	@$(call tests,$(SANITIZE_DIR))

# Every fuzz target for FUZZ_SECONDS seconds (built with clang), then every corpus replayed on a
# coverage build: the lines each file of src/ reached, and a failure where a file is reached by
# no target.
fuzz:
	@$(call packages,sanitize)
	@$(call configure,$(FUZZ_DIR),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DITERSOLVE_FUZZ=ON)
	@$(call build,$(FUZZ_DIR))
	@fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS)
	@$(call configure,$(FUZZ_COVERAGE_DIR),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DITERSOLVE_FUZZ=ON -DITERSOLVE_FUZZ_COVERAGE=ON)
	@$(call build,$(FUZZ_COVERAGE_DIR))
	@fuzz/coverage.sh $(FUZZ_COVERAGE_DIR) $(FUZZ_DIR)

# Speed: the hot paths beside their plain forms, then the whole program on the largest systems
# against the builds named in bench/BASELINE. Needs Google Benchmark (libbenchmark-dev).
bench:
	@$(call packages,bench)
	@$(call configure,$(BENCH_DIR),-DCMAKE_BUILD_TYPE=Release -DITERSOLVE_BENCH=ON)
	@$(call build,$(BENCH_DIR))
	@bench/run_microbenchmarks.py $(BENCH_DIR)
	@bench/run_end_to_end.py $(BENCH_DIR)
	@bench/run_long_numbers.py $(BENCH_DIR)
	@bench/run_market.py $(BENCH_DIR)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR) $(FUZZ_COVERAGE_DIR) $(BENCH_DIR)
