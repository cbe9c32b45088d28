#include "texture/ripple.h"

#include "common/fixed.h"

namespace {
// sin x for 0 <= x <= pi / 2, from its series to the 25th power: far below
// half a unit of the table's values.
double QuarterSine(double x) {
  double x2 = x * x;
  double term = x;
  double sum = x;
  for (int k = 1; k <= 12; ++k) {
    term = term * -x2 / ((2.0 * k) * (2.0 * k + 1));
    sum = sum + term;
  }
  return sum;
}

struct Table {
  int32_t values[RippleSteps];
  Table() {
    constexpr double Pi = 3.14159265358979323846;
    for (int32_t i = 0; i <= RippleSteps / 4; ++i) {
      int32_t value = ToNearestInt(QuarterSine(i * (Pi / 128)) * 262144.0);
      values[i] = value;                            // first quarter
      values[RippleSteps / 2 - i] = value;          // second
      values[(RippleSteps / 2 + i) % RippleSteps] = -value;  // third
      values[(RippleSteps - i) % RippleSteps] = -value;      // fourth
    }
  }
};
}  // namespace

const int32_t* RippleTable() {
  static const Table table;
  return table.values;
}

int32_t RipplePhaseAt(uint32_t frame) {
  return static_cast<int32_t>((static_cast<uint64_t>(frame) * 3 / 2) & (RippleSteps - 1));
}
