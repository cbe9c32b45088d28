// The program's run sequence, shared by vantry and the headless tools:
// load the map, enter graphics mode, load the palette and colour map, reset
// the surface cache and the clip vertex table, run the viewer, leave
// graphics mode.
#pragma once

#include <string>

#include "shell/viewer.h"

struct RunOptions {
  std::string mapPath;
  std::string palettePath = "palette.lmp";
  std::string colourMapPath = "colormap.lmp";
  ViewerStart start;
  bool mapStart = false;  // start at the map's player start instead
  const char* programName = "vantry";  // in warnings and refusals on standard error
  // A colour file that cannot be read is reported with the reason; the
  // viewer given the map alone keeps its plain report.
  bool colourReasons = false;
};

// Runs the whole sequence; returns the exit status: 0, or 1 when --start
// finds no player start. Failures of the specified sequence end the process
// through the fatal reporters.
int RunVantry(const RunOptions& options);

// main of vantry: the map file alone, as the original program took it, or
// with options (any argument that starts with "--").
int VantryMain(int argc, char** argv);
