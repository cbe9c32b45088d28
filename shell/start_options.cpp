/*
 * Turns the text of the start options into a camera start and file paths, and checks that they fit
 * together. The two Take functions also serve the page's view text. AddStartOptions wraps them in
 * callbacks that run during parsing; FinishStartOptions must come after it, when the operands and
 * the given flags are known.
 */
#include "shell/start_options.h"

#include <cmath>

#include "shell/start_point.h"

bool TakeStartPosition(std::string_view value, const char* name, ViewerStart* start,
                       std::string* error) {
  double p[3];
  // Parsed into a local array, so a bad value leaves start unchanged. The limit of 1e9 also keeps
  // the narrowing to float within range.
  if (!ParseNumberList(value, 3, CoordinateLimit, p)) {
    *error = std::string(name) + " wants X,Y,Z: three numbers of at most 1e9 in size, not '" +
             ShownValue(value) + "'";
    return false;
  }
  for (int k = 0; k < 3; ++k) start->position[k] = static_cast<float>(p[k]);
  return true;
}

bool TakeStartAngles(std::string_view value, const char* name, ViewerStart* start,
                     std::string* error) {
  double a[3];
  bool ok = ParseNumberList(value, 3, 65535, a);
  // The list's limit bounds only the size, so -5 gets this far and is stopped by the sign test,
  // and 16384.5 by its floor of 16384. What passes fits uint16_t exactly. Testing ok first keeps
  // the array from being read after a failed parse.
  for (int k = 0; ok && k < 3; ++k) ok = a[k] >= 0 && a[k] == std::floor(a[k]);
  if (!ok) {
    *error = std::string(name) + " wants P,R,Y as whole numbers 0..65535, not '" +
             ShownValue(value) + "'";
    return false;
  }
  start->angles = {static_cast<uint16_t>(a[0]), static_cast<uint16_t>(a[1]),
                   static_cast<uint16_t>(a[2])};
  return true;
}

// The callbacks copy the pointers, not what they point to, so *options and *choice must outlive
// the parsing of line.
void AddStartOptions(CommandLine* line, RunOptions* options, StartChoice* choice) {
  line->options.push_back({"--position", "X,Y,Z", "camera start (default 500,240,100)",
                           [=](std::string_view v, std::string* e) {
                             // Lets CheckStartOptions tell a typed 500,240,100 from the untouched
                             // default.
                             choice->position = true;
                             return TakeStartPosition(v, "--position", &options->start, e);
                           }});
  line->options.push_back({"--angles", "P,R,Y",
                           "start pitch,roll,yaw, each 0..65535 for a whole turn\n"
                           "(default 0,0,0: looking along +y; yaw 16384 looks along +x);\n"
                           "positive pitch looks down, positive roll lifts the right\n"
                           "side, positive yaw turns right (clockwise seen from above)",
                           [=](std::string_view v, std::string* e) {
                             choice->angles = true;
                             return TakeStartAngles(v, "--angles", &options->start, e);
                           }});
  line->options.push_back({"--start", nullptr,
                           "start at the map's player start, facing its angle",
                           [=](std::string_view, std::string*) {
                             // Only a note: no map is loaded during parsing, so RunVantry looks
                             // the start up later.
                             options->mapStart = true;
                             return true;
                           }});
  line->options.push_back({"--palette", "FILE", "default: palette.lmp of the current folder, else\nbeside the map, else of the installed share/vantry",
                           [=](std::string_view v, std::string* e) {
                             // Without the option the path stays empty, which tells
                             // ResolveColourFiles to search.
                             return TakeFileName(v, "--palette", &options->palettePath, e);
                           }});
  line->options.push_back({"--colormap", "FILE", "default: colormap.lmp, found as palette.lmp is",
                           [=](std::string_view v, std::string* e) {
                             return TakeFileName(v, "--colormap", &options->colourMapPath, e);
                           }});
}

std::string CheckStartOptions(const RunOptions& options, const StartChoice& choice) {
  // Tested after parsing, so the order of the options does not matter. With both --position and
  // --angles given, the message names --position alone.
  if (options.mapStart && (choice.position || choice.angles)) {
    return std::string("--start takes the map's own position and facing; give it without ") +
           (choice.position ? "--position" : "--angles");
  }
  return "";
}

std::string FinishStartOptions(RunOptions* options, const StartChoice& choice,
                               const std::vector<std::string>& operands) {
  std::string problem = OneMapFile(operands);
  // Has to return before operands[0] is read, since the list may be empty.
  if (!problem.empty()) return problem;
  options->mapPath = operands[0];
  return CheckStartOptions(*options, choice);
}
