/*
 * Cuts a polygon one plane at a time, each pass reading the list the previous one wrote. Passes
 * alternate between the two scratch lists, and each edge that crosses a plane takes a new vertex
 * from the pool, placed by that plane's crossing function and InterpolateVertex. Sides are decided
 * from clipCode bits alone, so the codes must match the coordinates before the call.
 */
#include "view/clip.h"

namespace {
using Crossing = double (*)(const ViewVertex*, const ViewVertex*, double);

struct ClipPlane {
  uint8_t bit;
  Crossing crossing;
  bool across;  // left or right: the factor is invHalfWidth, else invHalfHeight
};

const ClipPlane clipPlanes[4] = {
    {ClipLeft, LeftCrossing, true},
    {ClipRight, RightCrossing, true},
    {ClipTop, TopCrossing, false},
    {ClipBottom, BottomCrossing, false},
};
}  // namespace

// Solves x * k + z = 0 along the edge. With k = 0.00625, cur at x = -200, z = 1 and prev at x =
// -100, z = 1, the result is 0.25 / 0.625 = 0.4, which lands at x = -160.
double LeftCrossing(const ViewVertex* cur, const ViewVertex* prev, double k) {
  double numerator = -(cur->x * k + cur->z);
  double denominator = (static_cast<double>(prev->x) - cur->x) * k + prev->z - cur->z;
  return numerator / denominator;
}

double RightCrossing(const ViewVertex* cur, const ViewVertex* prev, double k) {
  double numerator = cur->z - cur->x * k;
  double denominator = (static_cast<double>(prev->x) - cur->x) * k - prev->z + cur->z;
  return numerator / denominator;
}

double TopCrossing(const ViewVertex* cur, const ViewVertex* prev, double m) {
  double numerator = cur->z - cur->y * m;
  double denominator = (static_cast<double>(prev->y) - cur->y) * m - prev->z + cur->z;
  return numerator / denominator;
}

double BottomCrossing(const ViewVertex* cur, const ViewVertex* prev, double m) {
  double numerator = -(cur->y * m + cur->z);
  double denominator = (static_cast<double>(prev->y) - cur->y) * m + prev->z - cur->z;
  return numerator / denominator;
}

void InterpolateVertex(const ViewState& view, ViewVertex* v, const ViewVertex* from,
                       const ViewVertex* to, float t) {
  v->x = static_cast<float>((static_cast<double>(to->x) - from->x) * t + from->x);
  v->y = static_cast<float>((static_cast<double>(to->y) - from->y) * t + from->y);
  v->z = static_cast<float>((static_cast<double>(to->z) - from->z) * t + from->z);
  ReprojectVertex(view, v);
}

int32_t ClipPolygon(const ViewState& view, ClipScratch* scratch, int32_t n, ViewVertex* const* list,
                    uint32_t codes, ViewVertex* const** result) {
  int32_t& poolUsed = scratch->poolUsed;
  poolUsed = 0;
  ViewVertex* const* current = list;
  for (const ClipPlane& plane : clipPlanes) {
    if ((codes & plane.bit) == 0) continue;
    ViewVertex** out = current == scratch->listA ? scratch->listB : scratch->listA;
    const double factor = plane.across ? view.invHalfWidth : view.invHalfHeight;
    int32_t m = 0;
    int32_t prev = n - 1;
    for (int32_t i = 0; i < n; ++i) {
      ViewVertex* p = current[prev];
      ViewVertex* c = current[i];
      // Putting prev out before its crossing keeps the vertex order: a triangle 0, 1, 2 with only
      // 1 outside becomes 2, 0 and two new vertices.
      if ((p->clipCode & plane.bit) == 0) {
        if (m == ClipListSize) return 0;
        out[m++] = p;
      }
      if (((p->clipCode ^ c->clipCode) & plane.bit) != 0) {
        if (m == ClipListSize || poolUsed == NewVertexPoolSize) return 0;
        float t = static_cast<float>(plane.crossing(c, p, factor));
        ViewVertex* v = &scratch->newVertexPool[poolUsed++];
        // Later passes read the clipCode of v, which InterpolateVertex leaves to ReprojectVertex.
        InterpolateVertex(view, v, c, p, t);
        out[m++] = v;
      }
      prev = i;
    }
    current = out;
    n = m;
  }
  // Tested last, so a vertex behind the eye that the side planes have already cut off does not
  // reject the polygon.
  for (int32_t i = 0; i < n; ++i) {
    if (current[i]->clipCode & ClipBehind) return 0;
  }
  *result = current;
  return n;
}
