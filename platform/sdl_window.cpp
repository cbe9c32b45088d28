// The platform operations for the vantry program: mode 0x13 is an SDL
// window showing the frames through the emulated colour table, mode 3 is
// the terminal the program was started from, and keys, held keys and mouse
// drags come from the window's events.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "common/fatal.h"
#include "platform/dac.h"
#include "platform/platform.h"
#include "platform/sdl_held.h"
#include "platform/sdl_keys.h"
#include "platform/sdl_pacing.h"
#include "platform/sdl_screen.h"

namespace {
// The machine's state lives here, whatever the mode, as the VGA's did: the
// colour table survives mode switches.
struct Machine {
  DacState dac;
  // The frames the window opens for (PrepareWindow); the classic frame's.
  int32_t frameWidth = 320;
  int32_t frameHeight = 200;
  int32_t aspectWidth = 4;
  int32_t aspectHeight = 3;
  std::unique_ptr<SdlScreen> screen;  // null in text mode
  KeyQueue keys;
  HeldTracker held;
  FramePacer pacer;
  std::string helpText;
  std::string statusLine;  // the viewer's, for the readout
  Uint64 rateSince = 0;    // SDL ticks when the frame rate was last measured
  int rateFrames = 0;
  double frameRate = 0;
  std::string caption;  // the latest camera readout
  bool captionPending = false;
  Uint64 captionDueAt = 0;  // SDL ticks (ms) from which the next title may show
};

// Never destroyed. When the X connection breaks, Xlib ends the process
// from inside an event call; tearing the window down in exit's destructors
// would then wait for ever on the dead connection. The system reclaims it.
Machine& machine = *new Machine;

void Handle(const SDL_Event& event) {
  machine.held.Take(event);
  SdlOverlay* overlay = machine.screen->Overlay();
  switch (machine.keys.Take(event)) {
    case WindowCommand::None: break;
    case WindowCommand::ToggleFullscreen: machine.screen->ToggleFullscreen(); break;
    case WindowCommand::ToggleHelp:
      if (overlay != nullptr) overlay->ToggleHelp();
      break;
    case WindowCommand::ToggleReadout:
      if (overlay != nullptr) overlay->ToggleReadout();
      break;
    case WindowCommand::TogglePointerCapture: machine.held.SetCaptured(!machine.held.Captured()); break;
    case WindowCommand::Screenshot: machine.held.Request(RequestScreenshot); break;
  }
}

// Frames shown per second, measured over half a second at a time.
void CountFrame() {
  Uint64 now = SDL_GetTicks64();
  ++machine.rateFrames;
  if (machine.rateSince == 0) machine.rateSince = now;
  if (now - machine.rateSince >= 500) {
    machine.frameRate = machine.rateFrames * 1000.0 / static_cast<double>(now - machine.rateSince);
    machine.rateSince = now;
    machine.rateFrames = 0;
  }
}

void UpdateReadout() {
  SdlOverlay* overlay = machine.screen->Overlay();
  if (overlay == nullptr || !overlay->ReadoutShown()) return;
  char rate[48];
  std::snprintf(rate, sizeof rate, "%.1f frames/s  ", machine.frameRate);
  overlay->SetReadout(rate + machine.statusLine);
}

// The title follows the readout a few times a second: window managers
// redraw the title bar on every change.
void ShowPendingCaption() {
  constexpr Uint64 CaptionInterval = 250;
  Uint64 now = SDL_GetTicks64();
  if (!machine.captionPending || now < machine.captionDueAt) return;
  machine.screen->SetTitle((machine.caption + " - vantry").c_str());
  machine.captionDueAt = now + CaptionInterval;
  machine.captionPending = false;
}

void PumpEvents() {
  if (machine.screen == nullptr) return;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) Handle(event);
}
}  // namespace

void SetVideoMode(int mode) {
  if (mode != VideoModeGraphics) {
    machine.screen.reset();
    return;
  }
  if (machine.screen != nullptr) return;
  // The frame at its proportions, never smaller than the classic frame's
  // 960 x 720 (3 x 3.6 window pixels an image pixel).
  int width = std::max(machine.frameWidth, 960);
  int height = static_cast<int>(static_cast<long long>(width) * machine.aspectHeight / machine.aspectWidth);
  std::string error;
  machine.screen = SdlScreen::Open(width, height, error);
  if (machine.screen == nullptr) {
    FatalError("Cannot open the %d x %d window: %s", machine.frameWidth, machine.frameHeight, error.c_str());
  }
  machine.pacer = FramePacer{};
  machine.held = HeldTracker{};
  if (SdlOverlay* overlay = machine.screen->Overlay()) overlay->SetHelp(machine.helpText);
  machine.captionDueAt = 0;
  machine.captionPending = !machine.caption.empty();
}

void WritePortByte(uint16_t port, uint8_t value) { DacWrite(machine.dac, port, value); }

void PrepareWindow(int32_t width, int32_t height, int32_t aspectWidth, int32_t aspectHeight) {
  machine.frameWidth = width;
  machine.frameHeight = height;
  machine.aspectWidth = aspectWidth;
  machine.aspectHeight = aspectHeight;
}

void ShowFrame(const ShownFrame& frame) {
  if (machine.screen == nullptr) return;
  PumpEvents();  // a resize or fullscreen switch applies to this frame
  ShowPendingCaption();
  CountFrame();
  UpdateReadout();
  machine.screen->Present(frame, machine.dac);
  PaceFrame(machine.pacer);
}

bool DrawableSize(int32_t* width, int32_t* height) {
  if (machine.screen == nullptr) return false;
  PumpEvents();
  int w = 0, h = 0;
  machine.screen->DrawableSize(&w, &h);
  *width = w;
  *height = h;
  return w > 0 && h > 0;
}

bool KeyAvailable() {
  PumpEvents();
  return !machine.keys.Empty();
}

// Waits for a key while the window is open, as the console did; 0 when
// there is neither a waiting code nor a window to type into.
uint8_t ReadKey() {
  PumpEvents();
  while (machine.keys.Empty() && machine.screen != nullptr) {
    SDL_Event event;
    if (SDL_WaitEvent(&event) == 0) break;
    Handle(event);
  }
  return machine.keys.Pop();
}

void SetCaption(const char* text) {
  if (machine.caption == text) return;
  machine.caption = text;
  machine.captionPending = true;
}

HeldInput TakeHeldInput() {
  PumpEvents();
  if (machine.screen == nullptr) return HeldInput{};
  HeldInput input = machine.held.TakeInput();
  SdlOverlay* overlay = machine.screen->Overlay();
  input.wantsStatus = overlay != nullptr && overlay->ReadoutShown();
  return input;
}

void SetStatusLine(const char* text) { machine.statusLine = text; }

void ShowNotice(const char* text) {
  // Also on standard error: the overlay may lack its font, and a file
  // written deserves a line that stays.
  std::fprintf(stderr, "vantry: %s\n", text);
  if (machine.screen == nullptr) return;
  if (SdlOverlay* overlay = machine.screen->Overlay()) overlay->SetNotice(text, SDL_GetTicks64() + 4000);
}

void SetHelpText(const char* text) {
  machine.helpText = text;
  if (machine.screen == nullptr) return;
  if (SdlOverlay* overlay = machine.screen->Overlay()) overlay->SetHelp(text);
}
