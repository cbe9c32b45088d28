// vantry-bench's output: an aligned table (figures down, runs and the median
// across) or one JSON object with each run and the median on a line of its
// own.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tools/bench/figures.h"

struct BenchSummary {
  std::string mapPath;
  int frames = 0;  // asked for
  bool timed = true;
  double ticksPerSecond = 0;  // of the stage clock; 0 when untimed
  std::vector<RunFigures> runs;
  RunFigures median;
};

void PrintTable(const BenchSummary& summary, std::FILE* out);
void PrintJson(const BenchSummary& summary, std::FILE* out);
