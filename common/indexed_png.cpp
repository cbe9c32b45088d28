/*
 * Encodes the image through libpng, with a PngReport on the stack to receive its errors. When
 * libpng fails it calls PngError, which fills the report and jumps back to the setjmp in
 * WriteIndexedPng; there the structures are freed and the reason is composed.
 */
#include "common/indexed_png.h"

#include <png.h>

#include <cerrno>
#include <cstring>

namespace {
// libpng's own reports, kept for the caller's one line instead of going to
// standard error.
struct PngReport {
  std::string message;
  int writeErrno = 0;
};

[[noreturn]] void PngError(png_structp png, png_const_charp message) {
  PngReport* report = static_cast<PngReport*>(png_get_error_ptr(png));
  // Saved first, since assigning the message may allocate and change errno.
  report->writeErrno = errno;
  report->message = message != nullptr ? message : "";
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}
}  // namespace

bool WriteIndexedPng(std::FILE* file, const uint8_t* pixels, int width, int height,
                     const uint8_t palette[256][3], std::string* reason) {
  PngReport report;
  // Cleared so that a failure without a system cause is not blamed on an older error.
  errno = 0;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &report, PngError, PngWarning);
  if (png == nullptr) {
    if (reason != nullptr) *reason = "the PNG encoder could not start";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // Must be set before the calls below, which report failure by jumping here. The jump runs no
  // destructors, so nothing that needs one may be created after this line.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (reason != nullptr) {
      *reason = report.writeErrno != 0 ? std::strerror(report.writeErrno) : "the PNG encoder failed";
      if (!report.message.empty()) *reason += " (libpng: " + report.message + ")";
    }
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = {palette[i][0], palette[i][1], palette[i][2]};
  png_set_PLTE(png, info, colours, 256);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(pixels + static_cast<size_t>(y) * static_cast<size_t>(width)));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}
