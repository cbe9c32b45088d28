// vantry-angle-table OUT.cpp: writes the source of the camera's sine and
// cosine table (view/angle_table.h) from this machine's std::sin and
// std::cos, as exact hexadecimal literals. Run at build time.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/output_file.h"
#include "view/view_state.h"

namespace {
// The library's functions, called at run time: a compiler must not put its
// own rounding of a constant in their place.
double (*volatile librarySine)(double) = std::sin;
double (*volatile libraryCosine)(double) = std::cos;

bool WriteTable(std::FILE* out, const char* name, double (*function)(double)) {
  if (std::fprintf(out, "extern const double %s[65536] = {\n", name) < 0) return false;
  for (int a = 0; a < 65536; ++a) {
    double value = function(AngleToRadians(static_cast<uint16_t>(a)));
    if (std::fprintf(out, "%a,%c", value, a % 4 == 3 ? '\n' : ' ') < 0) return false;
  }
  return std::fputs("};\n", out) >= 0;
}
}  // namespace

int main(int argc, char** argv) {
  CommandLine line{"vantry-angle-table", "<out.cpp>",
                   "Writes the C++ source of the camera's sine and cosine of every angle step,\n"
                   "as this machine's standard library computes them.\n",
                   {},
                   ""};
  std::vector<std::string> operands;
  int status = ParseCommandLine(line, argc, argv, &operands);
  if (status >= 0) return status;
  if (operands.size() != 1) return UsageError(line.program, "want one output file (see --help)");
  OutputFile file(operands[0]);
  std::string error;
  if (!file.Open(&error)) return Refused(line.program, error);
  std::FILE* out = file.Stream();
  bool written =
      std::fputs("// Written by vantry-angle-table; do not edit.\n"
                 "#include \"view/angle_table.h\"\n\n"
                 "namespace angle_detail {\n", out) >= 0 &&
      WriteTable(out, "sines", librarySine) && WriteTable(out, "cosines", libraryCosine) &&
      std::fputs("}  // namespace angle_detail\n", out) >= 0;
  if (!written) {
    file.Discard();
    return Refused(line.program, operands[0] + ": write failed");
  }
  if (!file.Commit(&error)) return Refused(line.program, error);
  return 0;
}
