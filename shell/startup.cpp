#include "shell/startup.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/command_line.h"
#include "common/fatal.h"
#include "map/loader.h"
#include "shell/display.h"
#include "shell/start_options.h"
#include "shell/start_point.h"

int RunVantry(const RunOptions& options) {
  SetFatalCleanup(LeaveGraphicsMode);
  LoadBSPFile(options.mapPath.c_str());
  ViewerStart start = options.start;
  if (options.mapStart) {
    std::string error;
    if (!UseMapStart(&start, &error)) {
      return Refused(options.programName, options.mapPath + ": " + error);
    }
  }
  std::string warning = ClosedStartWarning(start.position, options.mapStart);
  if (!warning.empty()) Warn(options.programName, warning);
  std::string mapName = std::filesystem::path(options.mapPath).filename().string();
  if (start.mapName == nullptr || start.mapName[0] == '\0') start.mapName = mapName.c_str();
  EnterGraphicsMode();
  std::vector<std::string> colourWarnings;
  LoadPaletteAndColourMap(options.palettePath.c_str(), options.colourMapPath.c_str(),
                          &colourWarnings, options.colourReasons);
  for (const std::string& line : colourWarnings) Warn(options.programName, line);
  PrepareRenderer();
  RunViewer(start);
  LeaveGraphicsMode();
  return 0;
}

namespace {
const char* const About =
    "Shows a version-29 map in a 320 x 200, 256-colour window and flies through it.\n"
    "palette.lmp and colormap.lmp are read from the current folder unless --palette\n"
    "and --colormap name others.\n";

// One key pair a line, so that the manual page made from this text keeps
// the table.
const char* const Keys =
    "Keys (case-sensitive; speeds are per frame and keep acting until changed):\n"
    "  w / x         faster forwards / backwards\n"
    "  c / z         faster right / left\n"
    "  3 / 1         faster up / down\n"
    "  d / a         turn right / left\n"
    "  v / r         tilt down / up\n"
    "  q / e         roll right side up / left side up\n"
    "  space         stop all motion and turning\n"
    "  Escape or Q   quit\n"
    "The window's title shows the camera as --position and --angles take it.\n";
}  // namespace

int VantryMain(int argc, char** argv) {
  bool withOptions = false;
  for (int i = 1; i < argc; ++i) withOptions = withOptions || std::strncmp(argv[i], "--", 2) == 0;
  RunOptions options;
  if (!withOptions) {
    if (argc != 2) {
      // A refused invocation must not report success.
      std::printf("Usage: vantry <bspfile>\n");
      return 1;
    }
    options.mapPath = argv[1];
    return RunVantry(options);
  }
  options.colourReasons = true;
  CommandLine line{"vantry", "[options] <bspfile>", About, {}, Keys};
  StartChoice choice;
  AddStartOptions(&line, &options, &choice);
  std::vector<std::string> operands;
  int status = ParseCommandLine(line, argc, argv, &operands);
  if (status >= 0) return status;
  std::string problem = FinishStartOptions(&options, choice, operands);
  if (!problem.empty()) return UsageError(line.program, problem);
  return RunVantry(options);
}
