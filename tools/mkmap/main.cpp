// vantry-mkmap: builds a version-29 map file from a layout of open boxes.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "common/command_line.h"
#include "common/input_file.h"
#include "common/output_file.h"
#include "map/map_writer.h"
#include "tools/mkmap/build_map.h"
#include "common/progress_line.h"
#include "tools/mkmap/texture_names.h"
#include "tools/mkpalette/palette.h"

namespace {
// Turns the command line into BuildOptions, reads and parses the inputs, builds the map in memory
// and writes it in one go. The order matters: usage errors, clashes between input and output,
// unreadable inputs and an unwritable output are all found before the long build starts. Each
// failure returns at once with a message through UsageError or Refused, and the output is written
// only after BuildMap has succeeded. Warnings gathered by the build are printed but do not change
// the exit status.
const char* const program = "vantry-mkmap";

// Layouts are a few lines per room; anything this large is not one.
constexpr size_t MaxLayoutBytes = size_t{64} << 20;

// Text broken at spaces into lines of at most 78 characters, the later
// ones indented.
std::string Wrapped(const std::string& text) {
  std::string out, line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The 1 is the space before the word. A line of 70 characters still takes a word of 7, making
    // 78, while a word of 8 starts a new line.
    if (!line.empty() && line.size() + 1 + word.size() > 78) {
      out += line + "\n";
      line = "  ";
    }
    // A line holding only the indent counts as fresh, so its first word gets no extra space.
    line += (line.empty() || line == "  " ? "" : " ") + word;
    // Past the last space the start is set to the text's end, which stops the loop; the final line
    // is added by the return.
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return out + line + "\n";
}

std::string AboutText() {
  return "Builds a map from a layout of axis-aligned boxes of open space; everything\n"
         "else is solid. Layout lines ('#' starts a comment):\n"
         "  box X0 Y0 Z0 X1 Y1 Z1 [floor=NAME] [wall=NAME] [ceiling=NAME]\n"
         "  liquid X0 Y0 Z0 X1 Y1 Z1 water|slime|lava   the open space in the box is liquid\n"
         "  door X0 Y0 Z0 X1 Y1 Z1 [texture=NAME] [angle=DEGREES|up|down]\n"
         "  wall X0 Y0 Z0 X1 Y1 Z1 [texture=NAME]       a solid box that is a model (func_wall)\n"
         "  trigger X0 Y0 Z0 X1 Y1 Z1 [class=NAME]      an invisible trigger_NAME volume\n"
         "  light X Y Z INTENSITY     a point light; it reaches INTENSITY units\n"
         "  ambient LEVEL             the lowest light sample, 0..255 (default 20)\n"
         "  start X Y Z               the player start written into the map\n"
         "  title TEXT                the map's title (its worldspawn message)\n"
         + Wrapped("Textures: " + TextureKindList() + ".");
}

bool ReadPalette(const std::string& path, std::vector<uint8_t>* palette, std::string* error) {
  // The buffer is sized first because the read fills it in place. After a failure its contents
  // mean nothing, and the caller must not use them.
  palette->assign(PaletteBytes, 0);
  int64_t length = 0;
  if (!ReadFixedSizeFile(path, palette->data(), palette->size(), &length, error)) return false;
  if (length != PaletteBytes) {
    *error = path + " is " + std::to_string(length) + " bytes, not " + std::to_string(PaletteBytes);
    return false;
  }
  return true;
}

// Finds an output that cannot be written before the build rather than after
// it: OutputFile opens its temporary file and it is discarded at once. An
// existing device or FIFO is left alone until the map is ready, since
// opening one may block or start its reader.
bool OutputWritable(const std::string& path, std::string* error) {
  struct stat info;
  // A path that does not exist yet makes stat fail and goes on to the probe, as do regular files
  // and directories.
  if (!path.empty() && stat(ResolveOutputPath(path).c_str(), &info) == 0 && !S_ISREG(info.st_mode) &&
      !S_ISDIR(info.st_mode)) {
    return true;
  }
  OutputFile probe(path);
  return probe.Open(error);
}
}  // namespace

