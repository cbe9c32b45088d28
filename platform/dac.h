// The VGA colour table (DAC) as both displays emulate it.
#pragma once

#include <cstdint>

struct DacState {
  uint8_t entries[256][3] = {};  // 6-bit red, green, blue
  int index = 0;                 // entry being loaded
  int component = 0;             // 0 red, 1 green, 2 blue
};

// Applies one write to port 0x3C8 or 0x3C9; other ports are ignored.
void DacWrite(DacState& dac, uint16_t port, uint8_t value);

// A 6-bit DAC value shown as 8 bits: (v << 2) | (v >> 4).
inline uint8_t DacTo8Bit(uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }
