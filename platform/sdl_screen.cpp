// The SDL window, renderer and texture that show the frames.
#include "platform/sdl_screen.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/sdl_letterbox.h"

namespace {
constexpr int MinimumWidth = 320;
constexpr int MinimumHeight = 200;

std::string SdlReason() {
  std::string reason = SDL_GetError();
  if (reason.empty()) reason = "no reason given";
  // The report must stay one line.
  for (char& c : reason) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return reason;
}

// A Wayland display is found through XDG_RUNTIME_DIR unless WAYLAND_DISPLAY
// is a whole path; without either, trying it only prints the library's
// complaint about the missing folder.
bool WaylandReachable() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  return std::getenv("XDG_RUNTIME_DIR") != nullptr || (display != nullptr && display[0] == '/');
}

// Without a display SDL would fall back to drivers that draw nowhere
// (offscreen, dummy): the program would run unseen. Only drivers that show a
// window are offered; an SDL_VIDEODRIVER set by the user still wins.
void OfferOnlyVisibleDrivers() {
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    std::string name = SDL_GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
    if (name == "wayland" && !WaylandReachable()) continue;
    drivers += (drivers.empty() ? "" : ",") + name;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

uint32_t ToArgb(const uint8_t rgb[3]) {
  return 0xFF000000u | uint32_t{DacTo8Bit(rgb[0])} << 16 | uint32_t{DacTo8Bit(rgb[1])} << 8 |
         uint32_t{DacTo8Bit(rgb[2])};
}

// width x height made smaller, keeping its proportions, until it fits the
// display's usable area.
void FitDisplay(int* width, int* height) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
  long long w = *width, h = *height;
  if (w > usable.w) {
    h = h * usable.w / w;
    w = usable.w;
  }
  if (h > usable.h) {
    w = w * usable.h / h;
    h = usable.h;
  }
  *width = static_cast<int>(std::max(w, static_cast<long long>(MinimumWidth)));
  *height = static_cast<int>(std::max(h, static_cast<long long>(MinimumHeight)));
}

bool MakeTexture(SDL_Renderer* renderer, int width, int height, SDL_Texture** texture) {
  *texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               width, height);
  if (*texture == nullptr) return false;
  SDL_SetTextureScaleMode(*texture, SDL_ScaleModeNearest);  // sharp pixels, no blur
  return true;
}
}  // namespace

std::unique_ptr<SdlScreen> SdlScreen::Open(int width, int height, std::string& error) {
  std::unique_ptr<SdlScreen> screen(new SdlScreen);
  // Closing the window is a key code (27), not a request to quit as well,
  // so one close gives one code.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  OfferOnlyVisibleDrivers();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SdlReason();
    // The usual cause, said in words a user can act on.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
      error += " (no DISPLAY or WAYLAND_DISPLAY is set: run vantry in a graphical session, or "
               "draw frames without a window with vantry-render)";
    }
    return nullptr;
  }
  screen->videoStarted_ = true;
  FitDisplay(&width, &height);
  screen->window_ = SDL_CreateWindow("vantry", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (screen->window_ == nullptr) {
    error = SdlReason();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(screen->window_, MinimumWidth, MinimumHeight);
  // Vsync where the display has it; any renderer otherwise, paced by sleeping.
  screen->renderer_ = SDL_CreateRenderer(screen->window_, -1, SDL_RENDERER_PRESENTVSYNC);
  if (screen->renderer_ == nullptr) screen->renderer_ = SDL_CreateRenderer(screen->window_, -1, 0);
  if (screen->renderer_ == nullptr) {
    error = SdlReason();
    return nullptr;
  }
  SDL_StartTextInput();
  auto overlay = std::make_unique<SdlOverlay>();
  std::string why;
  if (overlay->Open(&why)) {
    screen->overlay_ = std::move(overlay);
  } else {
    std::fprintf(stderr, "vantry: the help and readout cannot be shown: %s\n", why.c_str());
  }
  return screen;
}

SdlScreen::~SdlScreen() {
  overlay_.reset();
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlScreen::Present(const ShownFrame& frame, const DacState& dac) {
  if (texture_ == nullptr || textureWidth_ != frame.width || textureHeight_ != frame.height) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    // Without a texture the window stays black; the next frame tries again.
    if (!MakeTexture(renderer_, frame.width, frame.height, &texture_)) return;
    textureWidth_ = frame.width;
    textureHeight_ = frame.height;
  }
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = ToArgb(dac.entries[i]);
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
    for (int y = 0; y < frame.height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
      const uint8_t* source = frame.pixels + static_cast<ptrdiff_t>(y) * frame.pitch;
      for (int x = 0; x < frame.width; ++x) row[x] = colours[source[x]];
    }
    SDL_UnlockTexture(texture_);
  }
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  ScreenRect r = LetterboxRect(width, height, frame.aspectWidth, frame.aspectHeight);
  SDL_Rect target = {r.x, r.y, r.w, r.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  if (overlay_ != nullptr) overlay_->Draw(renderer_, SDL_GetTicks64());
  SDL_RenderPresent(renderer_);
}

void SdlScreen::ToggleFullscreen() {
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  // Desktop fullscreen keeps the display's own mode; the image is scaled.
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlScreen::SetTitle(const char* title) { SDL_SetWindowTitle(window_, title); }

void SdlScreen::DrawableSize(int* width, int* height) const {
  *width = 0;
  *height = 0;
  SDL_GetRendererOutputSize(renderer_, width, height);
}
