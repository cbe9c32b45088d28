/*
 * Loads the colour table one byte at a time, wrapping from entry 255 to 0.
 */
#include "platform/dac.h"

#include "platform/platform.h"

void DacWrite(DacState& dac, uint16_t port, uint8_t value) {
  if (port == DacIndexPort) {
    dac.index = value;
    dac.component = 0;
  } else if (port == DacDataPort) {
    dac.entries[dac.index][dac.component] = value & 0x3F;
    if (++dac.component == 3) {
      dac.component = 0;
      dac.index = (dac.index + 1) & 0xFF;
    }
  }
}
