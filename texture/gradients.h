// Mip level choice and texture gradients, computed once per drawn face.
//
// For a planar face, u/z, v/z and 1/z are affine in the screen position; the
// Gradients record holds the three functions (up to one common factor), so
// span drawing turns a pixel into texture coordinates with one division:
// U = (uBase + uStepX x + uStepY y) / (qBase + qStepX x + qStepY y), and V
// likewise, in texels of the face's current TextureView.
#pragma once

#include <cstdint>

#include "map/map_data.h"
#include "view/view_state.h"

struct Gradients {
  double uBase;
  double uStepX;
  double uStepY;
  double vBase;
  double vStepX;
  double vStepY;
  double qBase;
  double qStepX;
  double qStepY;
};

// The record of the nine values in their order.
Gradients LoadGradients(const double values[9]);

// 0 to 3, from the squared distance to the first vertex of the face's first
// edge as stored: in the classic frame below 256 units level 0, below 512
// level 1, below 1024 level 2, beyond level 3. A finer frame (mipFactor m
// other than 1) divides the squared distance by m squared first.
int32_t ChooseMipLevel(const MapData& map, const ViewState& view, double mipFactor, int32_t face);

// The point ChooseMipLevel measures from, and the choice from a point: a
// caller that draws a face in many frames may keep the point.
const float* MipLevelPoint(const MapData& map, int32_t face);
int32_t ChooseMipLevelAt(const ViewState& view, double mipFactor, const float point[3]);

// The Gradients of a face drawn at level mip from a view whose texel (0, 0)
// has the level-0 texture coordinates (uOrigin, vOrigin).
Gradients SetupGradients(const MapData& map, const ViewState& view, int32_t face,
                         int32_t surfaceInfo, int32_t mip, float uOrigin, float vOrigin);

// The part of a face's gradients that the view does not change, in world
// space: the texture axes slid along their cross product into the plane
// through the origin parallel to the face, and the point of the face's plane
// on that line through the origin, whose texture coordinates are the
// offsets. SetupGradients is the two calls below; a caller that draws a face
// in many frames may keep the frame.
struct FaceTextureFrame {
  float s[3];
  float t[3];
  float origin[3];
};
void ComputeFaceTextureFrame(const MapData& map, FaceTextureFrame* frame, int32_t face,
                             int32_t surfaceInfo);
Gradients SetupGradientsFromFrame(const MapData& map, const ViewState& view,
                                  const FaceTextureFrame& frame, int32_t surfaceInfo, int32_t mip,
                                  float uOrigin, float vOrigin);

// The nine values for a surface origin o and texel steps s (along u) and t
// (along v), all in view space, at level mip, with the screen origin moved
// from the view's centre (centreX, centreY) to pixel (0, 0).
void ComputeGradients(double g[9], const float o[3], const float s[3], const float t[3], int32_t mip,
                      double centreX, double centreY);

// out = a x b, each component stored as f32.
void CrossVectors(float out[3], const float a[3], const float b[3]);
