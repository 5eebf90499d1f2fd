# Front door: `make run` builds the show alone and runs it on the bundled
# picture, `make install` installs it (PREFIX, DESTDIR) and `make uninstall`
# removes it again, `make test` builds and passes every test (normal and
# sanitizer builds, and a bounded run of each fuzz target), `make bench`
# prints the table of measured figures, `make fuzz` runs each fuzz target
# for FUZZ_SECONDS.

# What the show needs to build and run; `make run` and `make install` ask
# for nothing else.
RUN_PACKAGES := cmake ninja-build g++ pkg-config libsdl2-dev
# What the tests, fuzz targets and benchmarks need besides.
TEST_PACKAGES := libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev clang clang-16 \
                 libclang-rt-16-dev tmux ncurses-bin util-linux man-db time
PACKAGES := $(RUN_PACKAGES) $(TEST_PACKAGES)
# velqua-kit's pictures and videos (scr png, show gif, show render): the
# console font the PC glyphs come from, zlib, the FFmpeg libraries.
TEST_PACKAGES += console-data zlib1g-dev libavformat-dev libavcodec-dev libavutil-dev
# The sound server's end-to-end test and bench: a PulseAudio server of their own.
TEST_PACKAGES += pulseaudio pulseaudio-utils
# The web edition (make web): emscripten, node for emcc and the tests,
# Chromium for the tests; npm comes with a nodejs package that bundles it,
# else from Debian's npm (see deps-web).
WEB_PACKAGES := emscripten nodejs chromium
TEST_PACKAGES += $(WEB_PACKAGES)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all build show run install uninstall fuzz-build test test-release test-sanitize test-fuzz fuzz bench \
        deps deps-run clean previews web serve-web deps-web web-preview

all: build

# Installs the Debian packages of the list that are missing (as root), or
# says how to.
define install_missing
	@missing=""; for p in $(1); do \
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
endef

deps:
	$(call install_missing,$(PACKAGES))

deps-run:
	$(call install_missing,$(RUN_PACKAGES))

build-show/build.ninja: CMakeLists.txt CMakePresets.json | deps-run
	cmake --preset show >/dev/null

# The show alone: no test, fuzz or benchmark target is configured or built.
show: deps-run build-show/build.ninja
	cmake --build --preset show -j $(JOBS)

# The screen is cleared first: the show takes the terminal over as it finds
# it, so the build's lines would stay around the picture, and a cursor left
# on the bottom row would scroll the picture's first row away.
run: show
	@printf '\033[H\033[2J'
	cd assets && ../build-show/velqua

# The show, the kit, the bundled picture and the manual pages under
# $(DESTDIR)$(PREFIX); the show names the installed picture when one is
# missing, so the prefix is the configured one too.
install: deps-run
	cmake --preset show -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build build-show -j $(JOBS) --target velqua velqua-kit
	DESTDIR=$(DESTDIR) cmake --install build-show --prefix $(PREFIX)

# Removes every file the last `make install` put in place, as its manifest
# lists them under the PREFIX it was given, from the same DESTDIR, and the
# picture's folder once it is empty.
INSTALLED ?= build-show/install_manifest.txt
uninstall:
	@test -f "$(INSTALLED)" || { echo "nothing to uninstall: no $(INSTALLED)"; exit 1; }
	sed 's|^|$(DESTDIR)|' "$(INSTALLED)" | xargs -r -d '\n' rm -f --
	sed -n 's|^\(.*\)/VELQUA\.SCR$$|$(DESTDIR)\1|p' "$(INSTALLED)" | \
	  xargs -r -d '\n' rmdir --ignore-fail-on-non-empty --

build/build.ninja: CMakeLists.txt CMakePresets.json | deps
	cmake --preset release >/dev/null

build: deps build/build.ninja
	cmake --build --preset release -j $(JOBS)

test-release: build web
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

# The README's pictures of the bundled picture, made again by velqua-kit.
previews: build
	bash assets/make_previews.sh build/velqua-kit

clean:
	rm -rf build build-show build-sanitize build-fuzz build-bench build-web

# The web edition's static site in build-web/site: the show compiled to
# WebAssembly by emscripten (its own configure, in build-web/), with the PC
# font made by the native build's generator. Also installs the tests'
# puppeteer-core into tests/web/node_modules, as the lock file pins it.
# emcc needs Debian's node modules, whatever node is first on the PATH.
EMSCRIPTEN_ENV := NODE_PATH=/usr/share/nodejs
deps-web:
	$(call install_missing,$(RUN_PACKAGES) $(WEB_PACKAGES) console-data zlib1g-dev)
	@command -v npm >/dev/null || { \
	  if [ "$$(id -u)" = 0 ]; then echo "installing: npm"; \
	    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq npm >/dev/null; \
	  else echo "missing npm; run:  sudo apt-get install -y npm"; exit 1; fi; }

web: deps-web build/build.ninja
	cmake --build --preset release -j $(JOBS) --target make_pc_font
	$(EMSCRIPTEN_ENV) emcmake cmake -S web -B build-web -G Ninja \
	  -DVELQUA_PC_FONT_TOOL=$(CURDIR)/build/kit/raster/make_pc_font >/dev/null
	$(EMSCRIPTEN_ENV) cmake --build build-web -j $(JOBS)
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error

# The site on http://127.0.0.1:8018/ (WEB_PORT) until Ctrl+C.
WEB_PORT ?= 8018
serve-web: web
	node web/serve_site.js build-web/site $(WEB_PORT)

# The README's screenshot of the page, made by the live page's test.
web-preview: build web
	VELQUA_WEB_SCREENSHOT=$(CURDIR)/assets/velqua-web.png ctest --preset release -R web.test_live_page

# The randomized ways out of the show for as long as asked (seconds):
# make soak SOAK_SECONDS=3600. WAYS_OUT_SEED repeats a draw.
SOAK_SECONDS ?= 600
.PHONY: soak
soak: build
	WAYS_OUT_RUNS=0 WAYS_OUT_SECONDS=$(SOAK_SECONDS) \
	  bash tests/e2e/harden/test_harden_random_ways_out.sh build/velqua build
