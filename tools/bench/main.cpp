// vantry-bench: runs the viewer's start-up sequence and frame loop on the
// headless display with a scripted keyboard, writes no images, and reports
// the frame loop's speed, its stage times, its counters and its memory, for
// one run or as the minimum, median and maximum over runs.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_build.h"
#include "common/stage_clock.h"
#include "platform/headless.h"
#include "tools/bench/figures.h"
#include "tools/bench/loop_probe.h"
#include "tools/bench/report.h"
#include "tools/common/flight.h"

namespace {
const char* const Program = "vantry-bench";

const char* const About =
    "Runs the viewer's frame loop headless, without writing images, and reports\n"
    "frames per second, the time of each stage of a frame and the renderer's counters.\n";

const char* const Epilogue =
    "The clock runs from the first present to the last, so frame 0 and the map\n"
    "loading before it are not measured; frame 0's own time and cache misses are\n"
    "shown apart. Stage times come from the renderer's stage clock: the walk and\n"
    "face set-up is the walk stage less surface building, scan conversion and span\n"
    "filling; ns per written pixel is span filling's; other is what the stages\n"
    "leave of each frame. With more than one thread, scan conversion and span\n"
    "filling are the summed time of the threads that fill the bands of rows, and\n"
    "the walk's waits for them are shown apart. Memory, per run: the surface\n"
    "cache's peak bytes in use, the peak resident memory during the run, and how\n"
    "much of it came after the frame a tenth of the way through. The header names\n"
    "the map, frame size, threads, camera, keys, build and processor.\n"
    "A bad option exits 2; a map the viewer refuses exits 1 with its report.\n";

constexpr int DefaultFrames = 300;
}  // namespace

// Parses and checks the options, gathers what the report's header needs, then runs the flight as
// often as asked and prints once at the end. Errors return before any report is printed, so
// standard output never holds a partial one from here.
int main(int argc, char** argv) {
  FlightOptions options;
  options.run.programName = Program;
  long repeat = 1;
  bool json = false;
  bool timed = true;
  // The option handlers capture repeat, json and timed by reference, so these must stay alive
  // until the command line has been parsed.
  CommandLine line{Program, "[options] <bspfile>", About, {}, Epilogue};
  line.options.push_back({"--repeat", "R",
                          "run the whole flight R times from a fresh start (default 1);\n"
                          "each figure's minimum, median and maximum are reported",
                          [&](std::string_view v, std::string* e) {
                            // The lower bound of 1 ensures at least one run, which the summary and
                            // the table's single column depend on.
                            if (ParseWholeNumber(v, 1, 1000, &repeat)) return true;
                            *e = "--repeat wants a whole number from 1 to 1000, not '" +
                                 ShownValue(v) + "'";
                            return false;
                          }});
  line.options.push_back({"--json", nullptr, "machine-readable output: one JSON object",
                          [&](std::string_view, std::string*) {
                            json = true;
                            return true;
                          }});
  line.options.push_back({"--no-timing", nullptr, "stage timing off: wall time and counters only",
                          [&](std::string_view, std::string*) {
                            timed = false;
                            return true;
                          }});
  AddFlightOptions(&line, &options, DefaultFrames);
  std::vector<std::string> operands;
  // A negative status means carry on; zero or more is the exit status to end with.
  int status = ParseCommandLine(line, argc, argv, &operands);
  if (status >= 0) return status;
  // Needs the operands, so it follows the parse; an empty string means the options are complete.
  std::string problem = FinishFlightOptions(&options, operands);
  if (!problem.empty()) return UsageError(Program, problem);
  std::string error;
  if (!ReadFlightKeys(&options, &error)) return Refused(Program, error);
  // One interval needs two presents, and the per-frame figures divide by frames - 1.
  if (options.frames < 2) {
    return UsageError(Program, "--frames must be at least 2: the clock starts at the first present");
  }
  // A quit key at the first frame's keyboard read ends the loop after one frame.
  const KeyScript& keys = options.keys;
  // Codes of the first group run from 0 up to its end. With codes "wQw" and an end of 2, "wQ" is
  // searched and the Q is found. Checking here spares a run that could measure nothing; the count
  // of presents after each run covers other early ends.
  if (!keys.groups.empty() && keys.groups[0].frame == 0 &&
      keys.codes.substr(0, keys.groups[0].end).find_first_of("\x1bQ") != std::string::npos) {
    return UsageError(Program, "the key script quits at the first frame; nothing would be measured (the "
                               "clock starts at the first present)");
  }

  BenchSummary summary;
  summary.mapPath = options.run.mapPath;
  summary.keys = FormatKeyScript(options.keys);
  summary.frames = options.frames;
  const FrameGeometry frame = ChosenFrame(options.run.render.frame);
  summary.frameWidth = frame.width;
  summary.frameHeight = frame.height;
  summary.threads = ChosenThreads(options.run.render);
  summary.classic = options.run.render.classic;
  summary.timed = timed;
  summary.build = VANTRY_BENCH_BUILD;
  summary.processor = DescribeProcessor();
  // Calibrated before any run, so that its pause is never measured.
  summary.ticksPerSecond = timed ? StageClockTicksPerSecond() : 0;
  EnableStageTiming(timed);
  // The resets come before the flight is scripted and started, so a run does not inherit the
  // display state, stage times or, where the system allows it, memory peak of the one before.
  for (long r = 0; r < repeat; ++r) {
    ResetHeadless();
    ClearLoopCounters();
    // Each run's memory is its own: without a new peak, a later run's would
    // be measured against an earlier run's.
    bool ownPeak = ResetPeakResident();
    // A new record per run: a slowest frame or tenth-way memory value carried over would spoil the
    // next run's figures.
    LoopRecord record;
    // 300 frames give frame 30; fewer than 10 give frame 0, so growth is then counted from the
    // first present.
    record.tenthFrame = options.frames / 10;
    // The hook receives a pointer to the record, which therefore has to outlive RunVantry.
    ScriptHeadlessFlight(options, RecordPresent, &record);
    // Taken after the scripting and right before the start, so that start-up time covers the
    // viewer alone.
    record.startNanos = WallNanos();
    // One failed run ends the program, and the runs already finished are not reported.
    if (RunVantry(options.run) != 0) return 1;
    // The script may quit the loop before the frames asked for, so the presents actually seen are
    // checked, not the option.
    if (record.frames < 2) {
      return UsageError(Program, "the key script quit after " + std::to_string(record.frames) +
                                     " frame; nothing to measure");
    }
    // Where the camera started, whatever chose it.
    for (int k = 0; k < 3; ++k) summary.position[k] = record.startPosition[k];
    // The order pitch, roll, yaw is the one BenchSummary and the report use. Each run overwrites
    // the start, so the header shows the last run's.
    summary.angles[0] = record.startAngles.pitch;
    summary.angles[1] = record.startAngles.roll;
    summary.angles[2] = record.startAngles.yaw;
    // If the peak cannot be reset, the first run's is still usable, since no earlier run has
    // raised it. Later runs pass -1 and get NaN, and the summaries of the memory figures then
    // become NaN too.
    summary.runs.push_back(ComputeRunFigures(record, timed, summary.ticksPerSecond,
                                             ownPeak || r == 0 ? PeakResidentKiB() : -1));
  }
  summary.spread = SummarizeFigures(summary.runs);
  if (json) {
    PrintJson(summary, stdout);
  } else {
    PrintTable(summary, stdout);
  }
  return 0;
}
