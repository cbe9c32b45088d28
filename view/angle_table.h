// Sine and cosine of each of the camera's 65536 angle steps, the angle
// converted with AngleToRadians. The values are the build machine's own
// std::sin and std::cos, so that every build (a browser's WebAssembly too)
// turns the camera with the same bits whatever its maths library rounds.
//
// They are kept compactly: a portable evaluation made only of IEEE double
// additions, multiplications and divisions (the same bits on every platform,
// as contraction is off), and for each step a correction in units in the
// last place that vantry-angle-table writes at build time, after checking
// that every corrected value equals the library's.
#pragma once

#include <cstdint>
#include <cstring>

namespace angle_detail {
extern const int8_t sineCorrections[65536];
extern const int8_t cosineCorrections[65536];

// The portable evaluations, within a few units in the last place.
double PortableSine(uint16_t a);
double PortableCosine(uint16_t a);

// value moved by ulps units in the last place (away from zero when positive).
inline double Corrected(double value, int32_t ulps) {
  int64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  bits += ulps;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
}  // namespace angle_detail

inline double AngleSine(uint16_t a) {
  return angle_detail::Corrected(angle_detail::PortableSine(a), angle_detail::sineCorrections[a]);
}
inline double AngleCosine(uint16_t a) {
  return angle_detail::Corrected(angle_detail::PortableCosine(a),
                                 angle_detail::cosineCorrections[a]);
}
