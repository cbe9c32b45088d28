#include "shell/startup.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/command_line.h"
#include "common/fatal.h"
#include "map/loader.h"
#include "shell/display.h"
#include "shell/start_point.h"

int RunVantry(const RunOptions& options) {
  SetFatalCleanup(LeaveGraphicsMode);
  LoadBSPFile(options.mapPath);
  ViewerStart start = options.start;
  if (options.mapStart) {
    std::string error;
    if (!UseMapStart(&start, &error)) {
      return Refused(options.programName, std::string(options.mapPath) + ": " + error);
    }
  }
  std::string warning = ClosedStartWarning(start.position, options.mapStart);
  if (!warning.empty()) Warn(options.programName, warning);
  std::string mapName = std::filesystem::path(options.mapPath).filename().string();
  if (start.mapName == nullptr || start.mapName[0] == '\0') start.mapName = mapName.c_str();
  EnterGraphicsMode();
  std::vector<std::string> colourWarnings;
  LoadPaletteAndColourMap(options.palettePath, options.colourMapPath, &colourWarnings);
  for (const std::string& line : colourWarnings) Warn(options.programName, line);
  PrepareRenderer();
  RunViewer(start);
  LeaveGraphicsMode();
  return 0;
}

int VantryMain(int argc, char** argv) {
  if (argc != 2) {
    // A refused invocation must not report success.
    std::printf("Usage: vantry <bspfile>\n");
    return 1;
  }
  RunOptions options;
  options.mapPath = argv[1];
  return RunVantry(options);
}
