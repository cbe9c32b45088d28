// vantry-mkmap: builds a version-29 map file from a layout of open boxes.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "map/map_writer.h"
#include "tools/mkmap/build_map.h"
#include "tools/mkmap/texture_names.h"
#include "tools/mkpalette/atomic_file.h"
#include "tools/mkpalette/palette.h"

namespace {
const char* const usage =
    "usage: vantry-mkmap [options] <layout> <out.bsp>\n"
    "Builds a map from a layout of axis-aligned boxes of open space; everything\n"
    "else is solid. Layout lines ('#' starts a comment):\n"
    "  box X0 Y0 Z0 X1 Y1 Z1 [floor=NAME] [wall=NAME] [ceiling=NAME]\n"
    "  light X Y Z INTENSITY     a point light; it reaches INTENSITY units\n"
    "  ambient LEVEL             the lowest light sample, 0..255 (default 20)\n"
    "  start X Y Z               the player start (default 500 240 100)\n"
    "Textures: %s.\n"
    "Options:\n"
    "  --no-vis          write no visibility data (every leaf sees every other)\n"
    "  --no-light        skip light tracing: every face evenly lit at level 131\n"
    "  --palette FILE    match textures to this 768-byte palette instead of\n"
    "                    the project's own (vantry-mkpalette)\n"
    "  --quiet           print nothing on success\n"
    "  --help            this text\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "vantry-mkmap: %s\n", message.c_str());
  return 1;
}

bool ReadText(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  *text = buffer.str();
  return !in.bad();
}
}  // namespace

int main(int argc, char** argv) {
  BuildOptions options;
  bool quiet = false;
  std::string palettePath;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::printf(usage, TextureKindList().c_str());
      return 0;
    } else if (arg == "--no-vis") {
      options.visibility = false;
    } else if (arg == "--no-light") {
      options.light = false;
    } else if (arg == "--quiet") {
      quiet = true;
    } else if (arg == "--palette") {
      if (i + 1 >= argc) return Fail("--palette needs a file");
      palettePath = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Fail("unknown option " + arg + " (see --help)");
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) return Fail("wants a layout file and an output file (see --help)");
  if (!palettePath.empty()) {
    std::string bytes;
    if (!ReadText(palettePath, &bytes)) return Fail("cannot read " + palettePath);
    if (bytes.size() != PaletteBytes) {
      return Fail(palettePath + " is " + std::to_string(bytes.size()) + " bytes, not " + std::to_string(PaletteBytes));
    }
    options.palette.assign(bytes.begin(), bytes.end());
  }
  std::string text;
  if (!ReadText(files[0], &text)) return Fail("cannot read " + files[0]);
  Layout layout;
  std::string error;
  if (!ParseLayout(text, files[0], &layout, &error)) return Fail(error);
  MapData map;
  BuildStats stats;
  if (!BuildMap(layout, options, &map, &stats, &error)) return Fail(error);
  std::vector<uint8_t> bytes = SerializeMap(map);
  if (!WriteFileAtomically(files[1], bytes, &error)) return Fail(error);
  if (!quiet) {
    std::printf("%s: %zu bytes, %zu faces, %d empty leaves, %zu nodes, %d portals", files[1].c_str(), bytes.size(),
                map.faces.size(), stats.emptyLeaves, map.nodes.size(), stats.portals);
    if (options.visibility) std::printf(", each leaf sees %.1f leaves on average", stats.averageVisible);
    std::printf("\n");
  }
  return 0;
}
