// Face drawing: one map face onto the back buffer. Its vertices are
// transformed, projected and classified; the face is rejected when all clip
// codes share a side, clipped when any is set, then given its lit surface and
// texture gradients and scan-converted.
#pragma once

#include <cstdint>

#include "view/projection.h"

inline constexpr int FaceVertexPoolSize = 32;

// Points entry i of ClipVertexTable at slot i of the face vertex pool.
void InitClipVertexTable();

void DrawFace(int32_t face);

// Between these two calls (one frame: RenderFrame makes them) DrawFace
// prepares each map vertex once and reuses it for every face that shares it,
// and keeps for the map's later frames each face's texture frame and the
// vertex of each edge list entry. The frames drawn are the same either way.
void BeginFrameFaces();
void EndFrameFaces();

// Drops the kept texture frames: a new map is loaded (ResetFrameSets calls it).
void ForgetFaceFrames();

// The table through which every face's vertices reach the clipper.
ViewVertex* const* ClipVertexTable();

struct FaceDrawCounters {
  uint64_t submitted = 0;  // DrawFace calls
  uint64_t rejected = 0;   // all clip codes shared a side
  uint64_t clipped = 0;    // passed to the clipper
  uint64_t drawn = 0;      // reached scan conversion
};
FaceDrawCounters& FaceCounters();
