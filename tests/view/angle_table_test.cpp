#include "view/angle_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "view/view_state.h"

namespace {
// Called through pointers, so the values come from the library at run time
// as they did before the table, not from the compiler's own folding.
double (*volatile librarySine)(double) = std::sin;
double (*volatile libraryCosine)(double) = std::cos;

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

TEST(AngleTable, EveryStepHoldsTheStandardLibrarysSineAndCosine) {
  int differing = 0;
  for (int a = 0; a < 65536; ++a) {
    double t = AngleToRadians(static_cast<uint16_t>(a));
    if (!SameBits(AngleSine(static_cast<uint16_t>(a)), librarySine(t)) ||
        !SameBits(AngleCosine(static_cast<uint16_t>(a)), libraryCosine(t))) {
      if (++differing <= 5) ADD_FAILURE() << "angle " << a;
    }
  }
  EXPECT_EQ(differing, 0);
}
