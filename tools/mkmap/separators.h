// Separating planes: the planes that have a source polygon on their back and
// a pass polygon on their front bound the region that lines through both
// polygons can reach beyond the pass polygon.
#pragma once

#include <vector>

#include "tools/mkmap/portals.h"

struct Plane {
  double normal[3];
  double distance;
};

// The planes through an edge of one polygon and a vertex of the other that
// have source behind and pass before them.
std::vector<Plane> SeparatingPlanes(const Polygon& source, const Polygon& pass);

// The part of polygon on or before every plane (with a small tolerance that
// keeps grazing points); empty when nothing is left.
Polygon ClipToFront(const Polygon& polygon, const std::vector<Plane>& planes);

// True when the box lies wholly behind the plane (beyond the tolerance).
bool BoxBehind(const Plane& plane, const double min[3], const double max[3]);
