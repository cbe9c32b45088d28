// Conversion of the loaded lumps between file order (little-endian) and host
// order. On a little-endian host every conversion is the identity.
#pragma once

#include <cstdint>

int16_t FileToHost16(int16_t value);
uint16_t FileToHost16(uint16_t value);
int32_t FileToHost32(int32_t value);
float FileToHostFloat(float value);

// Converts every multi-byte field of the copied record lumps and the texture
// directory. toFileOrder tells which way: false after loading (the data is in
// file order), true to turn host-ordered data back into file order.
void NormaliseByteOrder(bool toFileOrder);
