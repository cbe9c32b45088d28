#include "tools/common/flight.h"

#include <cstdio>

#include "platform/headless.h"
#include "shell/camera_readout.h"
#include "shell/viewer.h"
#include "visibility/leaf_visibility.h"

namespace {
struct Script {
  const FlightOptions* options;
  void (*perFrame)(int, void*);
  void* context;
};
Script script;

constexpr long MaxFrames = 100000000;
}  // namespace

bool ParseKeyGroups(std::string_view text, std::vector<std::string>* groups, std::string* error) {
  groups->assign(1, std::string());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == ',') {
      groups->emplace_back();
    } else if (c == '\\') {
      if (i + 1 == text.size()) {
        *error = "--keys ends in a lone backslash";
        return false;
      }
      char e = text[++i];
      if (e == 'e') {
        groups->back().push_back('\x1b');
      } else if (e == ',' || e == '\\') {
        groups->back().push_back(e);
      } else {
        *error = "--keys has an unknown escape \\" + ShownValue(std::string(1, e));
        return false;
      }
    } else {
      groups->back().push_back(c);
    }
  }
  return true;
}

void AddFlightOptions(CommandLine* line, FlightOptions* options, int defaultFrames) {
  options->frames = defaultFrames;
  options->run.colourReasons = true;
  line->options.push_back({"--frames", "N",
                           "frames to present (default " + std::to_string(defaultFrames) + ")",
                           [=](std::string_view v, std::string* e) {
                             long frames;
                             if (!ParseWholeNumber(v, 1, MaxFrames, &frames)) {
                               *e = "--frames wants a whole number from 1, not '" + ShownValue(v) + "'";
                               return false;
                             }
                             options->frames = static_cast<int>(frames);
                             return true;
                           }});
  line->options.push_back({"--keys", "GROUPS",
                           "the key codes waiting at each frame's keyboard read:\n"
                           "comma-separated groups, group k for frame k (0-based);\n"
                           "each character is its own code; \\e is Escape, \\, a comma,\n"
                           "\\\\ a backslash; missing groups are empty",
                           [=](std::string_view v, std::string* e) {
                             return ParseKeyGroups(v, &options->keyGroups, e);
                           }});
  line->options.push_back({"--trace", nullptr,
                           "print each frame's number, camera and view leaf on\n"
                           "standard error",
                           [=](std::string_view, std::string*) {
                             options->trace = true;
                             return true;
                           }});
  AddStartOptions(line, &options->run, &options->choice);
}

std::string FinishFlightOptions(FlightOptions* options, const std::vector<std::string>& operands) {
  return FinishStartOptions(&options->run, options->choice, operands);
}

std::string TraceLine(int frame) {
  const CameraState& camera = Camera();
  return "frame " + std::to_string(frame) + "  " +
         CameraReadout("", camera.position, camera.angles) + "  leaf " +
         std::to_string(FindViewLeaf(camera.position));
}

void ScriptHeadlessFlight(const FlightOptions& options, void (*perFrame)(int frame, void* context),
                          void* context) {
  script = {&options, perFrame, context};
  Headless().onShow = [](int frame) {
    const FlightOptions& o = *script.options;
    if (o.trace) std::fprintf(stderr, "%s\n", TraceLine(frame).c_str());
    if (script.perFrame != nullptr) script.perFrame(frame, script.context);
    if (frame < static_cast<int>(o.keyGroups.size())) QueueKeys(o.keyGroups[frame]);
    if (frame == o.frames - 1) QueueKeys("Q");
  };
}
