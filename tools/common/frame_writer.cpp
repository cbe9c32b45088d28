#include "tools/common/frame_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/output_file.h"
#include "platform/platform.h"

namespace {
// libpng's own reports, kept for the one line the caller prints instead of
// going to standard error.
struct PngReport {
  std::string message;
  int writeErrno = 0;
};

[[noreturn]] void PngError(png_structp png, png_const_charp message) {
  PngReport* report = static_cast<PngReport*>(png_get_error_ptr(png));
  report->writeErrno = errno;
  report->message = message != nullptr ? message : "";
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// "" when written, else why not.
std::string WritePng(std::FILE* file, const uint8_t* pixels, const DacState& dac) {
  PngReport report;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &report, PngError, PngWarning);
  if (png == nullptr) return "the PNG encoder could not start";
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::string reason = report.writeErrno != 0 ? std::strerror(report.writeErrno) : "the PNG encoder failed";
    return report.message.empty() ? reason : reason + " (libpng: " + report.message + ")";
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, ScreenWidth, ScreenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    palette[i].red = DacTo8Bit(dac.entries[i][0]);
    palette[i].green = DacTo8Bit(dac.entries[i][1]);
    palette[i].blue = DacTo8Bit(dac.entries[i][2]);
  }
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  for (int y = 0; y < ScreenHeight; ++y) {
    png_write_row(png, const_cast<png_bytep>(pixels + y * ScreenWidth));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return "";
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
