# make run      installs what is missing, builds the viewer and the demo map and opens it
# make test     installs what is missing, builds from scratch and runs every test (plain with
#               gcc, then with clang's AddressSanitizer and UndefinedBehaviorSanitizer), then
#               runs each fuzzer for a minute
# make check    rebuilds incrementally and runs the tests (for development)
# make install  builds and installs the programs, the demo map and the manual pages under
#               PREFIX (default /usr/local)
# make package  builds a Debian package in build/release/package/

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local

.PHONY: deps release run test check install package clean

deps:
	@./scripts/install-deps

release: deps
	cmake -S . -B build/release
	cmake --build build/release -j $(JOBS)

# Only what the viewer needs, with the build's output in a log shown on failure.
run: deps
	@./scripts/quiet-build build/release vantry vantry_demo_map vantry_demo_colours
	cd build/release/demo && ../shell/vantry demo.bsp

test: deps
	rm -rf build/test build/sanitize build/fuzz
	cmake -S . -B build/test
	cmake --build build/test -j $(JOBS)
	ctest --test-dir build/test --output-on-failure -j $(JOBS)
	CC=clang CXX=clang++ cmake -S . -B build/sanitize -DVANTRY_SANITIZE=ON -DVANTRY_BENCH=OFF
	cmake --build build/sanitize -j $(JOBS)
	ctest --test-dir build/sanitize --output-on-failure -j $(JOBS)
	./bench/fuzz-run 60

check:
	cmake -S . -B build/dev
	cmake --build build/dev -j $(JOBS)
	ctest --test-dir build/dev --output-on-failure -j $(JOBS)

install: deps
	@./scripts/quiet-build build/release all
	cmake --install build/release --prefix "$(PREFIX)"

package: deps
	@./scripts/quiet-build build/release all
	cd build/release && cpack
	@ls build/release/package/*.deb

clean:
	rm -rf build
