#include "tools/common/frame_writer.h"

#include <png.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/output_file.h"

namespace {
const uint8_t* Row(const ShownFrame& frame, int32_t y) {
  return frame.pixels + static_cast<ptrdiff_t>(y) * frame.pitch;
}

bool WritePng(std::FILE* file, const ShownFrame& frame, const DacState& dac) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width), static_cast<png_uint_32>(frame.height), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    palette[i].red = DacTo8Bit(dac.entries[i][0]);
    palette[i].green = DacTo8Bit(dac.entries[i][1]);
    palette[i].blue = DacTo8Bit(dac.entries[i][2]);
  }
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  for (int32_t y = 0; y < frame.height; ++y) png_write_row(png, const_cast<png_bytep>(Row(frame, y)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool WritePpm(std::FILE* file, const ShownFrame& frame, const DacState& dac) {
  std::fprintf(file, "P6\n%d %d\n255\n", frame.width, frame.height);
  std::vector<uint8_t> rgb(static_cast<size_t>(frame.width) * 3);
  for (int32_t y = 0; y < frame.height; ++y) {
    const uint8_t* row = Row(frame, y);
    for (int32_t x = 0; x < frame.width; ++x) {
      for (int c = 0; c < 3; ++c) rgb[3 * static_cast<size_t>(x) + c] = DacTo8Bit(dac.entries[row[x]][c]);
    }
    if (std::fwrite(rgb.data(), 1, rgb.size(), file) != rgb.size()) return false;
  }
  return true;
}

bool WriteRaw(std::FILE* file, const ShownFrame& frame) {
  for (int32_t y = 0; y < frame.height; ++y) {
    size_t width = static_cast<size_t>(frame.width);
    if (std::fwrite(Row(frame, y), 1, width, file) != width) return false;
  }
  return true;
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

bool WriteFrame(const std::string& path, FrameFormat format, const ShownFrame& frame,
                const DacState& dac, std::string* error) {
  OutputFile file(path);
  if (!file.Open(error)) return false;
  bool ok = false;
  switch (format) {
    case FrameFormat::Png: ok = WritePng(file.Stream(), frame, dac); break;
    case FrameFormat::Raw: ok = WriteRaw(file.Stream(), frame); break;
    case FrameFormat::Ppm: ok = WritePpm(file.Stream(), frame, dac); break;
  }
  if (!ok) {
    int reason = errno;
    file.Discard();
    *error = "cannot write " + path + ": " + (reason != 0 ? std::strerror(reason) : "the encoder failed");
    return false;
  }
  return file.Commit(error);
}
