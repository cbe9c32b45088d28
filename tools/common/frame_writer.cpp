/*
 * Encodes a frame of palette indices in one of three formats and passes it through an OutputFile.
 * WriteFrame opens the file, WriteFrameTo encodes and finishes it, and Place comes last. The
 * encoders report by string, empty for success, and WriteFrameTo turns any other answer into the
 * error message. PNG and PPM take their colours from the DAC state, while raw output holds the
 * indices alone.
 */
#include "tools/common/frame_writer.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/indexed_png.h"
#include "common/output_file.h"

namespace {
// Rows start pitch bytes apart, which can differ from width. The widening before the
// multiplication keeps large offsets from overflowing 32 bits.
const uint8_t* Row(const ShownFrame& frame, int32_t y) {
  return frame.pixels + static_cast<ptrdiff_t>(y) * frame.pitch;
}

// "" when written, else why not.
std::string WritePng(std::FILE* file, const ShownFrame& frame, const DacState& dac) {
  uint8_t palette[256][3];
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) palette[i][c] = DacTo8Bit(dac.entries[i][c]);
  }
  // The encoder takes rows without gaps.
  const uint8_t* pixels = frame.pixels;
  // Declared outside the branch because pixels may point into it until the encoder returns.
  std::vector<uint8_t> packed;
  // With width 320 and pitch 384, row 1 moves from offset 384 to offset 320. When the two are
  // equal the frame is passed on without a copy.
  if (frame.pitch != frame.width) {
    packed.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
    for (int32_t y = 0; y < frame.height; ++y) {
      std::memcpy(packed.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.width), Row(frame, y),
                  static_cast<size_t>(frame.width));
    }
    pixels = packed.data();
  }
  std::string reason;
  return WriteIndexedPng(file, pixels, frame.width, frame.height, palette, &reason) ? "" : reason;
}

// "" when written, else why not.
std::string WritePpm(std::FILE* file, const ShownFrame& frame, const DacState& dac) {
  std::fprintf(file, "P6\n%d %d\n255\n", frame.width, frame.height);
  // Holds one row at three bytes a pixel and is reused for each row.
  std::vector<uint8_t> rgb(static_cast<size_t>(frame.width) * 3);
  for (int32_t y = 0; y < frame.height; ++y) {
    const uint8_t* row = Row(frame, y);
    for (int32_t x = 0; x < frame.width; ++x) {
      for (int c = 0; c < 3; ++c) rgb[3 * static_cast<size_t>(x) + c] = DacTo8Bit(dac.entries[row[x]][c]);
    }
    if (std::fwrite(rgb.data(), 1, rgb.size(), file) != rgb.size()) return std::strerror(errno);
  }
  return "";
}

// Writes row by row so that the bytes between width and pitch stay out of the file.
std::string WriteRaw(std::FILE* file, const ShownFrame& frame) {
  for (int32_t y = 0; y < frame.height; ++y) {
    size_t width = static_cast<size_t>(frame.width);
    if (std::fwrite(Row(frame, y), 1, width, file) != width) return std::strerror(errno);
  }
  return "";
}
}  // namespace

// Unknown text leaves *format as it was.
bool ParseFrameFormat(const std::string& text, FrameFormat* format) {
  if (text == "png") {
    *format = FrameFormat::Png;
  } else if (text == "raw") {
    *format = FrameFormat::Raw;
  } else if (text == "ppm") {
    *format = FrameFormat::Ppm;
  } else {
    return false;
  }
  return true;
}

const char* FrameExtension(FrameFormat format) {
  switch (format) {
    case FrameFormat::Png: return "png";
    case FrameFormat::Raw: return "raw";
    case FrameFormat::Ppm: return "ppm";
  }
  // Reached only with a value outside the enum.
  return "raw";
}

bool WriteFrameTo(OutputFile* file, FrameFormat format, const ShownFrame& frame, const DacState& dac,
                  std::string* error) {
  std::string failure;
  switch (format) {
    case FrameFormat::Png: failure = WritePng(file->Stream(), frame, dac); break;
    case FrameFormat::Raw: failure = WriteRaw(file->Stream(), frame); break;
    case FrameFormat::Ppm: failure = WritePpm(file->Stream(), frame, dac); break;
  }
  if (!failure.empty()) {
    // The stream may already hold part of a frame, so it is dropped rather than finished.
    file->Discard();
    *error = "cannot write " + file->Path() + ": " + failure;
    return false;
  }
  return file->Finish(error);
}

bool WriteFrame(const std::string& path, FrameFormat format, const ShownFrame& frame,
                const DacState& dac, std::string* error) {
  OutputFile file(path);
  // The chain stops at the first failure, so Place runs only on a finished file. Callers that use
  // WriteFrameTo directly have to call Place themselves.
  return file.Open(error) && WriteFrameTo(&file, format, frame, dac, error) && file.Place(error);
}
