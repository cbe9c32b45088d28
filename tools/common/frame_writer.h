// Writes one 320 x 200 frame of palette indices as an indexed PNG (carrying
// the colour table), raw indices, or a binary PPM. The file appears whole or
// not at all: it is written beside its final name and renamed into place.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dac.h"

enum class FrameFormat { Png, Raw, Ppm };

// "png", "raw", "ppm"; false for anything else.
bool ParseFrameFormat(const std::string& text, FrameFormat* format);

const char* FrameExtension(FrameFormat format);

// False (with error set) when the file cannot be written.
bool WriteFrame(const std::string& path, FrameFormat format, const uint8_t* pixels,
                const DacState& dac, std::string* error);
