/*
 * Takes the command line to a running viewer and back to an exit status. VantryMain fills a
 * RunOptions, from a bare path or through option callbacks, and turns down bad usage before
 * anything is loaded. RunVantry then works in a fixed order: the map first, because the start
 * point and the renderer read it, then the colour files, the window, the renderer and the viewer
 * loop.
 */
#include "shell/startup.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/command_line.h"
#include "common/fatal.h"
#include "map/loader.h"
#include "platform/platform.h"
#include "shell/colour_files.h"
#include "shell/display.h"
#include "shell/key_help.h"
#include "shell/start_options.h"
#include "shell/start_point.h"

// The table points into *options, so storing a found path fills the option itself. When the second
// file is missing the first may already be filled in, which is why RunVantry tests each path
// again.
bool ResolveColourFiles(RunOptions* options, std::string* error) {
  struct Wanted {
    std::string* path;
    const char* name;
    const char* option;
  } wanted[] = {{&options->palettePath, "palette.lmp", "--palette"},
                {&options->colourMapPath, "colormap.lmp", "--colormap"}};
  for (const Wanted& w : wanted) {
    // A path that was given is kept without looking for the file; a bad one shows up only when it
    // is loaded.
    if (!w.path->empty()) continue;
    std::optional<std::string> found = FindColourFile(w.name, options->mapPath);
    if (!found) {
      *error = ColourFileMissing(w.name, options->mapPath, w.option);
      return false;
    }
    *w.path = *found;
  }
  return true;
}

// Takes its own copy of the options, so the colour paths filled in here do not reach the caller.
int RunVantry(RunOptions options) {
  // Registered before the first step that can end in a fatal report.
  SetFatalCleanup(LeaveGraphicsMode);
  LoadBSPFile(options.mapPath.c_str());
  ViewerStart start = options.start;
  if (options.mapStart) {
    std::string error;
    // Replaces the position and angles of the local copy; without a player start the run ends
    // here, before a window is opened.
    if (!UseMapStart(&start, &error)) {
      return Refused(options.programName, options.mapPath + ": " + error);
    }
  }
  // A closed start is only warned about and the run goes on. Passing mapStart leaves out the hint
  // at --start when that was already used.
  std::string warning = ClosedStartWarning(start.position, options.mapStart);
  if (!warning.empty()) Warn(options.programName, warning);
  std::string missing;
  if (!ResolveColourFiles(&options, &missing)) {
    if (!options.bareCommandLine) return Refused(options.programName, missing);
    // The run sequence reports the file it cannot read, by its bare name.
    if (options.palettePath.empty()) options.palettePath = "palette.lmp";
    if (options.colourMapPath.empty()) options.colourMapPath = "colormap.lmp";
  }
  // Has to live until RunViewer returns, because the viewer keeps a pointer to its characters.
  // "maps/test.bsp" becomes "test.bsp"; a name already in start takes precedence.
  std::string mapName = std::filesystem::path(options.mapPath).filename().string();
  if (start.mapName == nullptr || start.mapName[0] == '\0') start.mapName = mapName.c_str();
  // A window that follows its size opens as the classic frame's does.
  FrameGeometry planned = ChosenFrame(options.render.frame);
  PrepareWindow(planned.width, planned.height, planned.aspectWidth, planned.aspectHeight);
  EnterGraphicsMode();
  std::vector<std::string> colourWarnings;
  LoadPaletteAndColourMap(options.palettePath.c_str(), options.colourMapPath.c_str(),
                          &colourWarnings, !options.bareCommandLine);
  for (const std::string& line : colourWarnings) Warn(options.programName, line);
  // Comes after the colour map, which the renderer is built with, and after graphics mode, because
  // a frame that follows the window asks for its drawable size.
  PrepareRenderer(options.render);
  // These settings have to be in place before RunViewer, which returns only when a key ends the
  // loop.
  SetScreenshotWriter(options.screenshotWriter, options.shotsFolder);
  SetMouseSpeed(options.mouseSpeed);
  SetHelpText(KeyHelpText());
  RunViewer(start);
  LeaveGraphicsMode();
  return 0;
}