int main(int argc, char** argv) {
  BuildOptions options;
  // hardware_concurrency may return 0 when the count is unknown; at least one thread is needed.
  options.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  bool quiet = false;
  std::string palettePath;
  std::string about = AboutText();
  // The command line keeps only a pointer to the about text, so the string must live as long as
  // this object does.
  CommandLine line{program, "[options] <layout> <out.bsp>", about.c_str(), {}, ""};
  // The handlers write straight into the locals above through reference captures. Returning false
  // refuses the option, with the reason left in the error string.
  line.options = {
      {"--no-vis", nullptr, "write no visibility data (every leaf sees every other)",
       [&](std::string_view, std::string*) {
         options.visibility = false;
         return true;
       }},
      {"--no-light", nullptr, "skip light tracing: every face evenly lit at level 131",
       [&](std::string_view, std::string*) {
         options.light = false;
         return true;
       }},
      {"--palette", "FILE",
       "match textures to this 768-byte palette instead of\nthe project's own (vantry-mkpalette)",
       [&](std::string_view value, std::string* error) {
         palettePath = value;
         // An empty palettePath later means that no palette was asked for, so an empty name has to
         // be refused here or the option would be silently ignored.
         if (value.empty()) *error = "--palette needs a file name";
         return !value.empty();
       }},
      {"--jobs", "N", "use N threads for light and visibility (default: one\nper processor; the map is the same for every N)",
       [&](std::string_view value, std::string* error) {
         long n = 0;
         // The range check comes before the cast to int below, so the value fits.
         if (!ParseWholeNumber(value, 1, 1024, &n)) {
           *error = "--jobs needs a whole number 1..1024, not '" + ShownValue(value) + "'";
           return false;
         }
         options.threads = static_cast<int>(n);
         return true;
       }},
      {"--quiet", nullptr, "print nothing on success (warnings still go to\nstandard error)",
       [&](std::string_view, std::string*) {
         quiet = true;
         return true;
       }},
  };
  std::vector<std::string> files;
  // A status of 0 or more is an exit code and ends the program here; a negative one means the
  // parsed options are ready to use.
  int status = ParseCommandLine(line, argc, argv, &files);
  if (status >= 0) return status;
  if (files.size() != 2) return UsageError(program, "give a layout file and an output file (see --help)");
  const std::string& layoutPath = files[0];
  const std::string& outputPath = files[1];

  // The map would replace the layout (or the palette) it is built from.
  std::string target = ResolveOutputPath(outputPath);
  // The comparison uses the resolved target, as OutputWritable does, and comes before any file is
  // opened for writing.
  if (SameFile(layoutPath, target)) {
    return Refused(program, "the output " + outputPath + " is the layout file " + layoutPath +
                                " itself; the map would replace it, so nothing was written");
  }
  if (!palettePath.empty() && SameFile(palettePath, target)) {
    return Refused(program, "the output " + outputPath + " is the palette file " + palettePath +
                                " itself; nothing was written");
  }

  std::string error;
  if (!palettePath.empty() && !ReadPalette(palettePath, &options.palette, &error)) return Refused(program, error);
  std::vector<uint8_t> text;
  if (!ReadRegularFile(layoutPath, MaxLayoutBytes, &text, &error)) return Refused(program, error);
  Layout layout;
  // The text is built from both ends of the buffer, so its length comes from the bytes read and
  // needs no terminating zero.
  if (!ParseLayout(std::string(text.begin(), text.end()), layoutPath, &layout, &error)) {
    return Refused(program, error);
  }
  if (!OutputWritable(outputPath, &error)) return Refused(program, error);
  ProgressLine progress = TerminalProgressLine(stderr, program);
  // The callback holds a reference to the progress line, which must therefore outlive the build.
  options.progress = [&](const char* stage, int64_t done, int64_t total) {
    ShowProgress(&progress, stage, done, total);
  };
  MapData map;
  BuildStats stats;
  bool built = BuildMap(layout, options, &map, &stats, &error);
  // The progress line is cleared before the result is examined, so that neither an error nor a
  // warning is printed onto the end of it.
  EraseProgress(&progress);
  if (!built) return Refused(program, error);
  // These appear even with --quiet, and before the write, so they are seen even if writing then
  // fails.
  for (const std::string& warning : stats.warnings) Warn(program, warning);
  std::vector<uint8_t> bytes = SerializeMap(map);
  if (!WriteWholeFile(outputPath, bytes.data(), bytes.size(), &error)) return Refused(program, error);
  if (!quiet) {
    std::printf("%s: %zu bytes, %zu faces, %d empty leaves, %zu nodes, %d portals", outputPath.c_str(),
                bytes.size(), map.faces.size(), stats.emptyLeaves, map.nodes.size(), stats.portals);
    // Without visibility data there is no average worth printing.
    if (options.visibility) std::printf(", each leaf sees %.1f leaves on average", stats.averageVisible);
    if (stats.leavesAtFlowLimit > 0) {
      std::printf(" (for %d leaves in large open space the search was cut short: they see more than needed)",
                  stats.leavesAtFlowLimit);
    }
    std::printf("\n");
  }
  return 0;
}
