#include "shell/startup.h"

#include <cstdio>
#include <filesystem>
#include <string>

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
      std::fprintf(stderr, "%s: %s: %s\n", options.programName, options.mapPath, error.c_str());
      return 1;
    }
  }
  std::string warning = ClosedStartWarning(start.position, options.mapStart);
  if (!warning.empty()) std::fprintf(stderr, "%s: %s\n", options.programName, warning.c_str());
  std::string mapName = std::filesystem::path(options.mapPath).filename().string();
  if (start.mapName == nullptr || start.mapName[0] == '\0') start.mapName = mapName.c_str();
  EnterGraphicsMode();
  LoadPaletteAndColourMap(options.palettePath, options.colourMapPath);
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
