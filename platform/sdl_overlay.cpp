// Help, readout and notices drawn over the window (see sdl_overlay.h).
#include "platform/sdl_overlay.h"

#include <algorithm>

#ifndef VANTRY_FONT_FILE
#define VANTRY_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
#endif

namespace {
constexpr SDL_Color TextColour = {235, 235, 235, 255};
constexpr Uint8 BoxAlpha = 190;
constexpr int Padding = 8;

// A size that reads at the window's size: about 45 lines to its height.
int FontSizeFor(int outputHeight) { return std::clamp(outputHeight / 45, 11, 28); }

// Inner empty lines are kept as spacing and trailing ones dropped: "a\n\nb\n" gives "a", "" and
// "b", while text of nothing but newlines gives no lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}
}  // namespace

// Textures and font must go before TTF_Quit. The renderer must still exist here, because
// destroying it would free the textures first; SdlScreen therefore resets its overlay before its
// renderer.
SdlOverlay::~SdlOverlay() {
  Forget(help_);
  Forget(readoutLines_);
  Forget(noticeLines_);
  if (font_ != nullptr) TTF_CloseFont(font_);
  if (ttfStarted_) TTF_Quit();
}

bool SdlOverlay::Open(std::string* error) {
  if (TTF_Init() != 0) {
    *error = TTF_GetError();
    return false;
  }
  // Set before the font is tried, so the destructor balances TTF_Init even when the font is
  // missing.
  ttfStarted_ = true;
  // Opened once at a default size to find out now whether the font is there.
  fontSize_ = FontSizeFor(720);
  font_ = TTF_OpenFont(VANTRY_FONT_FILE, fontSize_);
  if (font_ == nullptr) {
    *error = std::string("cannot open the font ") + VANTRY_FONT_FILE + " (install fonts-dejavu-core)";
    return false;
  }
  return true;
}

void SdlOverlay::Forget(std::vector<Line>& cache) {
  for (Line& line : cache) {
    if (line.texture != nullptr) SDL_DestroyTexture(line.texture);
  }
  cache.clear();
}

// The slot is the line's position in its block. The returned reference holds only until a later
// call grows the cache, so DrawBlock takes the width from it at once.
SdlOverlay::Line& SdlOverlay::Rendered(SDL_Renderer* renderer, std::vector<Line>& cache, size_t slot,
                                       const std::string& text) {
  if (cache.size() <= slot) cache.resize(slot + 1);
  Line& line = cache[slot];
  if (line.texture != nullptr && line.text == text) return line;
  if (line.texture != nullptr) SDL_DestroyTexture(line.texture);
  // Replacing the whole entry clears the old texture pointer and size. If rendering then fails,
  // the line has no texture, DrawBlock skips it, and the next frame tries again.
  line = Line{text};
  if (text.empty()) return line;
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font_, text.c_str(), TextColour);
  if (surface == nullptr) return line;
  line.texture = SDL_CreateTextureFromSurface(renderer, surface);
  line.width = surface->w;
  line.height = surface->h;
  SDL_FreeSurface(surface);
  return line;
}

void SdlOverlay::DrawBlock(SDL_Renderer* renderer, std::vector<Line>& cache, const std::string& text, int x,
                           int y, bool centred, int outputWidth, int outputHeight) {
  std::vector<std::string> lines = SplitLines(text);
  if (lines.empty()) return;
  int lineHeight = TTF_FontLineSkip(font_);
  int width = 0;
  // This pass finds the widest line before the box is drawn, and also grows the cache to at least
  // lines.size() entries, which the drawing loop below relies on when it indexes it.
  for (size_t i = 0; i < lines.size(); ++i) width = std::max(width, Rendered(renderer, cache, i, lines[i]).width);
  int height = lineHeight * static_cast<int>(lines.size());
  if (centred) {
    // Clamping to 0 keeps the start of the text visible when the block is larger than the window.
    x = std::max(0, (outputWidth - width) / 2 - Padding);
    y = std::max(0, (outputHeight - height) / 2 - Padding);
  } else if (y < 0) {
    // A negative y counts up from the bottom edge: with y -1, an output height of 720 and a text
    // height of 20, the box starts at 720 - 1 - 20 - 16 = 683.
    y = std::max(0, outputHeight + y - height - 2 * Padding);
  }
  SDL_Rect box = {x, y, width + 2 * Padding, height + 2 * Padding};
  // Without blending, BoxAlpha would have no effect and the box would hide the picture behind it.
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, BoxAlpha);
  SDL_RenderFillRect(renderer, &box);
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = cache[i];
    if (line.texture == nullptr) continue;
    SDL_Rect target = {x + Padding, y + Padding + static_cast<int>(i) * lineHeight, line.width, line.height};
    SDL_RenderCopy(renderer, line.texture, nullptr, &target);
  }
}

void SdlOverlay::Draw(SDL_Renderer* renderer, Uint64 now) {
  if (font_ == nullptr) return;
  bool notice = !notice_.empty() && now < noticeUntil_;
  if (!helpShown_ && !readoutShown_ && !notice) return;
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer, &width, &height);
  int size = FontSizeFor(height);
  if (size != fontSize_ || renderer != renderer_) {
    // Another size, or another renderer's textures: made anew.
    Forget(help_);
    Forget(readoutLines_);
    Forget(noticeLines_);
    if (size != fontSize_) {
      TTF_Font* resized = TTF_OpenFont(VANTRY_FONT_FILE, size);
      // The old font is closed only once the new one is open. On failure fontSize_ keeps its old
      // value, so the next Draw that shows something tries again.
      if (resized != nullptr) {
        TTF_CloseFont(font_);
        font_ = resized;
        fontSize_ = size;
      }
    }
    renderer_ = renderer;
  }
  // Later blocks cover earlier ones, so the help ends up on top.
  if (readoutShown_) DrawBlock(renderer, readoutLines_, readout_, 0, 0, false, width, height);
  if (notice) DrawBlock(renderer, noticeLines_, notice_, 0, -1, false, width, height);
  if (helpShown_) DrawBlock(renderer, help_, helpText_, 0, 0, true, width, height);
}
