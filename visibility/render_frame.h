// Tree traversal and frame rendering. RenderFrame draws one frame into the
// back buffer: frustum, visible leaves, culling, then a walk of the marked
// nodes far side first, so that near faces overwrite far ones (there is no
// depth buffer).
#pragma once

#include <cstdint>

#include "visibility/cull.h"

// Draws the frame seen from position; SetupView must have run for it.
void RenderFrame(const float position[3]);

void DrawTree(const float position[3], const FrustumPlane planes[FrustumPlaneCount]);

void DrawNode(int32_t child);

// Draws the node's marked faces whose side is `side` and clears the marks of
// all its marked faces.
void DrawNodeFaces(int32_t node, int32_t side);

// The face drawing the walk calls: DrawFace, unless a test records the order.
using DrawFaceFunction = void (*)(int32_t face);
void SetDrawFaceFunction(DrawFaceFunction function);
