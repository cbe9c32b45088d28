// The SDL window, renderer and texture that show the 320 x 200 image.
#include "platform/sdl_screen.h"

#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/sdl_letterbox.h"

namespace {
constexpr int DefaultWidth = 960;  // 320 x 200 at 3 x 3.6
constexpr int DefaultHeight = 720;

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
}  // namespace

std::unique_ptr<SdlScreen> SdlScreen::Open(std::string& error) {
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
  screen->window_ = SDL_CreateWindow("vantry", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     DefaultWidth, DefaultHeight, SDL_WINDOW_RESIZABLE);
  if (screen->window_ == nullptr) {
    error = SdlReason();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(screen->window_, ScreenWidth, ScreenHeight);
  // Vsync where the display has it; any renderer otherwise, paced by sleeping.
  screen->renderer_ = SDL_CreateRenderer(screen->window_, -1, SDL_RENDERER_PRESENTVSYNC);
  if (screen->renderer_ == nullptr) screen->renderer_ = SDL_CreateRenderer(screen->window_, -1, 0);
  if (screen->renderer_ == nullptr) {
    error = SdlReason();
    return nullptr;
  }
  screen->texture_ = SDL_CreateTexture(screen->renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, ScreenWidth, ScreenHeight);
  if (screen->texture_ == nullptr) {
    error = SdlReason();
    return nullptr;
  }
  SDL_SetTextureScaleMode(screen->texture_, SDL_ScaleModeNearest);  // sharp pixels, no blur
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

void SdlScreen::Present(const uint8_t* video, const DacState& dac) {
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = ToArgb(dac.entries[i]);
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
    for (int y = 0; y < ScreenHeight; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
      const uint8_t* source = video + y * ScreenWidth;
      for (int x = 0; x < ScreenWidth; ++x) row[x] = colours[source[x]];
    }
    SDL_UnlockTexture(texture_);
  }
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  ScreenRect r = LetterboxRect(width, height);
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
