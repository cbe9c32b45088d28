// vantry-mkpalette: writes the project's palette.lmp and colormap.lmp into a
// folder.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "tools/mkpalette/atomic_file.h"
#include "tools/mkpalette/palette.h"

namespace {
const char* const usage =
    "usage: vantry-mkpalette [--help] <dir>\n"
    "Writes palette.lmp (768 bytes: sixteen ramps of sixteen shades, index 0 black)\n"
    "and colormap.lmp (64 rows of 256: row r shows each colour at brightness\n"
    "(63 - r) / 32) into <dir>, which is created if missing.\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "vantry-mkpalette: %s\n", message.c_str());
  return 1;
}
}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage, stdout);
      return 0;
    }
    if (arg.size() > 1 && arg[0] == '-') return Fail("unknown option " + arg + " (see --help)");
    if (!folder.empty()) return Fail("more than one folder given (see --help)");
    folder = arg;
  }
  if (folder.empty()) return Fail("no folder given (see --help)");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Fail("cannot create " + folder + ": " + ec.message());
  std::vector<uint8_t> palette = MakePalette();
  std::string error;
  if (!WriteFileAtomically((std::filesystem::path(folder) / "palette.lmp").string(), palette, &error) ||
      !WriteFileAtomically((std::filesystem::path(folder) / "colormap.lmp").string(),
                           MakeColourMap(palette), &error)) {
    return Fail(error);
  }
  return 0;
}
