# Set-up and everyday commands. `make run` and `make test` install whatever
# Debian packages are missing, configure, build and then run.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

PACKAGES = cmake g++ make pkg-config qt6-base-dev libpng-dev libfmt-dev libssl-dev libgtest-dev libgmock-dev libqpdf-dev \
           libbenchmark-dev fonts-dejavu-core libcairo2-dev poppler-utils qt6-translations-l10n locales \
           pybind11-dev python3-dev python3-numpy python3-pytest python3-pandas python3-dask python3-distributed
FUZZ_PACKAGES = clang libclang-rt-14-dev clang-tidy
# CPack's Debian package works out the library dependencies with
# dpkg-shlibdeps, which finds the programs with file.
DEB_PACKAGES = dpkg-dev file
PACKAGE_CHECK_PACKAGES = $(DEB_PACKAGES) lintian desktop-file-utils appstream
PREFIX ?= /usr/local

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps build check-build release-check release-build run test test-fast check-sanitize check-every-single bench bench-python clean example \
        fuzz fuzz-build tidy install package package-check

all: build

# Installs the packages that dpkg does not report as installed; nothing when
# all are there, so it is cheap to run before every build.
deps:
	@missing=""; for p in $(PACKAGES) $(EXTRA_PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -q && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $$missing; \
	fi

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The project's own checks build with warnings as errors; a user's build
# (make run, or cmake alone) does not.
check-build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLENTA_WERROR=ON $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-viewer $(BUILD)

# The whole suite, once in the normal build and once under ASan + UBSan,
# and the checks of the Debian package made from the normal build.
test: check-build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory package-check
	$(MAKE) --no-print-directory check-sanitize

test-fast: check-build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

check-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DLENTA_SANITIZE=ON -DLENTA_BENCH=OFF -DLENTA_WERROR=ON $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) -LE large

# Release builds as a packager makes them, with GCC and with clang, here with
# warnings as errors so that a warning of either compiler fails.
release-check: release-build
	$(MAKE) --no-print-directory deps EXTRA_PACKAGES="$(FUZZ_PACKAGES)"
	cmake -S . -B build-release-clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ -DLENTA_WERROR=ON \
	  -DLENTA_BENCH=OFF -DLENTA_TESTS=OFF $(CMAKE_ARGS)
	cmake --build build-release-clang -j $(JOBS)

# The Release build of the programs with GCC alone, as CI makes it.
release-build: deps
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DLENTA_WERROR=ON -DLENTA_BENCH=OFF -DLENTA_TESTS=OFF \
	  $(CMAKE_ARGS)
	cmake --build build-release -j $(JOBS)

# Installs under PREFIX, below DESTDIR when it is set:
# make install DESTDIR=/tmp/root PREFIX=/opt/lenta
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package $(BUILD)/lenta_VERSION_ARCH.deb, installed under /usr.
package: build
	$(MAKE) --no-print-directory deps EXTRA_PACKAGES="$(DEB_PACKAGES)"
	rm -f $(BUILD)/lenta_*.deb $(BUILD)/python3-lenta_*.deb
	cd $(BUILD) && cpack -G DEB

# The desktop entry, the AppStream metadata and the package checked with
# their validators and lintian, and the unpacked package's programs run.
package-check:
	$(MAKE) --no-print-directory deps EXTRA_PACKAGES="$(PACKAGE_CHECK_PACKAGES)"
	$(MAKE) --no-print-directory package
	packaging/check-package $(BUILD)

bench: build
	$(BUILD)/bench/lenta_bench

# The Python module over many runs: events_many against lenta-cli, Dask on
# local clusters, the column views (bench/python/fleet_bench.py).
bench-python: build
	/usr/bin/python3 bench/python/fleet_bench.py --build $(BUILD)

