#include "view/clip.h"

#include "view/view_state.h"

namespace {
ViewVertex newVertexPool[NewVertexPoolSize];
ViewVertex* clipListA[ClipListSize];
ViewVertex* clipListB[ClipListSize];
int32_t poolUsed = 0;

using Crossing = double (*)(const ViewVertex*, const ViewVertex*);

struct ClipPlane {
  uint8_t bit;
  Crossing crossing;
};

const ClipPlane clipPlanes[4] = {
    {ClipLeft, LeftCrossing},
    {ClipRight, RightCrossing},
    {ClipTop, TopCrossing},
    {ClipBottom, BottomCrossing},
};
}  // namespace

double LeftCrossing(const ViewVertex* cur, const ViewVertex* prev) {
  double k = View().invHalfWidth;
  double numerator = -(cur->x * k + cur->z);
  double denominator = (static_cast<double>(prev->x) - cur->x) * k + prev->z - cur->z;
  return numerator / denominator;
}

double RightCrossing(const ViewVertex* cur, const ViewVertex* prev) {
  double k = View().invHalfWidth;
  double numerator = cur->z - cur->x * k;
  double denominator = (static_cast<double>(prev->x) - cur->x) * k - prev->z + cur->z;
  return numerator / denominator;
}

double TopCrossing(const ViewVertex* cur, const ViewVertex* prev) {
  double m = View().invHalfHeight;
  double numerator = cur->z - cur->y * m;
  double denominator = (static_cast<double>(prev->y) - cur->y) * m - prev->z + cur->z;
  return numerator / denominator;
}

double BottomCrossing(const ViewVertex* cur, const ViewVertex* prev) {
  double m = View().invHalfHeight;
  double numerator = -(cur->y * m + cur->z);
  double denominator = (static_cast<double>(prev->y) - cur->y) * m + prev->z - cur->z;
  return numerator / denominator;
}

void InterpolateVertex(ViewVertex* v, const ViewVertex* from, const ViewVertex* to, float t) {
  v->x = static_cast<float>((static_cast<double>(to->x) - from->x) * t + from->x);
  v->y = static_cast<float>((static_cast<double>(to->y) - from->y) * t + from->y);
  v->z = static_cast<float>((static_cast<double>(to->z) - from->z) * t + from->z);
  ReprojectVertex(v);
}

int32_t ClipPolygon(int32_t n, ViewVertex* const* list, uint32_t codes, ViewVertex* const** result) {
  poolUsed = 0;
  ViewVertex* const* current = list;
  for (const ClipPlane& plane : clipPlanes) {
    if ((codes & plane.bit) == 0) continue;
    ViewVertex** out = current == clipListA ? clipListB : clipListA;
    int32_t m = 0;
    int32_t prev = n - 1;
    for (int32_t i = 0; i < n; ++i) {
      ViewVertex* p = current[prev];
      ViewVertex* c = current[i];
      if ((p->clipCode & plane.bit) == 0) {
        if (m == ClipListSize) return 0;
        out[m++] = p;
      }
      if (((p->clipCode ^ c->clipCode) & plane.bit) != 0) {
        if (m == ClipListSize || poolUsed == NewVertexPoolSize) return 0;
        float t = static_cast<float>(plane.crossing(c, p));
        ViewVertex* v = &newVertexPool[poolUsed++];
        InterpolateVertex(v, c, p, t);
        out[m++] = v;
      }
      prev = i;
    }
    current = out;
    n = m;
  }
  for (int32_t i = 0; i < n; ++i) {
    if (current[i]->clipCode & ClipBehind) return 0;
  }
  *result = current;
  return n;
}

int32_t ClipPoolRecordsUsed() { return poolUsed; }
