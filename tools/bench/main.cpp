// vantry-bench: runs the viewer's start-up sequence and frame loop on the
// headless display with a scripted keyboard, writes no images, and reports
// the frame loop's speed, its stage times and its counters, per run and as
// the median over runs.
#include <sys/resource.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/stage_clock.h"
#include "platform/headless.h"
#include "tools/bench/figures.h"
#include "tools/bench/loop_probe.h"
#include "tools/bench/report.h"
#include "tools/common/flight.h"

namespace {
const char* const usage =
    "usage: vantry-bench [options] <bspfile>\n"
    "Runs the viewer's frame loop headless, without writing images, and reports\n"
    "frames per second, the time of each stage of a frame and the renderer's counters.\n"
    "%s"
    "  --repeat R           run the whole flight R times from a fresh start (default 1);\n"
    "                       each figure's median is reported too\n"
    "  --json               machine-readable output: one JSON object\n"
    "  --no-timing          stage timing off: wall time and counters only\n"
    "  --help               this text\n"
    "The clock runs from the first present to the last, so frame 0 and the map\n"
    "loading before it are not measured; frame 0's own time and cache misses are\n"
    "shown apart. Stage times come from the renderer's stage clock: the walk and\n"
    "face set-up is the walk stage less surface building and span filling.\n"
    "A bad option exits 2; a map the viewer refuses exits 1 with its report.\n";

constexpr int DefaultFrames = 300;

// The shared options' help with this tool's own --frames default.
std::string OptionsHelp() {
  std::string help = FlightOptionsHelp();
  const std::string shared = "frames to present (default 1)";
  size_t at = help.find(shared);
  if (at != std::string::npos) {
    help.replace(at, shared.size(),
                 "frames to present (default " + std::to_string(DefaultFrames) + ", at least 2)");
  }
  return help;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "vantry-bench: %s\n", message.c_str());
  return 2;
}

bool ParseCount(const char* text, long high, long* out) {
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || value < 1 || value > high) return false;
  *out = value;
  return true;
}

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // KiB on Linux
}
}  // namespace

int main(int argc, char** argv) {
  FlightOptions options;
  options.run.programName = "vantry-bench";
  options.frames = DefaultFrames;
  long repeat = 1;
  bool json = false;
  bool timed = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string error;
    int taken = ParseFlightOption(argc, argv, &i, &options, &error);
    if (taken < 0) return Fail(error);
    if (taken > 0) continue;
    if (arg == "--help" || arg == "-h") {
      std::printf(usage, OptionsHelp().c_str());
      return 0;
    } else if (arg == "--repeat") {
      if (i + 1 >= argc) return Fail("--repeat needs a value");
      if (!ParseCount(argv[++i], 1000, &repeat)) {
        return Fail(std::string("--repeat wants a whole number from 1 to 1000, not '") + argv[i] +
                    "'");
      }
    } else if (arg == "--json") {
      json = true;
    } else if (arg == "--no-timing") {
      timed = false;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Fail("unknown option " + arg + " (see --help)");
    } else if (!options.mapPath.empty()) {
      return Fail("more than one map file given (see --help)");
    } else {
      options.mapPath = arg;
    }
  }
  if (options.mapPath.empty()) return Fail("no map file given (see --help)");
  if (options.frames < 2) {
    return Fail("--frames must be at least 2: the clock starts at the first present");
  }
  FinishFlightOptions(&options);

  BenchSummary summary;
  summary.mapPath = options.mapPath;
  summary.frames = options.frames;
  summary.timed = timed;
  // Calibrated before any run, so that its pause is never measured.
  summary.ticksPerSecond = timed ? StageClockTicksPerSecond() : 0;
  EnableStageTiming(timed);
  for (long r = 0; r < repeat; ++r) {
    ResetHeadless();
    ClearLoopCounters();
    LoopRecord record;
    ScriptHeadlessFlight(options, RecordPresent, &record);
    record.startNanos = WallNanos();
    RunVantry(options.run);
    if (record.frames < 2) {
      std::fprintf(stderr,
                   "vantry-bench: the key script quit after %d frame%s; nothing to measure\n",
                   record.frames, record.frames == 1 ? "" : "s");
      return 1;
    }
    summary.runs.push_back(
        ComputeRunFigures(record, timed, summary.ticksPerSecond, PeakResidentKiB()));
  }
  summary.median = MedianFigures(summary.runs);
  if (json) {
    PrintJson(summary, stdout);
  } else {
    PrintTable(summary, stdout);
  }
  return 0;
}
