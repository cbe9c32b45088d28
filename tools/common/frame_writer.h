// Writes one frame of palette indices as an indexed PNG (carrying the colour
// table), raw indices (width x height bytes, row 0 first), or a binary PPM.
// The file appears whole or not at all: it is written beside its final name
// and renamed into place.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dac.h"
#include "platform/platform.h"

enum class FrameFormat { Png, Raw, Ppm };

// "png", "raw", "ppm"; false for anything else.
bool ParseFrameFormat(const std::string& text, FrameFormat* format);

const char* FrameExtension(FrameFormat format);

// False (with error set) when the file cannot be written.
bool WriteFrame(const std::string& path, FrameFormat format, const ShownFrame& frame,
                const DacState& dac, std::string* error);

// A frame of width x height indices without gaps between its rows.
inline ShownFrame PackedFrame(const uint8_t* pixels, int32_t width, int32_t height) {
  return {pixels, width, height, width, width, height};
}
