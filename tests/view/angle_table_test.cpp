#include "view/angle_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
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

// The corrections are small because the portable evaluation is close: a
// value far off would point at a broken evaluation, not at the library.
TEST(AngleTable, ThePortableEvaluationIsWithinTwoUnitsInTheLastPlace) {
  auto units = [](double a, double b) {
    int64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x > y ? x - y : y - x;
  };
  int64_t worst = 0;
  for (int a = 0; a < 65536; ++a) {
    uint16_t step = static_cast<uint16_t>(a);
    double t = AngleToRadians(step);
    worst = std::max(worst, units(angle_detail::PortableSine(step), librarySine(t)));
    worst = std::max(worst, units(angle_detail::PortableCosine(step), libraryCosine(t)));
  }
  EXPECT_LE(worst, 2);
}
