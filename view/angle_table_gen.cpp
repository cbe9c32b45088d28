// vantry-angle-table OUT.cpp: writes the source of the camera's sine and
// cosine corrections (view/angle_table.h): for every angle step, how many
// units in the last place this machine's std::sin and std::cos lie from the
// portable evaluation. Run at build time; refuses to write a table that does
// not give back every library value.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/output_file.h"
#include "view/angle_table.h"
#include "view/view_state.h"

namespace {
// The library's functions, called at run time: a compiler must not put its
// own rounding of a constant in their place.
double (*volatile librarySine)(double) = std::sin;
double (*volatile libraryCosine)(double) = std::cos;

// The units in the last place from the portable value to the library's, for
// every step; false (with the step in *bad) when one does not fit a
// correction or does not give the library's value back.
bool Corrections(double (*library)(double), double (*portable)(uint16_t), int8_t* out, int* bad) {
  for (int a = 0; a < 65536; ++a) {
    double want = library(AngleToRadians(static_cast<uint16_t>(a)));
    double have = portable(static_cast<uint16_t>(a));
    int64_t wantBits, haveBits;
    std::memcpy(&wantBits, &want, sizeof want);
    std::memcpy(&haveBits, &have, sizeof have);
    int64_t ulps = wantBits - haveBits;
    if (ulps < INT8_MIN || ulps > INT8_MAX) {
      *bad = a;
      return false;
    }
    out[a] = static_cast<int8_t>(ulps);
    double back = angle_detail::Corrected(have, out[a]);
    if (std::memcmp(&back, &want, sizeof want) != 0) {
      *bad = a;
      return false;
    }
  }
  return true;
}

bool WriteTable(std::FILE* out, const char* name, const int8_t* corrections) {
  if (std::fprintf(out, "extern const int8_t %s[65536] = {\n", name) < 0) return false;
  for (int a = 0; a < 65536; ++a) {
    if (std::fprintf(out, "%d,%c", corrections[a], a % 32 == 31 ? '\n' : ' ') < 0) return false;
  }
  return std::fputs("};\n", out) >= 0;
}
}  // namespace

int main(int argc, char** argv) {
  CommandLine line{"vantry-angle-table", "<out.cpp>",
                   "Writes the C++ source of the camera's sine and cosine of every angle step:\n"
                   "the corrections that turn the portable evaluation into this machine's\n"
                   "standard library values.\n",
                   {},
                   ""};
  std::vector<std::string> operands;
  int status = ParseCommandLine(line, argc, argv, &operands);
  if (status >= 0) return status;
  if (operands.size() != 1) return UsageError(line.program, "want one output file (see --help)");
  static int8_t sines[65536], cosines[65536];
  int bad = 0;
  if (!Corrections(librarySine, angle_detail::PortableSine, sines, &bad) ||
      !Corrections(libraryCosine, angle_detail::PortableCosine, cosines, &bad)) {
    return Refused(line.program, "the portable sine and cosine of angle step " +
                                     std::to_string(bad) +
                                     " are too far from this machine's library to be corrected");
  }
  OutputFile file(operands[0]);
  std::string error;
  if (!file.Open(&error)) return Refused(line.program, error);
  std::FILE* out = file.Stream();
  bool written =
      std::fputs("// Written by vantry-angle-table; do not edit.\n"
                 "#include \"view/angle_table.h\"\n\n"
                 "namespace angle_detail {\n", out) >= 0 &&
      WriteTable(out, "sineCorrections", sines) && WriteTable(out, "cosineCorrections", cosines) &&
      std::fputs("}  // namespace angle_detail\n", out) >= 0;
  if (!written) {
    file.Discard();
    return Refused(line.program, operands[0] + ": write failed");
  }
  if (!file.Commit(&error)) return Refused(line.program, error);
  return 0;
}
