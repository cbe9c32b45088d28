// The sine table of the moving surfaces: liquids' ripple and the view's
// sway under water. Built from a polynomial of correctly rounded operations
// in a fixed order, so that every platform gets the same values.
#pragma once

#include <cstdint>

inline constexpr int32_t RippleSteps = 256;  // one turn

// Entry i: sin(2 pi i / 256) x 4 texels, in 16.16 (-262144 .. 262144).
const int32_t* RippleTable();

// The ripple's phase at frame `frame` (70 frames a second): 1.5 steps a
// frame, a turn in about 2.4 seconds.
int32_t RipplePhaseAt(uint32_t frame);
