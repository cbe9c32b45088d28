// Writes one frame of palette indices as an indexed PNG (carrying the colour
// table), raw indices (width x height bytes, row 0 first), or a binary PPM.
// The file appears whole or not at all: it is written beside its final name
// and renamed into place.
#pragma once

#include <cstdint>
#include <string>

#include "common/output_file.h"
#include "platform/dac.h"
#include "platform/platform.h"

enum class FrameFormat { Png, Raw, Ppm };

// "png", "raw", "ppm"; false for anything else.
bool ParseFrameFormat(const std::string& text, FrameFormat* format);

const char* FrameExtension(FrameFormat format);

// Writes the frame into an opened output and finishes it (not yet in
// place). False with *error set to one line (the encoder's own message
// folded in) and the output discarded when it cannot be written.
bool WriteFrameTo(OutputFile* file, FrameFormat format, const ShownFrame& frame, const DacState& dac,
                  std::string* error);

// The frame as the file at path. False (with error set) when the file
// cannot be written.
bool WriteFrame(const std::string& path, FrameFormat format, const ShownFrame& frame,
                const DacState& dac, std::string* error);

// A frame of width x height indices without gaps between its rows.
inline ShownFrame PackedFrame(const uint8_t* pixels, int32_t width, int32_t height) {
  return {pixels, width, height, width, width, height};
}
