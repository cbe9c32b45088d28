// vantry-render: runs the viewer's start-up sequence and frame loop on the
// headless display with a scripted keyboard, and writes the presented frames.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/headless.h"
#include "tools/common/flight.h"
#include "tools/common/frame_writer.h"

namespace {
const char* const usage =
    "usage: vantry-render [options] <bspfile>\n"
    "Renders frames of a map headless, as the viewer would present them.\n"
    "  --out DIR            folder for the frames (created if missing; default: current folder)\n"
    "%s"
    "  --format png|raw|ppm png (default): 8-bit indexed PNG carrying the uploaded palette;\n"
    "                       raw: the 64000 palette indices, row 0 first; ppm: binary P6\n"
    "  --help               this text\n"
    "Frame k is written as DIR/frame-KKKK.EXT.\n";

struct Output {
  std::string folder = ".";
  FrameFormat format = FrameFormat::Png;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "vantry-render: %s\n", message.c_str());
  return 2;
}

void WriteShownFrame(int frame, void* context) {
  const Output& out = *static_cast<const Output*>(context);
  char name[32];
  std::snprintf(name, sizeof name, "frame-%04d.%s", frame, FrameExtension(out.format));
  std::string error;
  if (!WriteFrame((std::filesystem::path(out.folder) / name).string(), out.format,
                  Headless().video, Headless().dac, &error)) {
    std::fprintf(stderr, "vantry-render: %s\n", error.c_str());
    std::exit(1);
  }
}
}  // namespace

int main(int argc, char** argv) {
  FlightOptions options;
  options.run.programName = "vantry-render";
  Output out;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string error;
    int taken = ParseFlightOption(argc, argv, &i, &options, &error);
    if (taken < 0) return Fail(error);
    if (taken > 0) continue;
    if (arg == "--help" || arg == "-h") {
      std::printf(usage, FlightOptionsHelp());
      return 0;
    } else if (arg == "--out" || arg == "--format") {
      if (i + 1 >= argc) return Fail(arg + " needs a value");
      std::string value = argv[++i];
      if (arg == "--out") {
        out.folder = value;
      } else if (!ParseFrameFormat(value, &out.format)) {
        return Fail("--format wants png, raw or ppm, not '" + value + "'");
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Fail("unknown option " + arg + " (see --help)");
    } else if (!options.mapPath.empty()) {
      return Fail("more than one map file given (see --help)");
    } else {
      options.mapPath = arg;
    }
  }
  if (options.mapPath.empty()) return Fail("no map file given (see --help)");
  std::error_code ec;
  std::filesystem::create_directories(out.folder, ec);
  if (ec) return Fail("cannot create " + out.folder + ": " + ec.message());
  FinishFlightOptions(&options);
  ScriptHeadlessFlight(options, WriteShownFrame, &out);
  return RunVantry(options.run);
}
