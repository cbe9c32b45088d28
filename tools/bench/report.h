// vantry-bench's output: an aligned table (figures down; one column for one
// run, the minimum, median and maximum for several) or one JSON object with
// every run and the three summaries on lines of their own. Both start with
// what was measured: map, camera, keys, frames, build and processor.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/bench/figures.h"

struct BenchSummary {
  std::string mapPath;
  float position[3] = {};  // camera start
  uint16_t angles[3] = {};  // pitch, roll, yaw
  std::string keys;  // as --keys takes them; "" for none
  int frames = 0;  // asked for
  int frameWidth = 320;
  int frameHeight = 200;
  int threads = 1;
  bool classic = false;  // --classic: the world alone, as the classic renderer draws it
  bool timed = true;
  double ticksPerSecond = 0;  // of the stage clock; 0 when untimed
  std::string build;      // build type and compiler
  std::string processor;  // model name and processor count
  std::vector<RunFigures> runs;
  FigureSpread spread;
};


// The processor's model name (from /proc/cpuinfo where there is one) and
// the number of processors online.
std::string DescribeProcessor();

void PrintTable(const BenchSummary& summary, std::FILE* out);
void PrintJson(const BenchSummary& summary, std::FILE* out);
