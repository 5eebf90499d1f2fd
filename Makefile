# Front door: `make run` builds the show alone and runs it on the bundled
# picture, `make install` installs it (PREFIX, DESTDIR) and `make uninstall`
# removes it again, `make test` builds and passes every test (normal and
# sanitizer builds, the web edition in a browser, a bounded run of each fuzz
# target, the layout check), `make deb` builds the Debian package under
# build-deb/, `make bench` prints the table of measured figures, `make fuzz`
# runs each fuzz target for FUZZ_SECONDS, `make format` lays the source out,
# `make web` builds the web edition and `make serve-web` serves it.

# The Debian packages all come from one list, the Build-Depends of
# debian/control (its comment says how it is marked). `make run` and `make
# install` take the show's part of it, the build profiles below; every
# other target takes all of it. A new need is one line there.
SHOW_PROFILES := pkg.velqua.showonly,nocheck
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local
DESTDIR ?=
CLANG_FORMAT ?= clang-format-16
# ctest through tests/run_ctest.sh: every test that did not run is named
# with its reason and fails the run, unless ALLOW_SKIPS=1.
CTEST := bash tests/run_ctest.sh
# The package's tests and checks run unless DEB_BUILD_OPTIONS has nocheck.
DEB_NOCHECK := $(filter nocheck,$(DEB_BUILD_OPTIONS))

.PHONY: all build show run install uninstall fuzz-build test test-release test-sanitize \
        test-fuzz fuzz bench deps deps-run deps-deb clean previews format check-format deb \
        web serve-web web-preview

all: build

# install_missing PROFILES: installs what the list names for the build
# profiles and is missing (as root, through apt-get build-dep), or says
# what is missing and how to install it.
define install_missing
	@if ! dpkg-checkbuilddeps $(if $(1),-P $(1)) debian/control 2>/dev/null; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing the missing packages of debian/control$(if $(1), (build profiles $(1)))"; \
	    apt-get update -qq -o DPkg::Lock::Timeout=600 && \
	      DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq \
	      -o DPkg::Lock::Timeout=600 $(if $(1),-P $(1)) ./ >/dev/null; \
	  else \
	    dpkg-checkbuilddeps $(if $(1),-P $(1)) debian/control || \
	      echo "(dpkg-checkbuilddeps, of dpkg-dev, lists what is missing)"; \
	    echo "to install it:  sudo apt-get build-dep -y $(if $(1),-P $(1)) ./"; exit 1; \
	  fi; \
	fi
endef

deps:
	$(call install_missing,)

deps-run:
	$(call install_missing,$(SHOW_PROFILES))

deps-deb:
	$(call install_missing,$(if $(DEB_NOCHECK),nocheck))

build-show/build.ninja: CMakeLists.txt CMakePresets.json | deps-run
	cmake --preset show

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
# $(DESTDIR)$(PREFIX); the show finds the installed picture from its own
# place, under whatever prefix.
install: deps-run
	cmake --preset show -DCMAKE_INSTALL_PREFIX=$(PREFIX)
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
	cmake --preset release

build: deps build/build.ninja
	cmake --build --preset release -j $(JOBS)

test-release: build web
	$(CTEST) --preset release

build-sanitize/build.ninja: CMakeLists.txt CMakePresets.json | deps
	cmake --preset sanitize

test-sanitize: deps build-sanitize/build.ninja
	cmake --build --preset sanitize -j $(JOBS)
	$(CTEST) --preset sanitize

build-fuzz/build.ninja: CMakeLists.txt CMakePresets.json | deps
	cmake --preset fuzz

fuzz-build: deps build-fuzz/build.ninja
	cmake --build --preset fuzz -j $(JOBS)

# Every fuzz target at once, each for FUZZ_SECONDS, from its seed corpus.
fuzz: fuzz-build
	bash tests/fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

# The same as ctest's fuzz tests (label fuzz), one a target.
test-fuzz: fuzz-build
	FUZZ_SECONDS=$(FUZZ_SECONDS) $(CTEST) --preset fuzz

build-bench/build.ninja: CMakeLists.txt CMakePresets.json | deps
	cmake --preset bench

bench: deps build-bench/build.ninja web
	cmake --build --preset bench -j $(JOBS)
	bash bench/run_all.sh build-bench

# The layout is .clang-format's, as the list's clang-format lays it out.
SOURCES = $(shell git ls-files -- '*.cpp' '*.h')

format: deps
	$(CLANG_FORMAT) -i $(SOURCES)

check-format: deps
	@$(CLANG_FORMAT) --dry-run --Werror $(SOURCES) || \
	  { echo "not laid out as .clang-format says: make format"; exit 1; }
	@echo "layout: $(words $(SOURCES)) files as .clang-format says"

test: test-release test-sanitize test-fuzz check-format

# The Debian package, built by dpkg-buildpackage (debhelper and CMake) from
# a copy of this tree under build-deb/, where the .deb is left; the package
# build runs the tests, and lintian checks the result, unless
# DEB_BUILD_OPTIONS has nocheck.
deb: deps-deb
	rm -rf build-deb && mkdir -p build-deb/source
	tar -c --exclude=./.git --exclude='./build*' . | tar -x -C build-deb/source
	cd build-deb/source && DEB_BUILD_OPTIONS="parallel=$(JOBS) $(DEB_BUILD_OPTIONS)" \
	  dpkg-buildpackage -us -uc -b $(if $(DEB_NOCHECK),-Pnocheck)
	$(if $(DEB_NOCHECK),,lintian --fail-on error --info build-deb/velqua_*.changes)
	@ls build-deb/*.deb

# The README's pictures of the bundled picture, made again by velqua-kit.
previews: build
	bash assets/make_previews.sh build/velqua-kit

clean:
	rm -rf build build-show build-sanitize build-fuzz build-bench build-web build-deb

# The web edition's static site in build-web/site: the show compiled to
# WebAssembly by emscripten (its own configure, in build-web/), with the PC
# font made by the native build's generator. Its tests drive Debian's
# chromium themselves (tests/web/devtools_pipe.js): nothing is downloaded.
# emcc needs Debian's node modules, whatever node is first on the PATH.
EMSCRIPTEN_ENV := NODE_PATH=/usr/share/nodejs
web: deps build/build.ninja
	cmake --build --preset release -j $(JOBS) --target make_pc_font
	$(EMSCRIPTEN_ENV) emcmake cmake -S web -B build-web -G Ninja \
	  -DVELQUA_PC_FONT_TOOL=$(CURDIR)/build/kit/raster/make_pc_font >/dev/null
	$(EMSCRIPTEN_ENV) cmake --build build-web -j $(JOBS)

# The site on http://127.0.0.1:8018/ (WEB_PORT) until Ctrl+C.
WEB_PORT ?= 8018
serve-web: web
	node web/serve_site.js build-web/site $(WEB_PORT)

# The README's screenshot of the page, made by the live page's test.
web-preview: build web
	VELQUA_WEB_SCREENSHOT=$(CURDIR)/assets/velqua-web.png $(CTEST) --preset release -R web.test_live_page
	VELQUA_STUDIO_SCREENSHOT=$(CURDIR)/assets/velqua-studio.png $(CTEST) --preset release -R web.test_studio

# The randomized ways out of the show for as long as asked (seconds):
# make soak SOAK_SECONDS=3600. WAYS_OUT_SEED repeats a draw.
SOAK_SECONDS ?= 600
.PHONY: soak
soak: build
	WAYS_OUT_RUNS=0 WAYS_OUT_SECONDS=$(SOAK_SECONDS) \
	  bash tests/e2e/harden/test_harden_random_ways_out.sh build/velqua build
