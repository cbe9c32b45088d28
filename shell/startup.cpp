#include "shell/startup.h"

#include <cstdio>

#include "common/fatal.h"
#include "map/loader.h"
#include "shell/display.h"

int RunVantry(const RunOptions& options) {
  SetFatalCleanup(LeaveGraphicsMode);
  LoadBSPFile(options.mapPath);
  EnterGraphicsMode();
  LoadPaletteAndColourMap(options.palettePath, options.colourMapPath);
  PrepareRenderer();
  RunViewer(options.start);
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
