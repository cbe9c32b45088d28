/*
 * Every function here reads or changes one process-wide object, so a caller queues keys and sets
 * the input and drawable size first, then reads back what was recorded. Texts are copied in, but a
 * frame is kept as a pointer to the caller's pixels, which must still exist when ShownPixels runs.
 */
#include "platform/headless.h"

#include <cstddef>

namespace {
HeadlessDisplay display;
}

HeadlessDisplay& Headless() { return display; }

// Assigning a fresh object also drops queued keys, notices and the onShow callback.
void ResetHeadless() { display = HeadlessDisplay{}; }

void QueueKeys(std::string_view codes) {
  for (char c : codes) display.keys.push_back(static_cast<uint8_t>(c));
}

std::vector<uint8_t> ShownPixels() {
  const ShownFrame& f = display.frame;
  std::vector<uint8_t> pixels;
  if (f.pixels == nullptr) return pixels;
  pixels.reserve(static_cast<size_t>(f.width) * f.height);
  for (int32_t y = 0; y < f.height; ++y) {
    // Rows start pitch bytes apart: with width 320 and pitch 400, row 2 starts at byte 800.
    const uint8_t* row = f.pixels + static_cast<ptrdiff_t>(y) * f.pitch;
    pixels.insert(pixels.end(), row, row + f.width);
  }
  return pixels;
}

void SetVideoMode(int mode) {
  display.mode = mode;
  ++display.modeSwitches;
}

void WritePortByte(uint16_t port, uint8_t value) { DacWrite(display.dac, port, value); }

void ShowFrame(const ShownFrame& frame) {
  display.frame = frame;
  // The frame is stored before the callback runs, so the callback can already call ShownPixels.
  int shown = display.framesShown++;
  if (display.onShow) display.onShow(shown);
}

void PrepareWindow(int32_t, int32_t, int32_t, int32_t) {}

bool DrawableSize(int32_t* width, int32_t* height) {
  if (display.drawableWidth <= 0 || display.drawableHeight <= 0) return false;
  *width = display.drawableWidth;
  *height = display.drawableHeight;
  return true;
}

bool KeyAvailable() { return !display.keys.empty(); }

uint8_t ReadKey() {
  if (display.keys.empty()) return 0;
  uint8_t code = display.keys.front();
  display.keys.pop_front();
  return code;
}

void SetCaption(const char* text) {
  display.caption = text;
  ++display.captionUpdates;
}

HeldInput TakeHeldInput() {
  HeldInput taken = display.input;
  display.input.dragX = 0;
  display.input.dragY = 0;
  display.input.requests = 0;
  return taken;
}

void SetStatusLine(const char* text) { display.statusLine = text; }

void ShowNotice(const char* text) { display.notices.push_back(text); }

void SetHelpText(const char* text) { display.helpText = text; }
