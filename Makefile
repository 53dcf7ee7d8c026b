# Set-up and everyday commands. `make play` builds the game and starts it in
# a window; `make test` builds everything and runs the whole suite twice: in
# the normal build and under AddressSanitizer and UndefinedBehaviorSanitizer.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES := cmake g++ make pkg-config libsdl2-dev libpng-dev zlib1g-dev libgtest-dev libgmock-dev \
	libbenchmark-dev clang libclang-rt-14-dev xvfb xdotool x11-utils imagemagick openbox \
	dpkg-dev file lintian appstream emscripten chromium librsvg2-bin brotli \
	libavformat-dev libavcodec-dev libavutil-dev libswscale-dev ffmpeg \
	firefox-esr webkit2gtk-driver stress-ng
SANITIZER_ENV := ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: play test release-check deps bench fuzz install clean deb package web play-web bench-web

play: deps
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBRAXOMEL_TESTS=OFF
	cmake --build build/release -j$(JOBS) --target braxomel
	./build/release/braxomel

test: deps
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRAXOMEL_WERROR=ON
	cmake --build build/test -j$(JOBS)
	cd build/test && ctest --output-on-failure -j$(JOBS)
	cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DBRAXOMEL_SANITIZE=ON -DBRAXOMEL_WERROR=ON
	cmake --build build/sanitize -j$(JOBS)
	cd build/sanitize && $(SANITIZER_ENV) ctest --output-on-failure -j$(JOBS)
	$(MAKE) --no-print-directory release-check
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=15

# The build a user makes: the default configuration, Release, as the README
# gives it. It must build with no warning at all, and its unit tests pass.
release-check: deps
	cmake -S . -B build/release-check -DCMAKE_BUILD_TYPE=Release
	@cmake --build build/release-check -j$(JOBS) >build/release-check/build.log 2>&1 || \
		{ cat build/release-check/build.log; exit 1; }
	@if grep -n "warning:" build/release-check/build.log; then \
		echo "The default Release build gives the warnings above." >&2; exit 1; fi
	cd build/release-check && ctest --output-on-failure -j$(JOBS) -E '^(web_|window_|debian_package)'

# Fuzzes the script parser, the settings file, the command line and the
# links' inflater side by side, each for FUZZ_SECONDS (make fuzz
# FUZZ_SECONDS=3600). New inputs they find go to build/fuzz/corpus/NAME,
# fuzz/corpus/NAME holds the seeds, and
# each run's output and any crashing input go to build/fuzz/NAME*. A
# settings file may be as long as the reader's 64 KiB limit and a little
# more, so that the limit is tried too.
FUZZ_SECONDS ?= 300
FUZZ_TARGETS := script settings command_line inflate
FUZZ_LEN_script := 4096
FUZZ_LEN_settings := 70000
FUZZ_LEN_command_line := 4096
FUZZ_LEN_inflate := 4096
fuzz: deps
	cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
		-DBRAXOMEL_FUZZ=ON -DBRAXOMEL_TESTS=OFF
	cmake --build build/fuzz -j$(JOBS) --target $(FUZZ_TARGETS:%=%_fuzz)
	@mkdir -p $(FUZZ_TARGETS:%=build/fuzz/corpus/%)
	@$(foreach t,$(FUZZ_TARGETS),(./build/fuzz/$(t)_fuzz -max_total_time=$(FUZZ_SECONDS) \
		-max_len=$(FUZZ_LEN_$(t)) -timeout=5 -rss_limit_mb=1024 -dict=fuzz/$(t).dict \
		-artifact_prefix=build/fuzz/$(t)- -print_final_stats=1 build/fuzz/corpus/$(t) fuzz/corpus/$(t) \
		>build/fuzz/$(t).log 2>&1; echo $$? >build/fuzz/$(t).status) &) wait; \
	status=0; \
	for t in $(FUZZ_TARGETS); do \
		if [ "$$(cat build/fuzz/$$t.status)" = 0 ]; then \
			echo "fuzz $$t: $$(sed -n 's/^stat::number_of_executed_units: //p' build/fuzz/$$t.log) inputs, no fault"; \
		else \
			tail -n 40 build/fuzz/$$t.log; echo "fuzz $$t: FAILED (build/fuzz/$$t.log)"; status=1; \
		fi; \
	done; \
	exit $$status

bench: deps
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release
	cmake --build build/bench -j$(JOBS) --target braxomel_bench
	./build/bench/braxomel_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true

# The Debian package, braxomel_VERSION_ARCH.deb, built as Debian builds its
# packages: Release, dpkg-buildflags' hardening, the program in /usr/games.
# DEB_DIR is its build tree (the package test builds one of its own).
# `make package` is the same without the set-up step (make deps), which the
# package test leaves to the one who runs the tests.
DEB_DIR ?= build/deb
deb: deps
	@$(MAKE) --no-print-directory package
package:
	rm -f $(DEB_DIR)/*.deb
	export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	cmake -S . -B $(DEB_DIR) -DCMAKE_BUILD_TYPE=Release -DBRAXOMEL_TESTS=OFF \
		-DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
		-DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build $(DEB_DIR) -j$(JOBS)
	cd $(DEB_DIR) && cpack -G DEB
	@echo "Debian package: $$(ls $(DEB_DIR)/*.deb)"

# The browser edition (cmake/Web.cmake), built with Debian's Emscripten into
# a static page in build/web: the page, the program, the manifest, its icons,
# the worker and the clips' muxer (npm's, which deps installs), each text file
# also compressed beside it. Debian's emcc finds its
# JavaScript helpers through NODE_PATH whichever node comes first on PATH,
# and runs under Debian's python.
WEB_ENV := NODE_PATH=/usr/share/nodejs EMSDK_PYTHON=/usr/bin/python3
WEB_PORT ?= 8035
web: deps
	$(WEB_ENV) emcmake cmake -S . -B build/web-build -DCMAKE_BUILD_TYPE=Release -DBRAXOMEL_TESTS=OFF \
		-DBRAXOMEL_WEB_DIR=$(CURDIR)/build/web
	$(WEB_ENV) cmake --build build/web-build -j$(JOBS)
	@echo "The page: build/web/ ($$(ls build/web | paste -sd ' '), $$(cat build/web/* | wc -c) bytes)"

# Serves the page on this machine only (Ctrl+C stops it), each file
# compressed as the browser takes it; 127.0.0.1 counts as secure, so the
# worker that keeps the page offline runs.
play-web: web
	@echo "Open http://127.0.0.1:$(WEB_PORT)/ in a browser."
	/usr/bin/python3 tools/serve_web.py build/web --port $(WEB_PORT)

# The page's bench=1 in headless Chromium, for the README's figures.
bench-web: web
	node tools/web_bench.mjs build/web

# Installs whatever of the packages above is missing (Debian 12), and the
# tests' puppeteer-core from npm, as package-lock.json pins it.
deps:
	@missing=""; \
	for p in $(PACKAGES); do \
		dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	command -v npm >/dev/null 2>&1 || missing="$$missing npm"; \
	if [ -n "$$missing" ]; then \
		if [ "$$(id -u)" = 0 ]; then \
			apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
		else \
			echo "Some packages are missing. Install them with:"; \
			echo "  sudo apt-get install -y$$missing"; \
			exit 1; \
		fi; \
	fi
	@if [ ! -d node_modules ] || [ package-lock.json -nt node_modules ]; then \
		npm ci --no-audit --no-fund && touch node_modules; \
	fi

clean:
	rm -rf build
