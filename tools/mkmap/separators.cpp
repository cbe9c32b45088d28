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

// Keeps the part of polygon with Distance >= -Tolerance.
Polygon ClipFront(const Polygon& polygon, const Plane& plane) {
  size_t n = polygon.size();
  std::vector<double> d(n);
  bool allIn = true, allOut = true;
  for (size_t i = 0; i < n; ++i) {
    d[i] = Distance(plane, polygon[i]) + Tolerance;
    allIn = allIn && d[i] >= 0;
    allOut = allOut && d[i] < 0;
  }
  if (allIn) return polygon;
  if (allOut) return {};
  Polygon result;
  for (size_t i = 0; i < n; ++i) {
    size_t j = (i + 1) % n;
    if (d[i] >= 0) result.push_back(polygon[i]);
    if ((d[i] >= 0) != (d[j] >= 0)) {
      double t = d[i] / (d[i] - d[j]);
      std::array<double, 3> p;
      for (int a = 0; a < 3; ++a) p[a] = polygon[i][a] + t * (polygon[j][a] - polygon[i][a]);
      result.push_back(p);
    }
  }
  if (result.size() < 3) return {};
  return result;
}

// The plane through a, b and c oriented so that `back` lies behind it and
// `front` before it; false when no such orientation exists or the plane is
// degenerate.
bool Separator(const std::array<double, 3>& a, const std::array<double, 3>& b, const std::array<double, 3>& c,
               const Polygon& back, const Polygon& front, Plane* plane) {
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
  bool backAllBehind = true, backAllBefore = true, backOnPlane = true;
  for (const auto& p : back) {
    double d = Distance(*plane, p);
    backAllBehind = backAllBehind && d <= Tolerance;
    backAllBefore = backAllBefore && d >= -Tolerance;
    backOnPlane = backOnPlane && std::fabs(d) <= Tolerance;
  }
  if (backOnPlane || (!backAllBehind && !backAllBefore)) return false;
  if (!backAllBehind) {
    for (double& x : plane->normal) x = -x;
    plane->distance = -plane->distance;
  }
  bool frontOnPlane = true;
  for (const auto& p : front) {
    double d = Distance(*plane, p);
    if (d < -Tolerance) return false;
    frontOnPlane = frontOnPlane && d <= Tolerance;
  }
  return !frontOnPlane;
}

// The separators through edges of `edges` and vertices of `points`.
void AddFamily(const Polygon& edges, const Polygon& points, const Polygon& source, const Polygon& pass,
               std::vector<Plane>* planes) {
  for (size_t i = 0; i < edges.size(); ++i) {
    const auto& a = edges[i];
    const auto& b = edges[(i + 1) % edges.size()];
    for (const auto& point : points) {
      Plane plane;
      if (Separator(a, b, point, source, pass, &plane)) planes->push_back(plane);
    }
  }
}
}  // namespace

std::vector<Plane> SeparatingPlanes(const Polygon& source, const Polygon& pass) {
  std::vector<Plane> planes;
  AddFamily(source, pass, source, pass, &planes);
  AddFamily(pass, source, source, pass, &planes);
  return planes;
}

Polygon ClipToFront(const Polygon& polygon, const std::vector<Plane>& planes) {
  Polygon clipped = polygon;
  for (const Plane& plane : planes) {
    if (clipped.empty()) break;
    clipped = ClipFront(clipped, plane);
  }
  return clipped;
}

bool BoxBehind(const Plane& plane, const double min[3], const double max[3]) {
  std::array<double, 3> corner;
  for (int a = 0; a < 3; ++a) corner[a] = plane.normal[a] >= 0 ? max[a] : min[a];
  return Distance(plane, corner) < -Tolerance;
}
