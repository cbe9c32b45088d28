// Bit sets stored as byte arrays: bit k is the bit of value 1 << (k & 7) in
// byte k >> 3. Used for the visible leaves and the faces marked for drawing.
#pragma once

#include <cstdint>

inline bool TestBit(const uint8_t* bits, int32_t k) {
  return (bits[k >> 3] >> (k & 7)) & 1;
}

inline void SetBit(uint8_t* bits, int32_t k) {
  bits[k >> 3] = static_cast<uint8_t>(bits[k >> 3] | (1u << (k & 7)));
}

inline void ClearBit(uint8_t* bits, int32_t k) {
  bits[k >> 3] = static_cast<uint8_t>(bits[k >> 3] & ~(1u << (k & 7)));
}

// Bytes needed for bits 0 .. count - 1.
inline int32_t BitSetBytes(int32_t count) { return (count + 7) >> 3; }
