// Separating planes through an edge of one polygon and a vertex of the other,
// and front-side clipping with a small tolerance that keeps points on the
// plane, so that grazing lines count as seeing.
#include "tools/mkmap/separators.h"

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

// The plane through a, b and c oriented so that `back` lies behind it and
// `front` before it; false when no such orientation exists or the plane is
// degenerate. The polygon that gave the lone vertex c is classified first:
// it is the one that most often lies on both sides. (Flipping a plane
// negates every distance exactly, so one classification serves both
// orientations.)
bool Separator(const std::array<double, 3>& a, const std::array<double, 3>& b, const std::array<double, 3>& c,
               const Polygon& back, const Polygon& front, bool pointFromFront, Plane* plane) {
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
  Sides backSides, frontSides;
  if (pointFromFront && !Classify(*plane, front, &frontSides)) return false;
  if (!Classify(*plane, back, &backSides) || backSides.allOn) return false;
  if (!pointFromFront && !Classify(*plane, front, &frontSides)) return false;
  // Back behind the plane as it is, or before it (then the plane is turned
  // round); front must lie on the other side and not wholly on the plane.
  if (backSides.allBehind) {
    if (!frontSides.allBefore || frontSides.allBehind) return false;
  } else {
    if (!frontSides.allBehind || frontSides.allBefore) return false;
    for (double& x : plane->normal) x = -x;
    plane->distance = -plane->distance;
  }
  return true;
}

// The separators through edges of `edges` and vertices of `points`.
void AddFamily(const Polygon& edges, const Polygon& points, const Polygon& source, const Polygon& pass,
               std::vector<Plane>* planes) {
  bool pointFromPass = &points == &pass;
  for (size_t i = 0; i < edges.size(); ++i) {
    const auto& a = edges[i];
    const auto& b = edges[(i + 1) % edges.size()];
    for (const auto& point : points) {
      Plane plane;
      if (Separator(a, b, point, source, pass, pointFromPass, &plane)) planes->push_back(plane);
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
