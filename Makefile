# Front door: `make run` builds the show alone and runs it on the bundled
# picture, `make install` installs it (PREFIX, DESTDIR) and `make uninstall`
# removes it again, `make test` builds and passes every test (normal and
# sanitizer builds, the web edition in a browser, a bounded run of each fuzz
# target, the layout check), `make deb` builds the Debian packages (source,
# velqua and velqua-kit) under build-deb/, `make dist` the release tarball
# under build-dist/, `make bench` prints the table of measured figures,
# `make fuzz` runs each fuzz target for FUZZ_SECONDS, `make format` lays the
# source out, `make web` builds the web edition and `make serve-web` serves
# it.

# The Debian packages all come from one list, the Build-Depends of
# debian/control (its comment says how it is marked), each job taking its
# part through build profiles: `make run` and `make install` the show's
# (SHOW_PROFILES), `make test` and the other developer's targets all but
# the package build's own tools (DEV_PROFILES), `make deb` the package
# build's and lintian (DEB_PROFILES). A new need is one line there.
comma := ,
SHOW_PROFILES := pkg.velqua.showonly,nocheck
DEV_PROFILES := pkg.velqua.dev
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
DEB_PROFILES := pkg.velqua.deb$(if $(DEB_NOCHECK),$(comma)nocheck)

.PHONY: all build show run install uninstall fuzz-build test test-release test-sanitize \
        test-fuzz fuzz bench deps deps-run deps-deb clean previews format check-format deb \
        dist web serve-web web-preview

all: build

# The Build-Depends field on one line: with the compiler (build-essential,
# which apt-get build-dep adds by itself) for every job, without debhelper
# for the jobs that build with CMake alone.
BUILD_DEPENDS := build-essential, $(shell sed -n '/^Build-Depends:/,/^[A-Z]/s/^ //p' debian/control | tr '\n' ' ')
CMAKE_DEPENDS := $(subst debhelper-compat (= 13)$(comma),,$(BUILD_DEPENDS))

# install_missing TARGET,PROFILES,DEPENDS: installs what DEPENDS names for
# the build profiles and is missing (as root, through apt-get satisfy,
# without Recommends as apt-get build-dep), or says what is missing and the
# one command that installs it.
define install_missing
	@if ! command -v dpkg-checkbuilddeps >/dev/null 2>&1 || \
	    ! dpkg-checkbuilddeps -d '$(3)' -P '$(2)' debian/control 2>/dev/null; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing the missing packages of debian/control (build profiles $(2))"; \
	    apt-get update -qq -o DPkg::Lock::Timeout=600 && \
	      DEBIAN_FRONTEND=noninteractive apt-get satisfy -y -qq --no-install-recommends \
	      -o DPkg::Lock::Timeout=600 -P '$(2)' '$(3)' >/dev/null; \
	  else \
	    if command -v dpkg-checkbuilddeps >/dev/null 2>&1; then \
	      dpkg-checkbuilddeps -d '$(3)' -P '$(2)' debian/control 2>&1 | sed 's/^dpkg-checkbuilddeps: error: //'; \
	    else \
	      echo "the packages debian/control lists are not checked: dpkg-dev is not installed"; \
	    fi; \
	    echo "to install them, as root:  make -C $(CURDIR) $(1)"; exit 1; \
	  fi; \
	fi
endef

deps:
	$(call install_missing,deps,$(DEV_PROFILES),$(CMAKE_DEPENDS))

deps-run:
	$(call install_missing,deps-run,$(SHOW_PROFILES),$(CMAKE_DEPENDS))

deps-deb:
	$(call install_missing,deps-deb,$(DEB_PROFILES),$(BUILD_DEPENDS))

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
# place, under whatever prefix. The manifest (tools/install.sh) names each
# file with the PREFIX and DESTDIR it was given.
INSTALLED ?= build-show/velqua-installed.txt
install: deps-run
	cmake --preset show -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build build-show -j $(JOBS) --target velqua velqua-kit
	bash tools/install.sh build-show '$(PREFIX)' '$(DESTDIR)'

# Removes every file the last `make install` put in place, for the same
# PREFIX and DESTDIR only, and never a file a Debian package owns.
uninstall:
	@bash tools/uninstall.sh '$(INSTALLED)' '$(PREFIX)' '$(DESTDIR)'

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

# The release tarball, build-dist/velqua-VERSION.tar.gz: the committed tree
# (DIST_TREE, HEAD unless given) as git archive writes it, each file with
# the commit's time and no owner's name, compressed (gzip -n) without a
# time stamp, so that the same commit gives the same bytes. It holds debian/: the
# package is native ("3.0 (native)"), built by dpkg-buildpackage from the
# unpacked tarball as from any checkout.
VERSION := $(shell sed -n '/^project/s/.* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
DIST_TREE ?= HEAD
dist:
	@mkdir -p build-dist
	git -c tar.umask=022 archive --format=tar.gz -9 --prefix=velqua-$(VERSION)/ -o build-dist/velqua-$(VERSION).tar.gz \
	  $(or $(DIST_TREE),HEAD)
	@sha256sum build-dist/velqua-$(VERSION).tar.gz

# The Debian packages, source and binary (velqua, velqua-kit), built by
# dpkg-buildpackage under build-deb/ from the release tarball of this tree
# (the files git tracks, changes not yet committed included), where they
# are left; the package build runs the unit tests unless DEB_BUILD_OPTIONS
# has nocheck, and lintian checks the source and the binary packages,
# failing on an error or a warning.
deb: deps-deb
	@untracked=$$(git ls-files --others --exclude-standard); \
	  [ -z "$$untracked" ] || echo "make deb: left out, as git does not track them: $$untracked"
	$(MAKE) --no-print-directory dist DIST_TREE="$$(git stash create)" >/dev/null
	rm -rf build-deb && mkdir -p build-deb
	tar -xzf build-dist/velqua-$(VERSION).tar.gz -C build-deb
	cd build-deb/velqua-$(VERSION) && DEB_BUILD_OPTIONS="parallel=$(JOBS) $(DEB_BUILD_OPTIONS)" \
	  dpkg-buildpackage -us -uc $(if $(DEB_NOCHECK),-Pnocheck)
	lintian --fail-on error,warning --info build-deb/velqua_$(VERSION)_*.changes
	@ls build-deb/*.dsc build-deb/*.deb

# The README's pictures of the bundled picture, made again by velqua-kit.
previews: build
	bash assets/make_previews.sh build/velqua-kit

clean:
	rm -rf build build-show build-sanitize build-fuzz build-bench build-web build-deb build-dist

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
