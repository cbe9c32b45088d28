// Run under node with the reference frames: the web build turns the camera
// with the table's values (the native library's), not with this platform's
// own sine and cosine, which differ at thousands of steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "view/angle_table.h"
#include "view/view_state.h"

namespace {
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

double (*volatile platformSine)(double) = std::sin;
}  // namespace

TEST(WebAngleSteps, TheCameraTurnsWithTheTablesValuesAtEveryStep) {
  const float origin[3] = {0, 0, 0};
  int wrong = 0, platformDiffers = 0;
  for (int a = 0; a < 65536; ++a) {
    auto yaw = static_cast<uint16_t>(a);
    ViewState view;
    SetupView(&view, ClassicFrame(), origin, {0, 0, yaw});
    // With pitch and roll 0 the forward axis is exactly (sin yaw, cos yaw, 0).
    if (!SameBits(view.axes[1][0], AngleSine(yaw)) || !SameBits(view.axes[1][1], AngleCosine(yaw))) {
      if (++wrong <= 5) ADD_FAILURE() << "yaw " << a;
    }
    platformDiffers += !SameBits(platformSine(AngleToRadians(yaw)), AngleSine(yaw));
  }
  EXPECT_EQ(wrong, 0);
  std::printf("this platform's std::sin differs from the table at %d of 65536 steps\n", platformDiffers);
}
