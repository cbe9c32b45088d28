#include "tools/common/frame_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/indexed_png.h"
#include "common/output_file.h"
#include "platform/platform.h"

namespace {
bool WritePng(std::FILE* file, const uint8_t* pixels, const DacState& dac) {
  uint8_t palette[256][3];
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) palette[i][c] = DacTo8Bit(dac.entries[i][c]);
  }
  return WriteIndexedPng(file, pixels, ScreenWidth, ScreenHeight, palette);
}

bool WritePpm(std::FILE* file, const uint8_t* pixels, const DacState& dac) {
  std::fprintf(file, "P6\n%d %d\n255\n", ScreenWidth, ScreenHeight);
  std::vector<uint8_t> rgb(static_cast<size_t>(ScreenBytes) * 3);
  for (int i = 0; i < ScreenBytes; ++i) {
    for (int c = 0; c < 3; ++c) rgb[3 * i + c] = DacTo8Bit(dac.entries[pixels[i]][c]);
  }
  return std::fwrite(rgb.data(), 1, rgb.size(), file) == rgb.size();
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

bool WriteFrame(const std::string& path, FrameFormat format, const uint8_t* pixels,
                const DacState& dac, std::string* error) {
  OutputFile file(path);
  if (!file.Open(error)) return false;
  bool ok = false;
  switch (format) {
    case FrameFormat::Png: ok = WritePng(file.Stream(), pixels, dac); break;
    case FrameFormat::Raw: ok = std::fwrite(pixels, 1, ScreenBytes, file.Stream()) == ScreenBytes; break;
    case FrameFormat::Ppm: ok = WritePpm(file.Stream(), pixels, dac); break;
  }
  if (!ok) {
    int reason = errno;
    file.Discard();
    *error = "cannot write " + path + ": " + (reason != 0 ? std::strerror(reason) : "the encoder failed");
    return false;
  }
  return file.Commit(error);
}
