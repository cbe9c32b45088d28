// Text over the window's picture: the help (F1), the readout (F2: frame
// rate and the viewer's status line) and short notices (where a screenshot
// went). It is drawn on the window after the picture, never into the video
// memory, so frames and screenshots stay as rendered. Text goes through
// SDL2_ttf with the DejaVu Sans Mono font; without the font the window
// works as before and shows no text.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>
#include <vector>

class SdlOverlay {
 public:
  SdlOverlay() = default;
  ~SdlOverlay();
  SdlOverlay(const SdlOverlay&) = delete;
  SdlOverlay& operator=(const SdlOverlay&) = delete;

  // False with the reason when there is no text to draw with.
  bool Open(std::string* error);

  void SetHelp(const std::string& text) { helpText_ = text; }
  void ToggleHelp() { helpShown_ = !helpShown_; }
  void ToggleReadout() { readoutShown_ = !readoutShown_; }
  bool HelpShown() const { return helpShown_; }
  bool ReadoutShown() const { return readoutShown_; }
  // Lines separated by '\n'.
  void SetReadout(const std::string& text) { readout_ = text; }
  void SetNotice(const std::string& text, Uint64 until) {
    notice_ = text;
    noticeUntil_ = until;
  }

  // Draws what is shown over the output of renderer.
  void Draw(SDL_Renderer* renderer, Uint64 now);

 private:
  struct Line {
    std::string text;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
  };
  // The texture of text, made once and kept while it is shown.
  Line& Rendered(SDL_Renderer* renderer, std::vector<Line>& cache, size_t slot, const std::string& text);
  void DrawBlock(SDL_Renderer* renderer, std::vector<Line>& cache, const std::string& text, int x, int y,
                 bool centred, int outputWidth, int outputHeight);
  void Forget(std::vector<Line>& cache);

  bool ttfStarted_ = false;
  TTF_Font* font_ = nullptr;
  int fontSize_ = 0;
  SDL_Renderer* renderer_ = nullptr;  // the one the textures belong to
  std::string helpText_, readout_, notice_;
  Uint64 noticeUntil_ = 0;
  bool helpShown_ = false, readoutShown_ = false;
  std::vector<Line> help_, readoutLines_, noticeLines_;
};