# The CSV writer's singles against std::to_chars for all 2^32 bit patterns.
check-every-single: check-build
	cmake --build $(BUILD) -j $(JOBS) --target lenta_every_single
	$(BUILD)/tests/lenta_every_single $(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-release build-release-clang $(FUZZ_BUILD)

# libFuzzer targets under ASan + UBSan, each run for FUZZ_SECONDS from a
# scratch copy of its seed corpus (the committed corpus never grows). Any
# crash, sanitizer report, leak or hang fails; the input is kept in
# $(FUZZ_BUILD)/findings/.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS  = fuzz_parse fuzz_load fuzz_redraw fuzz_options fuzz_png fuzz_review fuzz_calibration fuzz_limits
# Further libFuzzer options of one target, as FUZZ_OPTIONS_<target>; a
# target that needs none has none. Short inputs keep each run cheap (the
# redraw target reads no more than about 400 bytes of an input).
FUZZ_OPTIONS_fuzz_load   = -max_len=4096
FUZZ_OPTIONS_fuzz_redraw = -max_len=512
FUZZ_OPTIONS_fuzz_options = -max_len=1024
FUZZ_OPTIONS_fuzz_png    = -max_len=16384
FUZZ_OPTIONS_fuzz_review = -max_len=4096
FUZZ_OPTIONS_fuzz_calibration = -max_len=2048
FUZZ_OPTIONS_fuzz_limits = -max_len=1024

fuzz-build:
	$(MAKE) --no-print-directory deps EXTRA_PACKAGES="$(FUZZ_PACKAGES)"
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DLENTA_FUZZ=ON -DLENTA_SANITIZE=ON -DLENTA_APP=OFF -DLENTA_BENCH=OFF -DLENTA_WERROR=ON $(CMAKE_ARGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)

fuzz: fuzz-build
	@mkdir -p $(FUZZ_BUILD)/findings
	@$(foreach t,$(FUZZ_TARGETS),FUZZ_OPTIONS_$(t)='$(FUZZ_OPTIONS_$(t))') ; \
	for t in $(FUZZ_TARGETS); do \
	  eval "options=\$$FUZZ_OPTIONS_$$t"; \
	  rm -rf $(FUZZ_BUILD)/corpus/$$t && mkdir -p $(FUZZ_BUILD)/corpus/$$t && \
	  cp tests/fuzz/corpus/$$t/* $(FUZZ_BUILD)/corpus/$$t/ && \
	  echo "== $$t: $(FUZZ_SECONDS) s" && \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(FUZZ_BUILD)/tests/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 $$options \
	    -print_final_stats=1 -artifact_prefix=$(CURDIR)/$(FUZZ_BUILD)/findings/$$t- \
	    $(FUZZ_BUILD)/corpus/$$t > $(FUZZ_BUILD)/$$t.log 2>&1; \
	  status=$$?; \
	  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ *DONE)' $(FUZZ_BUILD)/$$t.log; \
	  if [ $$status -ne 0 ]; then tail -n 60 $(FUZZ_BUILD)/$$t.log; echo "$$t: FINDING (see $(FUZZ_BUILD)/findings)"; exit 1; fi; \
	done

# clang-tidy on the core with the checks of .clang-tidy, using the compile
# database of the normal build; any finding fails.
TIDY_SOURCES = $(wildcard data/*.cpp scale/*.cpp grid/*.cpp chart/*.cpp chart/raster/*.cpp analysis/*.cpp export/*.cpp print/*.cpp)

tidy:
	$(MAKE) --no-print-directory deps EXTRA_PACKAGES="$(FUZZ_PACKAGES)"
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS) > /dev/null
	@echo "clang-tidy on $(words $(TIDY_SOURCES)) core sources"
	@printf '%s\n' $(TIDY_SOURCES) | xargs -P $(JOBS) -n 1 clang-tidy -p $(BUILD) --quiet --extra-arg=-Wno-unknown-warning-option > $(BUILD)/tidy.log 2>&1; \
	  status=$$?; grep -v -E '^[0-9]+ warnings? generated\.$$' $(BUILD)/tidy.log; \
	  if [ $$status -ne 0 ]; then echo "clang-tidy: findings above"; exit 1; fi; echo "clang-tidy: no findings"
