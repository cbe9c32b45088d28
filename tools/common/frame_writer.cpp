#include "tools/common/frame_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/indexed_png.h"
#include "common/output_file.h"
#include "platform/platform.h"

namespace {
// "" when written, else why not.
std::string WritePng(std::FILE* file, const uint8_t* pixels, const DacState& dac) {
  uint8_t palette[256][3];
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) palette[i][c] = DacTo8Bit(dac.entries[i][c]);
  }
  std::string reason;
  return WriteIndexedPng(file, pixels, ScreenWidth, ScreenHeight, palette, &reason) ? "" : reason;
}

// "" when written, else why not.
std::string WritePpm(std::FILE* file, const uint8_t* pixels, const DacState& dac) {
  std::fprintf(file, "P6\n%d %d\n255\n", ScreenWidth, ScreenHeight);
  std::vector<uint8_t> rgb(static_cast<size_t>(ScreenBytes) * 3);
  for (int i = 0; i < ScreenBytes; ++i) {
    for (int c = 0; c < 3; ++c) rgb[3 * i + c] = DacTo8Bit(dac.entries[pixels[i]][c]);
  }
  if (std::fwrite(rgb.data(), 1, rgb.size(), file) == rgb.size()) return "";
  return std::strerror(errno);
}

std::string WriteRaw(std::FILE* file, const uint8_t* pixels) {
  if (std::fwrite(pixels, 1, ScreenBytes, file) == ScreenBytes) return "";
  return std::strerror(errno);
}
}  // namespace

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
  return "raw";
}

bool WriteFrameTo(OutputFile* file, FrameFormat format, const uint8_t* pixels, const DacState& dac,
                  std::string* error) {
  std::string failure;
  switch (format) {
    case FrameFormat::Png: failure = WritePng(file->Stream(), pixels, dac); break;
    case FrameFormat::Raw: failure = WriteRaw(file->Stream(), pixels); break;
    case FrameFormat::Ppm: failure = WritePpm(file->Stream(), pixels, dac); break;
  }
  if (!failure.empty()) {
    file->Discard();
    *error = "cannot write " + file->Path() + ": " + failure;
    return false;
  }
  return file->Finish(error);
}

bool WriteFrame(const std::string& path, FrameFormat format, const uint8_t* pixels,
                const DacState& dac, std::string* error) {
  OutputFile file(path);
  return file.Open(error) && WriteFrameTo(&file, format, pixels, dac, error) && file.Place(error);
}
