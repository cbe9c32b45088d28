// Perspective-correct span drawing. The texture coordinates are computed
// exactly (one division) at a span's first pixel, after every 16 pixels and
// at its last pixel, and stepped linearly in 16.16 in between. Texels come
// from the current TextureView: a lit surface from the cache, read with its
// edges extended, or a texture's own mip level, read with wrap-around masks.
#pragma once

#include <cstdint>

#include "view/scan.h"

struct TextureView {
  uint8_t* texels;  // row 0; rows follow without gaps
  int32_t width;
  int32_t height;
};

inline constexpr int32_t ScreenRowTableSize = 768;

// The target: rowWidth bytes per row from buffer (the back buffer).
void SetScreenBuffer(uint8_t* buffer, int32_t rowWidth);

// The target's first byte, as the last SetScreenBuffer gave it.
uint8_t* ScreenBuffer();

// The view later spans read from; its fields are copied. Call it after
// GetSurface has set whether the view is a lit surface.
void SetTextureView(const TextureView& view);

// Whether the current view is a lit surface from the cache (set by GetSurface).
void SetSurfaceFromCache(bool fromCache);
bool SurfaceFromCache();

// Fills the pixels firstX .. endX - 1 of the row (firstX < endX) from the
// current Gradients and TextureView.
void DrawSpan(int32_t row, int32_t firstX, int32_t endX);

// Draws a polygon's spans, as DrawSpan would one by one. Their points are
// evaluated together, which hides the divisions' latency.
void DrawSpans(const SpanRow* spans, int32_t count);

// Writes count texels at destination, stepping the 16.16 coordinates.
void DrawSpanRun(int32_t count, uint8_t* destination, int32_t u, int32_t v, int32_t uStep,
                 int32_t vStep);

// Pixels written by DrawSpan since the count was last cleared.
uint64_t& PixelsWritten();

// Entry r of the texture row table, r from -1 to the view's height.
int32_t TextureRowTableAt(int32_t r);

// Entry r of the screen row table.
int32_t ScreenRowTableAt(int32_t r);
