// The open window: the SDL video subsystem, window, renderer and the
// streaming texture of the frame's size that it owns, released in reverse
// order however far opening got.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/dac.h"
#include "platform/platform.h"
#include "platform/sdl_overlay.h"

class SdlScreen {
 public:
  // The open window, at about width x height (within the display), or null
  // with SDL's reason in `error`.
  static std::unique_ptr<SdlScreen> Open(int width, int height, std::string& error);

  ~SdlScreen();
  SdlScreen(const SdlScreen&) = delete;
  SdlScreen& operator=(const SdlScreen&) = delete;

  // Draws the palette-indexed frame with the colour table, letterboxed to
  // its proportions, the overlay over it, and presents it.
  void Present(const ShownFrame& frame, const DacState& dac);

  // The window's drawable area in pixels.
  void DrawableSize(int* width, int* height) const;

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
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  std::unique_ptr<SdlOverlay> overlay_;  // its textures go before the renderer
};