namespace {
const char* const About =
    "Shows a version-29 map in a 256-colour window, 320 x 200 unless --scale or\n"
    "--size choose a finer or wider frame, and flies through it. palette.lmp and\n"
    "colormap.lmp are taken from --palette and --colormap, else from the current\n"
    "folder, else from beside the map, else from the installed share/vantry folder.\n";

// One control a line, so that the manual page made from this text keeps
// the table.
std::string Epilogue() {
  return std::string(KeyHelpText()) +
         "The window's title shows the camera as --position and --angles take it.\n"
         "vantry-render, vantry-bench, vantry-mapinfo, vantry-mkmap and vantry-mkpalette\n"
         "are the other programs (after make run: build/release/tools/NAME/).\n";
}
}  // namespace

int VantryMain(int argc, char** argv, ScreenshotWriter writer) {
  bool withOptions = false;
  // One argument starting with "--" is enough, wherever it stands. "vantry -x" therefore takes the
  // bare form and tries to open a map called "-x", while two plain paths get the usage line.
  for (int i = 1; i < argc; ++i) withOptions = withOptions || std::strncmp(argv[i], "--", 2) == 0;
  RunOptions options;
  options.screenshotWriter = writer;
  if (!withOptions) {
    if (argc != 2) {
      // A refused invocation must not report success.
      std::printf("Usage: vantry <bspfile>\n");
      return 1;
    }
    options.mapPath = argv[1];
    options.bareCommandLine = true;
    return RunVantry(options);
  }
  CommandLine line{"vantry", "[options] <bspfile>", About, {}, Epilogue()};
  StartChoice choice;
  AddStartOptions(&line, &options, &choice);
  AddFrameOptions(&line, &options.render, true);
  // Unlike the start options, these callbacks refer to this function's locals, so line must not be
  // used after it returns.
  line.options.push_back({"--shots", "DIR",
                          "folder for F12's screenshots (default: the current folder)",
                          [&](std::string_view v, std::string* e) {
                            return TakeFileName(v, "--shots", &options.shotsFolder, e);
                          }});
  line.options.push_back({"--mouse-speed", "N",
                          "angle units a pixel of mouse drag turns, 1.." + std::to_string(MaxMouseSpeed) +
                              "\n(default " + std::to_string(DefaultMouseSpeed) + ")",
                          [&](std::string_view v, std::string* e) {
                            long speed;
                            // speed is set only when the parse succeeds, and the range check makes
                            // the later cast to int exact.
                            if (!ParseWholeNumber(v, 1, MaxMouseSpeed, &speed)) {
                              *e = "--mouse-speed wants a whole number 1.." + std::to_string(MaxMouseSpeed) +
                                   ", not '" + std::string(v) + "'";
                              return false;
                            }
                            options.mouseSpeed = static_cast<int>(speed);
                            return true;
                          }});
  std::vector<std::string> operands;
  int status = ParseCommandLine(line, argc, argv, &operands);
  // Zero or more is an exit status to hand back at once; a negative value means there is a map to
  // show.
  if (status >= 0) return status;
  std::string problem = FinishStartOptions(&options, choice, operands);
  // Only the first problem is reported, with the map file and start options ahead of the frame
  // options.
  if (problem.empty()) problem = CheckFrameOptions(options.render);
  if (!problem.empty()) return UsageError(line.program, problem);
  std::error_code ec;
  // The error_code form does not throw, so a path that cannot be examined counts as no folder.
  // Checking here refuses a mistyped folder at the start, not at the first screenshot.
  if (!std::filesystem::is_directory(options.shotsFolder, ec)) {
    return UsageError(line.program, "--shots wants an existing folder, not '" + options.shotsFolder + "'");
  }
  return RunVantry(options);
}
