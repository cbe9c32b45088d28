#include "view/projection.h"

#include <cmath>

#include "common/fixed.h"

namespace {
// 1/z for projection: the true depth, or MinProjectDepth for a vertex just
// in front of the eye, so that it never keeps stale screen coordinates.
double ProjectionFactor(float z) {
  return 1.0 / static_cast<double>(z < MinProjectDepth ? MinProjectDepth : z);
}

uint8_t ScreenTest(const ViewVertex* v, const ViewState& view) {
  uint8_t code = 0;
  if (v->screenX < view.screenMinX) {
    code = ClipLeft;
  } else if (v->screenX > view.screenMaxX) {
    code = ClipRight;
  }
  if (v->screenY < view.screenMinY) {
    code |= ClipTop;
  } else if (v->screenY > view.screenMaxY) {
    code |= ClipBottom;
  }
  return code;
}

uint8_t PlaneTest(const ViewVertex* v, const ViewState& view) {
  double z = v->z;
  double sx = v->x * view.invHalfWidth;
  double sy = v->y * view.invHalfHeight;
  // A depth that is not a number counts as behind: such a vertex (the
  // clipper can make one from infinite view coordinates) has no screen
  // position of its own, so it must never be drawn.
  uint8_t code = !(v->z > 0) ? ClipBehind : 0;
  if (-z > sx) code |= ClipLeft;
  if (z < sx) code |= ClipRight;
  if (z < sy) code |= ClipTop;
  if (-z > sy) code |= ClipBottom;
  return code;
}

// Projects v and tells whether the screen test may judge it: at depth 16 or
// more, with both coordinates inside the range that 16.16 holds.
bool Project(const ViewState& view, ViewVertex* v) {
  if (!(v->z > 0)) return false;
  double inv = ProjectionFactor(v->z);
  double sx = v->x * inv + view.centreX;
  double sy = view.centreY - v->y * inv;
  v->screenX = ToFixed(sx);
  v->screenY = ToFixed(sy);
  return v->z >= ScreenTestDepth && std::fabs(sx) < 32768.0 && std::fabs(sy) < 32768.0;
}

void Classify(const ViewState& view, ViewVertex* v, bool screenTest) {
  v->clipCode = screenTest ? ScreenTest(v, view) : PlaneTest(v, view);
}
}  // namespace

void PrepareVertex(const ViewState& view, ViewVertex* v, const float point[3]) {
  float viewPoint[3];
  TransformPoint(view, viewPoint, point);
  v->x = viewPoint[0];
  v->y = viewPoint[1];
  v->z = viewPoint[2];
  ReprojectVertex(view, v);
}

void ReprojectVertex(const ViewState& view, ViewVertex* v) { Classify(view, v, Project(view, v)); }

void ProjectVertex(const ViewState& view, ViewVertex* v) { Project(view, v); }

void ClassifyVertex(const ViewState& view, ViewVertex* v) {
  bool screenTest = false;
  if (v->z >= ScreenTestDepth) {
    double inv = 1.0 / static_cast<double>(v->z);
    screenTest = std::fabs(v->x * inv + view.centreX) < 32768.0 &&
                 std::fabs(view.centreY - v->y * inv) < 32768.0;
  }
  Classify(view, v, screenTest);
}
