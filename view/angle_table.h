// Sine and cosine of each of the camera's 65536 angle steps, the angle
// converted with AngleToRadians. The values are the build machine's own
// std::sin and std::cos, written into a table at build time by
// vantry-angle-table, so that every build (a browser's WebAssembly too)
// turns the camera with the same bits whatever its maths library rounds.
#pragma once

#include <cstdint>

namespace angle_detail {
extern const double sines[65536];
extern const double cosines[65536];
}  // namespace angle_detail

inline double AngleSine(uint16_t a) { return angle_detail::sines[a]; }
inline double AngleCosine(uint16_t a) { return angle_detail::cosines[a]; }
