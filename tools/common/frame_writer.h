// Writes one 320 x 200 frame of palette indices as an indexed PNG (carrying
// the colour table), raw indices, or a binary PPM. The file appears whole or
// not at all: it is written beside its final name and renamed into place.
#pragma once

#include <cstdint>
#include <string>

#include "common/output_file.h"
#include "platform/dac.h"

enum class FrameFormat { Png, Raw, Ppm };

// "png", "raw", "ppm"; false for anything else.
bool ParseFrameFormat(const std::string& text, FrameFormat* format);

const char* FrameExtension(FrameFormat format);

// Writes the frame into an opened output and finishes it (not yet in
// place). False with *error set to one line (the encoder's own message
// folded in) and the output discarded when it cannot be written.
bool WriteFrameTo(OutputFile* file, FrameFormat format, const uint8_t* pixels, const DacState& dac,
                  std::string* error);

// The frame as the file at path. False (with error set) when the file
// cannot be written.
bool WriteFrame(const std::string& path, FrameFormat format, const uint8_t* pixels,
                const DacState& dac, std::string* error);
