// The program's run sequence, shared by vantry and the headless tools:
// load the map, enter graphics mode, load the palette and colour map, reset
// the surface cache and the clip vertex table, run the viewer, leave
// graphics mode.
#pragma once

#include "shell/viewer.h"

struct RunOptions {
  const char* mapPath = nullptr;
  const char* palettePath = "palette.lmp";
  const char* colourMapPath = "colormap.lmp";
  ViewerStart start;
  bool mapStart = false;  // start at the map's player start instead
  const char* programName = "vantry";  // in warnings and refusals on standard error
};

// Runs the whole sequence; returns the exit status: 0, or 1 when --start
// finds no player start. Failures of the specified sequence end the process
// through the fatal reporters.
int RunVantry(const RunOptions& options);

// main of vantry: exactly one argument, the map file.
int VantryMain(int argc, char** argv);
