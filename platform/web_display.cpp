// The web display: platform.h in a browser page, built with emscripten.
// Mode 0x13 is the page's canvas (the frame's size, its indices expanded
// through the colour table into RGBA, shown at the frame's proportions);
// mode 3 leaves the canvas showing its last picture and stops taking keys.
// Keys come from the page's keyboard events as the window takes them
// (characters as typed, and Escape), held keys and drags from its key and
// mouse events as the window takes them; the caption goes to the page a few
// times a second.
//
// The JavaScript half (web_display.js, linked with --pre-js) draws, listens
// to the keyboard and runs the frames: a page cannot block, so the frame
// loop's step runs once per animation frame, at most 70 times a second.
#include <emscripten.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/dac.h"
#include "platform/platform.h"

namespace {
// As on the VGA, the colour table survives mode switches.
struct Machine {
  DacState dac;
  std::vector<uint32_t> pixels;  // RGBA, as the canvas takes it
  ShownFrame frame = {nullptr, 0, 0, 0, 4, 3};  // the last one shown
  int mode = VideoModeText;
  std::string caption;  // the latest camera readout
};

Machine machine;

// The JavaScript half; every hook is optional, so the module also runs
// without a page.
EM_JS(void, PageSetMode, (int graphics), {
  if (Module.webDisplay) Module.webDisplay.setMode(graphics !== 0);
});
EM_JS(void, PageDraw, (const uint32_t* pixels, int width, int height, int aspectWidth, int aspectHeight), {
  if (Module.webDisplay) Module.webDisplay.draw(pixels, width, height, aspectWidth, aspectHeight);
});
EM_JS(int, PageKeyCount, (), { return Module.webDisplay ? Module.webDisplay.keys.length : 0; });
EM_JS(int, PageTakeKey, (), {
  return Module.webDisplay && Module.webDisplay.keys.length > 0 ? Module.webDisplay.keys.shift() : 0;
});
EM_JS(void, PageCaption, (const char* text), {
  if (Module.webDisplay) Module.webDisplay.caption(UTF8ToString(text));
});
EM_JS(int, PageHeld, (), { return Module.webDisplay ? Module.webDisplay.held() : 0; });
// axis 0: x, 1: y; the motion is consumed.
EM_JS(int, PageTakeDrag, (int axis), { return Module.webDisplay ? Module.webDisplay.takeDrag(axis) : 0; });
EM_JS(int, PageWantsStatus, (), { return Module.webDisplay && Module.webDisplay.wantsStatus() ? 1 : 0; });
EM_JS(void, PageStatusLine, (const char* text), {
  if (Module.webDisplay) Module.webDisplay.statusLine(UTF8ToString(text));
});
EM_JS(void, PageNotice, (const char* text), {
  if (Module.webDisplay) Module.webDisplay.notice(UTF8ToString(text));
});

// Pixels in memory order R, G, B, A: little-endian words 0xAABBGGRR.
uint32_t ToRgba(const uint8_t rgb[3]) {
  return 0xFF000000u | uint32_t{DacTo8Bit(rgb[2])} << 16 | uint32_t{DacTo8Bit(rgb[1])} << 8 |
         uint32_t{DacTo8Bit(rgb[0])};
}

}  // namespace

void SetVideoMode(int mode) {
  machine.mode = mode;
  PageSetMode(mode == VideoModeGraphics ? 1 : 0);
}

void WritePortByte(uint16_t port, uint8_t value) { DacWrite(machine.dac, port, value); }

void ShowFrame(const ShownFrame& frame) {
  machine.frame = frame;
  if (machine.mode != VideoModeGraphics) return;
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = ToRgba(machine.dac.entries[i]);
  machine.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
  uint32_t* out = machine.pixels.data();
  for (int32_t y = 0; y < frame.height; ++y) {
    const uint8_t* row = frame.pixels + static_cast<ptrdiff_t>(y) * frame.pitch;
    for (int32_t x = 0; x < frame.width; ++x) *out++ = colours[row[x]];
  }
  PageDraw(machine.pixels.data(), frame.width, frame.height, frame.aspectWidth, frame.aspectHeight);
}

const ShownFrame& LastShownFrame() { return machine.frame; }

void PrepareWindow(int32_t, int32_t, int32_t, int32_t) {}

// The page chooses the size it asks for (its size choice) itself.
bool DrawableSize(int32_t*, int32_t*) { return false; }

bool KeyAvailable() { return PageKeyCount() > 0; }

// The page never blocks: with no key waiting this is 0, which no key uses.
uint8_t ReadKey() { return static_cast<uint8_t>(PageTakeKey()); }

// The page shows the latest readout a few times a second (web_display.js).
void SetCaption(const char* text) {
  if (machine.caption == text) return;
  machine.caption = text;
  PageCaption(text);
}

// The page saves pictures itself (Save picture, F12), so it asks for none.
HeldInput TakeHeldInput() {
  HeldInput input;
  if (machine.mode != VideoModeGraphics) return input;
  input.held = static_cast<uint32_t>(PageHeld());
  input.dragX = PageTakeDrag(0);
  input.dragY = PageTakeDrag(1);
  input.wantsStatus = PageWantsStatus() != 0;
  return input;
}

void SetStatusLine(const char* text) { PageStatusLine(text); }

void ShowNotice(const char* text) { PageNotice(text); }

// The page's help is its own HTML.
void SetHelpText(const char*) {}
