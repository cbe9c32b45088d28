# make run      installs what is missing, builds the viewer, the tools and the demo map and
#               opens the viewer on it
# make test     installs what is missing, builds from scratch and runs every test (plain with
#               gcc, the renderer's tests again under ThreadSanitizer, the web page's under
#               node and headless Chromium, then with clang's AddressSanitizer and
#               UndefinedBehaviorSanitizer), then runs each fuzzer for a minute; logs in
#               build/test-logs, and a last line "tests: N passed, N failed"
# make check    rebuilds incrementally and runs the tests (for development)
# make install  builds and installs the programs, the demo map, the web page and the
#               manual pages under PREFIX (default /usr/local)
# make package  builds a Debian package of the same in build/release/package/
# make fuzz     runs each fuzzer for FUZZ_SECONDS (default 1800) in build/fuzz
# make web      builds the viewer's web page in build/web/page (emscripten)
# make serve    serves that page on 127.0.0.1 (PORT, default 8000)
# make gallery  builds a gallery of the demo map and the benchmark maps in
#               build/gallery, with that page bundled for its Fly links

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local

.PHONY: deps release run test check fuzz install package web serve gallery clean

deps:
	@./scripts/install-deps

release: deps
	cmake -S . -B build/release
	cmake --build build/release -j $(JOBS)

# The viewer, the tools and the demo map, with the build's output in a log
# shown on failure.
TOOLS = vantry-render vantry-mapinfo vantry-mkmap vantry-mkpalette vantry-bench
run: deps
	@./scripts/quiet-build build/release vantry $(TOOLS) vantry_demo_map vantry_demo_colours
	@echo "The programs: build/release/shell/vantry and build/release/tools/NAME/NAME"
	@cd build/release/demo && ../shell/vantry demo.bsp

# emcc finds its JavaScript parser (Debian's node-acorn) through NODE_PATH.
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs

test: deps
	@JOBS=$(JOBS) ./scripts/run-tests

# The test run gives each fuzzer a minute; this is for longer runs. What the
# fuzzers find stays in build/fuzz/fuzz-corpus for the next run.
FUZZ_SECONDS ?= 1800
fuzz: deps
	./bench/fuzz-run $(FUZZ_SECONDS)

check:
	cmake -S . -B build/dev
	cmake --build build/dev -j $(JOBS)
	ctest --test-dir build/dev --output-on-failure -j $(JOBS)

# Both take the web page along (share/vantry/page), for vantry-gallery's
# Fly links.
install: web
	cmake -S . -B build/release -DVANTRY_PAGE_DIR=$(CURDIR)/build/web/page >/dev/null
	@./scripts/quiet-build build/release all
	cmake --install build/release --prefix "$(PREFIX)"

package: web
	cmake -S . -B build/release -DVANTRY_PAGE_DIR=$(CURDIR)/build/web/page >/dev/null
	@./scripts/quiet-build build/release all
	cd build/release && cpack
	@ls build/release/package/*.deb

# The page needs a native build beside it: the camera's angle table and the
# demo map come from there.
web: deps
	@./scripts/quiet-build build/release vantry_view vantry_demo_map vantry_demo_colours
	$(EMSCRIPTEN_ENV) emcmake cmake -S . -B build/web -DVANTRY_HOST_BUILD=$(CURDIR)/build/release
	$(EMSCRIPTEN_ENV) cmake --build build/web -j $(JOBS) --target vantry_page vantry_page_files

PORT ?= 8000
serve: web
	@echo "The page is at http://127.0.0.1:$(PORT)/ (Ctrl+C stops the server)"
	python3 -m http.server $(PORT) --bind 127.0.0.1 --directory build/web/page

# The maps bring their own colour files (beside them); a rerun draws only
# maps that changed.
gallery: web
	@./scripts/quiet-build build/release vantry-gallery vantry_heavy_maps
	build/release/tools/gallery/vantry-gallery --page build/web/page build/release/demo/demo.bsp \
	  build/release/bench/maps build/gallery
	@echo "Open build/gallery/index.html; for the Fly links: python3 -m http.server --directory build/gallery"

clean:
	rm -rf build
