// The open 320 x 200 window: the SDL video subsystem, window, renderer and
// streaming texture it owns, released in reverse order however far opening
// got.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/dac.h"
#include "platform/sdl_overlay.h"

class SdlScreen {
 public:
  // The open window, or null with SDL's reason in `error`.
  static std::unique_ptr<SdlScreen> Open(std::string& error);

  ~SdlScreen();
  SdlScreen(const SdlScreen&) = delete;
  SdlScreen& operator=(const SdlScreen&) = delete;

  // Draws the palette-indexed image with the colour table, letterboxed to
  // 4:3, the overlay over it, and presents it.
  void Present(const uint8_t* video, const DacState& dac);

  void ToggleFullscreen();

  void SetTitle(const char* title);

  // Null when there is no font to draw text with.
  SdlOverlay* Overlay() { return overlay_.get(); }

 private:
  SdlScreen() = default;

  bool videoStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::unique_ptr<SdlOverlay> overlay_;  // its textures go before the renderer
};
