# kavorin: `make run` builds and starts the program on the samples, `make test` runs every test.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all setup build run test bench install deb clean format

PREFIX ?= /usr/local

all: build

setup:
	@bash scripts/setup.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The program runs in a fresh copy of examples/, so the committed samples never change.
run: build
	rm -rf $(BUILD)/run && cp -r examples $(BUILD)/run
	cd $(BUILD)/run && ../kavorin

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the program and its manual page, in $(BUILD)/.
deb: build
	cd $(BUILD) && cpack -G DEB

# Benchmarks print figures and never fail the build. The four figures come first, one line
# each with its goal (bench/RESULTS.md holds the latest), then the exhaustive MBF check.
bench: setup
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DKAVORIN_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build $(BUILD)-bench -j $(JOBS)
	$(BUILD)-bench/bench/page_bytes || true
	$(BUILD)-bench/bench/listing_speed || true
	$(BUILD)-bench/bench/start_time || true
	$(BUILD)-bench/bench/peak_memory || true
	$(BUILD)-bench/bench/mbf_exhaustive || true

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD)
