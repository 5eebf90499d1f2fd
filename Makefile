# Front door: `make run` builds and runs the show on the bundled picture,
# `make test` builds and passes every test (normal and sanitizer builds, and
# a bounded run of each fuzz target), `make bench` prints the table of
# measured figures, `make fuzz` runs each fuzz target for FUZZ_SECONDS.

PACKAGES := cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libsdl2-dev \
            libbenchmark-dev libvterm-dev clang clang-16 libclang-rt-16-dev tmux ncurses-bin util-linux
# The sound server's end-to-end test and bench: a PulseAudio server of their own.
PACKAGES += pulseaudio pulseaudio-utils
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60

.PHONY: all build fuzz-build run test test-release test-sanitize test-fuzz fuzz bench deps clean

all: build

# Installs the Debian packages that are missing (as root), or says how to.
deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing >/dev/null; \
	  else \
	    echo "missing packages; run:  sudo apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi

build/build.ninja: CMakeLists.txt CMakePresets.json | deps
	cmake --preset release >/dev/null

build: deps build/build.ninja
	cmake --build --preset release -j $(JOBS)

run: build
	cd assets && ../build/velqua

test-release: build
	ctest --preset release

build-sanitize/build.ninja: CMakeLists.txt CMakePresets.json | deps
	cmake --preset sanitize >/dev/null

test-sanitize: deps build-sanitize/build.ninja
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize

build-fuzz/build.ninja: CMakeLists.txt CMakePresets.json | deps
	cmake --preset fuzz >/dev/null

fuzz-build: deps build-fuzz/build.ninja
	cmake --build --preset fuzz -j $(JOBS)

# Every fuzz target at once, each for FUZZ_SECONDS, from its seed corpus.
fuzz: fuzz-build
	bash tests/fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

test-fuzz: fuzz-build
	bash tests/fuzz/run.sh build-fuzz 60

build-bench/build.ninja: CMakeLists.txt CMakePresets.json | deps
	cmake --preset bench >/dev/null

bench: deps build-bench/build.ninja
	cmake --build --preset bench -j $(JOBS)
	bash bench/run_all.sh build-bench

test: test-release test-sanitize test-fuzz

clean:
	rm -rf build build-sanitize build-fuzz build-bench
