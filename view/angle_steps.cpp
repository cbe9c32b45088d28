#include "view/angle_table.h"
#include "view/view_state.h"

namespace {
// Pi / 2 in two parts: the first has few enough bits that its product with a
// quadrant number (0 to 4) is exact, the second is the rest.
constexpr double HalfPiHigh = 0x1.921fb544p+0;
constexpr double HalfPiLow = 0x1.0b4611a626331p-34;
constexpr double TwoOverPi = 0x1.45f306dc9c883p-1;

// The angle as r + n pi/2, with r within about pi/4 of zero.
struct Reduced {
  double r;
  int32_t quadrant;  // n mod 4
};

Reduced Reduce(uint16_t a) {
  double x = AngleToRadians(a);  // 0 to just below 2 pi
  int32_t n = static_cast<int32_t>(x * TwoOverPi + 0.5);
  double dn = n;
  return {(x - dn * HalfPiHigh) - dn * HalfPiLow, n & 3};
}

// Taylor series to the 15th and the 16th power: for |r| <= pi/4 the first
// term left out is below 1e-16 of the value.
double SineNearZero(double r) {
  double z = r * r;
  double p = -1.0 / 1307674368000;
  p = p * z + 1.0 / 6227020800;
  p = p * z - 1.0 / 39916800;
  p = p * z + 1.0 / 362880;
  p = p * z - 1.0 / 5040;
  p = p * z + 1.0 / 120;
  p = p * z - 1.0 / 6;
  return r + r * z * p;
}

double CosineNearZero(double r) {
  double z = r * r;
  double p = 1.0 / 20922789888000;
  p = p * z - 1.0 / 87178291200;
  p = p * z + 1.0 / 479001600;
  p = p * z - 1.0 / 3628800;
  p = p * z + 1.0 / 40320;
  p = p * z - 1.0 / 720;
  p = p * z + 1.0 / 24;
  p = p * z - 1.0 / 2;
  return 1.0 + z * p;
}
}  // namespace

namespace angle_detail {
double PortableSine(uint16_t a) {
  Reduced x = Reduce(a);
  switch (x.quadrant) {
    case 0: return SineNearZero(x.r);
    case 1: return CosineNearZero(x.r);
    case 2: return -SineNearZero(x.r);
    default: return -CosineNearZero(x.r);
  }
}

double PortableCosine(uint16_t a) {
  Reduced x = Reduce(a);
  switch (x.quadrant) {
    case 0: return CosineNearZero(x.r);
    case 1: return -SineNearZero(x.r);
    case 2: return -CosineNearZero(x.r);
    default: return SineNearZero(x.r);
  }
}
}  // namespace angle_detail
