// vantry-mkpalette: writes the project's palette.lmp and colormap.lmp into a
// folder.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/command_line.h"
#include "common/output_file.h"
#include "tools/mkpalette/palette.h"

namespace {
const char* const program = "vantry-mkpalette";
}  // namespace

int main(int argc, char** argv) {
  CommandLine line{program, "<dir>",
                   "Writes palette.lmp (768 bytes: sixteen ramps of sixteen shades, index 0 black)\n"
                   "and colormap.lmp (64 rows of 256: row r shows each colour at brightness\n"
                   "(63 - r) / 32) into <dir>, which is created if missing.\n",
                   {},
                   ""};
  std::vector<std::string> operands;
  int status = ParseCommandLine(line, argc, argv, &operands);
  if (status >= 0) return status;
  if (operands.empty()) return UsageError(program, "no folder given (see --help)");
  if (operands.size() > 1) return UsageError(program, "more than one folder given (see --help)");
  const std::string& folder = operands[0];
  // An empty name would put the files in the current folder.
  if (folder.empty()) return Refused(program, "cannot write into '': the folder name is empty");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!ec && !std::filesystem::is_directory(folder, ec)) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) return Refused(program, "cannot make the folder " + folder + ": " + ec.message());
  std::vector<uint8_t> palette = MakePalette();
  std::vector<uint8_t> colourMap = MakeColourMap(palette);
  std::string error;
  if (!WriteWholeFile((std::filesystem::path(folder) / "palette.lmp").string(), palette.data(), palette.size(),
                      &error) ||
      !WriteWholeFile((std::filesystem::path(folder) / "colormap.lmp").string(), colourMap.data(),
                      colourMap.size(), &error)) {
    return Refused(program, error);
  }
  return 0;
}
