// Sky: a sky face's pixels show the sky, not the face. The view ray of each
// pixel picks a point of a far dome above the camera, flattened to a third
// of its width in height: the ray's direction (x, y, 3 z), made unit length,
// gives texture coordinates SkyDomeScale x and SkyDomeScale y. Two layers
// of the sky texture lie on the dome, the near one (the texture's left half,
// its index 0 clear) over the far one (the right half), each drifting with
// the frame number at its own speed. Where the camera stands does not
// matter, only where it looks.
//
// The coordinates are computed exactly at a span's first pixel, after every
// 16 pixels and at its last pixel, with additions, multiplications,
// divisions and a square root in a fixed order (each correctly rounded, so
// every platform gets the same bits), and stepped in 16.16 in between, as
// the other spans are.
#pragma once

#include <cstdint>

#include "texture/gradients.h"
#include "texture/span.h"
#include "view/frame_geometry.h"
#include "view/view_state.h"

inline constexpr int32_t SkyLayerSize = 128;  // each layer is 128 x 128 texels
inline constexpr double SkyDomeScale = 256;

// A sky texture ready to draw: each layer's texels as shown, and which of
// the near layer's texels are clear (index 0 in the texture).
struct SkyTexture {
  uint8_t far[SkyLayerSize * SkyLayerSize];
  uint8_t near[SkyLayerSize * SkyLayerSize];
  uint8_t nearClear[SkyLayerSize * SkyLayerSize];
};

// From a 256 x 128 texture's level 0 (rows of 256 texels), each texel shown
// through `row`, 256 bytes of the colour map.
void PrepareSkyTexture(SkyTexture* sky, const uint8_t* level0, const uint8_t* row);

// The world direction of the view ray through pixel (x, y) as three affine
// functions in the form of a Gradients record: direction x is (x uStepX +
// uBase) + y uStepY, direction y the v values, direction z the q values.
// The direction is forward + ((x - centreX) / viewScaleX) right + ((centreY
// - y) / viewScaleY) up.
Gradients SkyDirections(const ViewState& view, const FrameGeometry& frame);

// The dome's texture coordinates (U, V) of pixel (x, y), in texels.
void EvaluateSkyPoint(const Gradients& directions, int32_t x, int32_t y, double* u, double* v);

// How far each layer has drifted at frame `frame` (70 frames a second), in
// 16.16 texels, added to both coordinates: the near layer 12 texels a
// second, the far one 6.
struct SkyDrift {
  int32_t near;
  int32_t far;
};
SkyDrift SkyDriftAt(uint32_t frame);

// Draws spans of a sky face: source.texels is a SkyTexture and
// source.motion holds the drift (near, far). Returns the pixels written.
int64_t DrawSkySpans(const SpanTarget& target, const SpanSource& source, const Gradients& directions,
                     const SpanRow* spans, int32_t count);
