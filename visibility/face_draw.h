// Face drawing: one map face into the frame. Its vertices are transformed,
// projected and classified; the face is rejected when all clip codes share a
// side, clipped when any is set, then given its surface and texture
// gradients and submitted to the frame's work, which scan-converts and
// fills it.
#pragma once

#include <cstdint>
#include <vector>

#include "texture/gradients.h"
#include "view/clip.h"
#include "view/projection.h"
#include "visibility/frame_view.h"

inline constexpr int FaceVertexPoolSize = 32;

struct FaceDrawCounters {
  uint64_t submitted = 0;  // DrawFace calls
  uint64_t rejected = 0;   // all clip codes shared a side
  uint64_t clipped = 0;    // passed to the clipper
  uint64_t drawn = 0;      // reached scan conversion
};

// A vertex prepared in the frame under way, by map vertex. The faces of a
// frame share most of their vertices, and what PrepareVertex makes of one
// depends only on its position and the view, so each is prepared once per
// frame and the faces point at it.
struct FrameVertex {
  ViewVertex vertex;
  uint32_t preparedIn;  // the frame it was prepared in (frame numbers from 1)
};

// A copy of the point a face's mip level is chosen from, kept per face so
// that choosing it reads one entry instead of three tables.
struct FaceMipPoint {
  float point[3];
};

// What face drawing keeps: the vertex pool and clipper storage of the face
// under way, the frame's prepared vertices, and for the map each edge list
// entry's vertex, each face's mip level point and its texture frame (the
// view-independent part of its gradients, worked out the first time the
// face is drawn).
struct FaceDrawState {
  ViewVertex vertexPool[FaceVertexPoolSize];
  ViewVertex* clipVertexTable[FaceVertexPoolSize];  // entry i: slot i of the pool
  ClipScratch clip;
  std::vector<FrameVertex> frameVertices;
  uint32_t vertexFrame = 0;   // the frame the prepared vertices belong to; 0: none
  bool keepVertices = false;  // whether a frame is under way
  std::vector<int32_t> vertexOfRef;
  std::vector<FaceTextureFrame> textureFrames;
  std::vector<uint8_t> textureFrameReady;
  std::vector<FaceMipPoint> mipPoints;  // per face: the point its mip level is chosen from
  FaceDrawCounters counters;
};

// Sizes the state for the map and forgets what was kept for another.
void ResetFaceDrawState(FaceDrawState* state, const MapData& map);

// Between these two calls (one frame) DrawFace prepares each map vertex once
// and reuses it for every face that shares it. A face drawn outside a frame
// uses the vertex pool. The frames drawn are the same either way.
void BeginFrameFaces(FaceDrawState* state);
void EndFrameFaces(FaceDrawState* state);

struct Renderer;

// Draws face `face` into the frame.
void DrawFace(Renderer* renderer, const FrameView& frame, int32_t face);
