#include "platform/headless.h"

namespace {
HeadlessDisplay display;
}

HeadlessDisplay& Headless() { return display; }

void ResetHeadless() { display = HeadlessDisplay{}; }

void QueueKeys(std::string_view codes) {
  for (char c : codes) display.keys.push_back(static_cast<uint8_t>(c));
}

void SetVideoMode(int mode) {
  display.mode = mode;
  ++display.modeSwitches;
}

void WritePortByte(uint16_t port, uint8_t value) { DacWrite(display.dac, port, value); }

uint8_t* VideoMemory() { return display.video; }

void ShowVideoMemory() {
  int frame = display.framesShown++;
  if (display.onShow) display.onShow(frame);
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
