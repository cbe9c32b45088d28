/*
 * Turns command-line options into a scripted flight and plays it through the headless platform's
 * onShow hook. The option callbacks write into the caller's FlightOptions during parsing;
 * FinishFlightOptions then checks the result, ReadFlightKeys loads a key file, and
 * ScriptHeadlessFlight arms the hook, in that order. From then on each shown frame is traced if
 * asked, passed to the caller's function and given its keys. The hook captures nothing, so its
 * state lives in the one file-level script, and arming a second flight replaces the first.
 */
#include "tools/common/flight.h"

#include <cstdio>

#include "platform/headless.h"
#include "shell/camera_readout.h"
#include "shell/viewer.h"
#include "visibility/leaf_visibility.h"

namespace {
// Borrows options and context, and keys reads the script inside the same options, so both must
// outlive the last shown frame.
struct Script {
  const FlightOptions* options;
  void (*perFrame)(int, void*);
  void* context;
  KeyScriptPlayer keys;
};
Script script;

// Stays below the largest 32-bit int, so the cast from long to int in --frames loses nothing.
constexpr long MaxFrames = 100000000;
}  // namespace

// The callbacks capture the options pointer, not a copy, so *options must stay in place until
// parsing is done.
void AddFlightOptions(CommandLine* line, FlightOptions* options, int defaultFrames) {
  options->frames = defaultFrames;
  line->options.push_back({"--frames", "N",
                           "frames to present (default " + std::to_string(defaultFrames) + ")",
                           [=](std::string_view v, std::string* e) {
                             long frames;
                             if (!ParseWholeNumber(v, 1, MaxFrames, &frames)) {
                               *e = "--frames wants a whole number from 1, not '" + ShownValue(v) + "'";
                               return false;
                             }
                             // Reached only after a successful parse, so a refused value leaves
                             // the earlier count standing.
                             options->frames = static_cast<int>(frames);
                             return true;
                           }});
  line->options.push_back({"--keys", "GROUPS",
                           "the key codes waiting at each frame's keyboard read:\n"
                           "comma-separated groups, group k for frame k (0-based);\n"
                           "each character is its own code; \\e is Escape, \\, a comma,\n"
                           "\\\\ a backslash; missing groups are empty; \\U \\D \\L \\R\n"
                           "hold the arrows, \\P \\N Page Up and Down, \\S Shift for\n"
                           "that frame",
                           [=](std::string_view v, std::string* e) {
                             if (options->keySource == KeySource::File) {
                               *e = "give --keys or --keys-file, not both";
                               return false;
                             }
                             // Set before the text is parsed, so even an empty script counts as
                             // given and --keys-file is refused after it.
                             options->keySource = KeySource::Option;
                             return ParseKeyScript(v, false, "--keys", &options->keys, e);
                           }});
  line->options.push_back({"--keys-file", "FILE",
                           "the same groups from a file (- for standard input), for\n"
                           "flights of any length: line ends separate groups as\n"
                           "commas do",
                           [=](std::string_view v, std::string* e) {
                             if (options->keySource == KeySource::Option) {
                               *e = "give --keys or --keys-file, not both";
                               return false;
                             }
                             options->keySource = KeySource::File;
                             return TakeFileName(v, "--keys-file", &options->keyFile, e);
                           }});
  line->options.push_back({"--trace", nullptr,
                           "print each frame's number, camera and view leaf on\n"
                           "standard error",
                           [=](std::string_view, std::string*) {
                             options->trace = true;
                             return true;
                           }});
  AddStartOptions(line, &options->run, &options->choice);
  AddFrameOptions(line, &options->run.render, false);
}

// A problem with the start options wins; the frame options are checked only when there is none. An
// empty string means that both passed.
std::string FinishFlightOptions(FlightOptions* options, const std::vector<std::string>& operands) {
  std::string problem = FinishStartOptions(&options->run, options->choice, operands);
  return problem.empty() ? CheckFrameOptions(options->run.render) : problem;
}

// Without a key file this succeeds at once and leaves in place the keys that --keys parsed, or the
// empty script.
bool ReadFlightKeys(FlightOptions* options, std::string* error) {
  if (options->keySource != KeySource::File) return true;
  return ReadKeyScript(options->keyFile, &options->keys, error);
}

// Camera and map are read at the time of the call; frame is only a label.
std::string TraceLine(int frame) {
  const CameraState& camera = Camera();
  return "frame " + std::to_string(frame) + "  " +
         CameraReadout("", camera.position, camera.angles) + "  leaf " +
         std::to_string(FindViewLeaf(Map(), camera.position));
}

void ScriptHeadlessFlight(const FlightOptions& options, void (*perFrame)(int frame, void* context),
                          void* context) {
  // A new player starts at the first group. It can only move forward, so each flight needs its
  // own.
  script = {&options, perFrame, context, KeyScriptPlayer(&options.keys)};
  Headless().onShow = [](int frame) {
    const FlightOptions& o = *script.options;
    if (o.trace) std::fprintf(stderr, "%s\n", TraceLine(frame).c_str());
    if (script.perFrame != nullptr) script.perFrame(frame, script.context);
    FrameKeys keys = script.keys.At(frame);
    QueueKeys(keys.codes);
    // Assigned, not merged: a control held in one frame is released at the next unless that
    // frame's group names it again.
    Headless().input.held = keys.held;
    // Queued after the frame's own codes, so these come first. Frames count from 0: with --frames
    // 3 this happens at frame 2.
    if (frame == o.frames - 1) QueueKeys("Q");
  };
}
