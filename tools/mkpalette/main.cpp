// vantry-mkpalette: writes the project's palette.lmp and colormap.lmp into a
// folder.
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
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
  // Both files appear, or neither and no folder made for them.
  OutputSet outputs;
  std::string error;
  if (!outputs.MakeFolder(folder, &error)) return Refused(program, "cannot make the folder " + folder + ": " + error);
  std::vector<uint8_t> palette = MakePalette();
  std::vector<uint8_t> colourMap = MakeColourMap(palette);
  for (const auto& [name, bytes] : {std::pair{"palette.lmp", &palette}, std::pair{"colormap.lmp", &colourMap}}) {
    OutputFile* file = outputs.Open((std::filesystem::path(folder) / name).string(), &error);
    if (file == nullptr) return Refused(program, error);
    // A short write leaves the stream's error set; Finish reports it.
    std::fwrite(bytes->data(), 1, bytes->size(), file->Stream());
    if (!file->Finish(&error)) return Refused(program, error);
  }
  if (!outputs.Place(&error)) return Refused(program, error);
  return 0;
}
