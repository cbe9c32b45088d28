// The frustum polygon clipper: cuts a convex polygon of ViewVertex pointers
// down to the part inside the four side planes of the view pyramid. Vertices
// that survive are passed on by pointer; crossing points come from a small
// pool that every call reuses.
#pragma once

#include <cstdint>

#include "view/projection.h"

inline constexpr int NewVertexPoolSize = 16;
inline constexpr int ClipListSize = 40;

// The clipper's working storage, owned by its caller and reused by every call.
struct ClipScratch {
  ViewVertex newVertexPool[NewVertexPoolSize];
  ViewVertex* listA[ClipListSize];
  ViewVertex* listB[ClipListSize];
  int32_t poolUsed = 0;  // records of the pool handed out by the most recent call
};

// Clips the n vertices of list against the planes whose bits are set in
// codes (the union of their clip codes). Returns the vertex count of the
// output and stores the output list in *result; the list and its new
// vertices stay valid until the next call with the same scratch. Returns 0
// without storing a list when a vertex of the output lies at or behind the
// eye, and 0 when the polygon would need more list entries or pool records
// than there are.
int32_t ClipPolygon(const ViewState& view, ClipScratch* scratch, int32_t n, ViewVertex* const* list,
                    uint32_t codes, ViewVertex* const** result);

// The point at fraction t of the way from `from` to `to`, reprojected.
void InterpolateVertex(const ViewState& view, ViewVertex* v, const ViewVertex* from,
                       const ViewVertex* to, float t);

// Fraction of the way from cur to prev at which the edge meets each plane;
// k is the view's invHalfWidth, m its invHalfHeight.
double LeftCrossing(const ViewVertex* cur, const ViewVertex* prev, double k);
double RightCrossing(const ViewVertex* cur, const ViewVertex* prev, double k);
double TopCrossing(const ViewVertex* cur, const ViewVertex* prev, double m);
double BottomCrossing(const ViewVertex* cur, const ViewVertex* prev, double m);
