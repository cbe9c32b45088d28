// Conversions from double to 32-bit integers shared by the projection, the
// scan converter, span drawing and surface building.
//
// Both add a magic constant in double precision and take the low 32 bits of
// the sum's bit pattern: the value lands in the low bits already rounded to
// nearest (ties to even) by the addition itself, whatever the rounding mode
// of a conversion instruction would be. Values too large for the fixed-point
// range wrap modulo 2^32 instead of saturating.
#pragma once

#include <cstdint>
#include <cstring>

// 1.5 * 2^36: one unit in the last place of the sum is 2^-16.
inline constexpr double FixedMagic = 103079215104.0;
// 1.5 * 2^52: one unit in the last place of the sum is 1.
inline constexpr double IntMagic = 6755399441055744.0;

inline int32_t LowWord(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

// a as 16.16 fixed point: the nearest integer to a * 65536.
inline int32_t ToFixed(double a) { return LowWord(a + FixedMagic); }

// a rounded to the nearest integer.
inline int32_t ToNearestInt(double a) { return LowWord(a + IntMagic); }

// Two's-complement arithmetic that wraps instead of overflowing.
inline int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// The smallest whole number not below the 16.16 value v.
inline int32_t FixedCeil(int32_t v) {
  return static_cast<int32_t>((static_cast<int64_t>(v) + 0xFFFF) >> 16);
}
