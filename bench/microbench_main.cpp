// vantry-microbench: the Google Benchmark entry point; --help lists its options.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
