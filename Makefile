# kavorin: `make run` builds and starts the program on the samples, `make test` runs every test.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all setup build run test test-sanitize fuzz bench install deb clean format format-check

PREFIX ?= /usr/local

all: build

setup:
	@bash scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The program runs in a fresh copy of examples/, so the committed samples never change.
run: build
	rm -rf $(BUILD)/run && cp -r examples $(BUILD)/run
	cd $(BUILD)/run && ../kavorin

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole suite again, built with the address and undefined behaviour sanitizers.
test-sanitize: setup
	cmake -S . -B $(BUILD)-sanitize -DKAVORIN_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD)-sanitize -j $(JOBS)
	ctest --test-dir $(BUILD)-sanitize --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the program and its manual page, in $(BUILD)/.
deb: build
	cd $(BUILD) && cpack -G DEB

# The fuzz targets, built with clang in $(BUILD)-fuzz, FUZZ_JOBS at once, each on a scratch copy
# of its seeds: a search of FUZZ_SECONDS each; or, with FUZZ_RUNS, every seed replayed once and
# then that many runs from a fixed seed, made twice and required to end alike. Fails when a
# target finds a fault (scripts/fuzz.sh says more).
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
FUZZ_RUNS ?=
fuzz: setup
	FUZZ_JOBS=$(FUZZ_JOBS) FUZZ_RUNS=$(FUZZ_RUNS) bash scripts/fuzz.sh $(BUILD)-fuzz $(FUZZ_SECONDS)

# Benchmarks print figures and never fail the build. The figures come first, each with its peers
# and its goal (bench/RESULTS.md holds the latest), then the exhaustive MBF check.
bench: setup
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DKAVORIN_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build $(BUILD)-bench -j $(JOBS)
	$(BUILD)-bench/bench/page_bytes || true
	$(BUILD)-bench/bench/screen_bytes || true
	$(BUILD)-bench/bench/listing_speed || true
	$(BUILD)-bench/bench/listing_instructions || true
	$(BUILD)-bench/bench/listing_big_directory || true
	$(BUILD)-bench/bench/start_time || true
	$(BUILD)-bench/bench/peak_memory || true
	$(BUILD)-bench/bench/mbf_exhaustive || true

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h' '*.c')

# Fails when a source file is not as clang-format would write it.
format-check: setup
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h' '*.c')

clean:
	rm -rf $(BUILD)
