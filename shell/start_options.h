// The options that choose where the camera starts and which colour files
// are read, shared by vantry and the headless tools so that a view is given
// the same way everywhere: --position, --angles, --start, --palette,
// --colormap.
#pragma once

#include "common/command_line.h"
#include "shell/startup.h"

struct StartChoice {
  bool position = false;  // --position given
  bool angles = false;    // --angles given
};

// Adds the options to line; their values go to *options (and *choice).
void AddStartOptions(CommandLine* line, RunOptions* options, StartChoice* choice);

// After parsing: "" when the options fit together, else the usage error.
std::string CheckStartOptions(const RunOptions& options, const StartChoice& choice);
