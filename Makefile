# make run   installs what is missing, builds, makes the demo map and opens the viewer on it
# make test  installs what is missing, builds from scratch and runs every test (plain with gcc,
#            then with clang's AddressSanitizer and UndefinedBehaviorSanitizer), then runs each
#            fuzzer for a minute
# make check rebuilds incrementally and runs the tests (for development)

JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps release run test check clean

deps:
	./scripts/install-deps

release: deps
	cmake -S . -B build/release
	cmake --build build/release -j $(JOBS)

run: release
	@if [ ! -f build/release/demo/demo.bsp ]; then echo "The demo map was not built (build/release/demo/demo.bsp)"; exit 1; fi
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

clean:
	rm -rf build
