// Separating planes through an edge of one polygon and a vertex of the other,
// and front-side clipping with a small tolerance that keeps points on the
// plane, so that grazing lines count as seeing.
#include "tools/mkmap/separators.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double Tolerance = 1e-3;

double Distance(const Plane& plane, const std::array<double, 3>& p) {
  return plane.normal[0] * p[0] + plane.normal[1] * p[1] + plane.normal[2] * p[2] - plane.distance;
}

// Keeps the part of polygon with Distance >= -Tolerance in *out. Returns
// false, leaving *out alone, when the whole polygon is kept.
bool ClipFront(const Polygon& polygon, const Plane& plane, Polygon* out) {
  size_t n = polygon.size();
  bool allIn = true, allOut = true;
  for (size_t i = 0; i < n; ++i) {
    double d = Distance(plane, polygon[i]) + Tolerance;
    allIn = allIn && d >= 0;
    allOut = allOut && d < 0;
  }
  if (allIn) return false;
  out->clear();
  if (allOut) return true;
  double di = Distance(plane, polygon[0]) + Tolerance;
  for (size_t i = 0; i < n; ++i) {
    size_t j = (i + 1) % n;
    double dj = Distance(plane, polygon[j]) + Tolerance;
    if (di >= 0) out->push_back(polygon[i]);
    if ((di >= 0) != (dj >= 0)) {
      double t = di / (di - dj);
      std::array<double, 3> p;
      for (int a = 0; a < 3; ++a) p[a] = polygon[i][a] + t * (polygon[j][a] - polygon[i][a]);
      out->push_back(p);
    }
    di = dj;
  }
  if (out->size() < 3) out->clear();
  return true;
}

// Where a polygon lies against a plane, from its vertices' distances.
struct Sides {
  bool allBehind = true;  // every distance <= Tolerance
  bool allBefore = true;  // every distance >= -Tolerance
  bool allOn = true;      // every distance within the tolerance
};

// False as soon as the polygon is seen to have vertices beyond the tolerance
// on both sides: no orientation of the plane can separate it then.
bool Classify(const Plane& plane, const Polygon& polygon, Sides* sides) {
  for (const auto& p : polygon) {
    double d = Distance(plane, p);
    sides->allBehind = sides->allBehind && d <= Tolerance;
    sides->allBefore = sides->allBefore && d >= -Tolerance;
    sides->allOn = sides->allOn && std::fabs(d) <= Tolerance;
    if (!sides->allBehind && !sides->allBefore) return false;
  }
  return true;
}

// True when the polygon lies on the `side` (+1: before, -1: behind) of the
// plane within the tolerance, and not wholly on it; stops at the first
// vertex on the wrong side.
bool OnOneSide(const Plane& plane, const Polygon& polygon, int side) {
  bool beyond = false;
  for (const auto& p : polygon) {
    double d = Distance(plane, p);
    if (side > 0 ? d < -Tolerance : d > Tolerance) return false;
    beyond = beyond || (side > 0 ? d > Tolerance : d < -Tolerance);
  }
  return beyond;
}

// The plane through a, b and c (false when they hardly span one).
bool PlaneThrough(const std::array<double, 3>& a, const std::array<double, 3>& b, const std::array<double, 3>& c,
                  Plane* plane) {
  double e[3], f[3];
  for (int k = 0; k < 3; ++k) {
    e[k] = b[k] - a[k];
    f[k] = c[k] - a[k];
  }
  double n[3] = {e[1] * f[2] - e[2] * f[1], e[2] * f[0] - e[0] * f[2], e[0] * f[1] - e[1] * f[0]};
  double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (length < 1e-6) return false;
  for (double& x : n) x /= length;
  *plane = Plane{{n[0], n[1], n[2]}, n[0] * a[0] + n[1] * a[1] + n[2] * a[2]};
  return true;
}

// Orients the plane so that `back` lies behind it and `front` before it;
// false when no orientation does. The polygon that gave the lone vertex is
// classified first: it is the one that most often lies on both sides, and
// once its side is known the other polygon must lie wholly on the other.
// (Turning the plane round negates every distance exactly, so the side
// found for one orientation holds for the other.)
bool Separates(const Polygon& back, const Polygon& front, bool pointFromFront, Plane* plane) {
  bool turn;  // the back lies before the plane as computed
  Sides sides;
  if (pointFromFront) {
    if (!Classify(*plane, front, &sides) || sides.allOn) return false;
    turn = !sides.allBefore;
    if (!OnOneSide(*plane, back, turn ? 1 : -1)) return false;
  } else {
    if (!Classify(*plane, back, &sides) || sides.allOn) return false;
    turn = !sides.allBehind;
    if (!OnOneSide(*plane, front, turn ? -1 : 1)) return false;
  }
  if (turn) {
    for (double& x : plane->normal) x = -x;
    plane->distance = -plane->distance;
  }
  return true;
}

// The separators through edges of `edges` and vertices of `points`. The
// planes through one edge are all computed before any is tested, so that
// their square roots and divisions overlap.
void AddFamily(const Polygon& edges, const Polygon& points, const Polygon& source, const Polygon& pass,
               std::vector<Plane>* planes) {
  bool pointFromPass = &points == &pass;
  constexpr size_t Batch = 16;
  Plane candidates[Batch];
  bool spans[Batch];
  for (size_t i = 0; i < edges.size(); ++i) {
    const auto& a = edges[i];
    const auto& b = edges[(i + 1) % edges.size()];
    for (size_t first = 0; first < points.size(); first += Batch) {
      size_t count = std::min(Batch, points.size() - first);
      for (size_t j = 0; j < count; ++j) spans[j] = PlaneThrough(a, b, points[first + j], &candidates[j]);
      for (size_t j = 0; j < count; ++j) {
        if (spans[j] && Separates(source, pass, pointFromPass, &candidates[j])) planes->push_back(candidates[j]);
      }
    }
  }
}
}  // namespace

void SeparatingPlanes(const Polygon& source, const Polygon& pass, std::vector<Plane>* planes) {
  planes->clear();
  AddFamily(source, pass, source, pass, planes);
  AddFamily(pass, source, source, pass, planes);
}

void ClipToFront(const Polygon& polygon, const std::vector<Plane>& planes, Polygon* out, Polygon* spare) {
  const Polygon* current = &polygon;
  for (const Plane& plane : planes) {
    Polygon* next = current == out ? spare : out;
    if (!ClipFront(*current, plane, next)) continue;
    current = next;
    if (current->empty()) break;
  }
  if (current != out) *out = *current;
}

bool BoxBehind(const Plane& plane, const double min[3], const double max[3]) {
  std::array<double, 3> corner;
  for (int a = 0; a < 3; ++a) corner[a] = plane.normal[a] >= 0 ? max[a] : min[a];
  return Distance(plane, corner) < -Tolerance;
}
