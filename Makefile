# Front door: `make run` builds and runs the show on the bundled picture,
# `make test` builds and passes every test (normal and sanitizer builds).

PACKAGES := cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libsdl2-dev \
            libbenchmark-dev clang tmux ncurses-bin util-linux libvterm-dev
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test test-release test-sanitize deps clean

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

test: test-release test-sanitize

clean:
	rm -rf build build-sanitize
