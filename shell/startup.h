// The program's run sequence, shared by vantry and the headless tools:
// load the map, enter graphics mode, load the palette and colour map, reset
// the surface cache and the clip vertex table, run the viewer, leave
// graphics mode.
#pragma once

#include <string>

#include "shell/frame_options.h"
#include "shell/viewer.h"
#include "shell/viewer_input.h"

struct RunOptions {
  std::string mapPath;
  // Empty: found as colour_files.h says.
  std::string palettePath;
  std::string colourMapPath;
  ViewerStart start;
  bool mapStart = false;  // start at the map's player start instead
  RenderChoice render;    // the frame's size and the threads that draw it
  const char* programName = "vantry";  // in warnings and refusals on standard error
  // vantry <bspfile> alone: colour files that are nowhere to be found get
  // the located reports of the run sequence, naming the bare file.
  bool bareCommandLine = false;
  // The window's own settings.
  ScreenshotWriter screenshotWriter = nullptr;
  std::string shotsFolder = ".";
  int mouseSpeed = DefaultMouseSpeed;
};

// Fills the colour-file paths that are empty with the files found. False
// with *error naming the places tried when one is nowhere.
bool ResolveColourFiles(RunOptions* options, std::string* error);

// Runs the whole sequence; returns the exit status: 0, or 1 when --start
// finds no player start or a colour file is nowhere to be found. Failures
// of the start-up sequence end the process through the fatal reporters.
int RunVantry(RunOptions options);

// main of vantry: the map file alone, in the viewer's own form, or with
// options (any argument that starts with "--"). writer takes the window's
// screenshots (none when null).
int VantryMain(int argc, char** argv, ScreenshotWriter writer = nullptr);
