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

// A camera position X,Y,Z (finite, at most 1e9 in size) or angles P,R,Y
// (whole numbers 0..65535) into *start; on false, *error names the value
// as `name` ("--position", or "position" in a page's address).
bool TakeStartPosition(std::string_view value, const char* name, ViewerStart* start,
                       std::string* error);
bool TakeStartAngles(std::string_view value, const char* name, ViewerStart* start,
                     std::string* error);

// Adds the options to line; their values go to *options (and *choice).
void AddStartOptions(CommandLine* line, RunOptions* options, StartChoice* choice);

// After parsing: "" when the options fit together, else the usage error.
std::string CheckStartOptions(const RunOptions& options, const StartChoice& choice);

// After parsing: takes the one map file of the operands into options and
// checks the options; "" or the usage error.
std::string FinishStartOptions(RunOptions* options, const StartChoice& choice,
                               const std::vector<std::string>& operands);
