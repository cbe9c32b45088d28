// Separating planes: the planes that have a source polygon on their back and
// a pass polygon on their front bound the region that lines through both
// polygons can reach beyond the pass polygon. The functions write into
// buffers the caller keeps, so that the flow allocates nothing per step.
#pragma once

#include <vector>

#include "tools/mkmap/portals.h"

struct Plane {
  double normal[3];
  double distance;
};

// Replaces *planes with the planes through an edge of one polygon and a
// vertex of the other that have source behind and pass before them.
void SeparatingPlanes(const Polygon& source, const Polygon& pass, std::vector<Plane>* planes);

// Writes to *out the part of polygon on or before every plane (with a small
// tolerance that keeps grazing points); empty when nothing is left. *spare
// is a second buffer; neither may be polygon itself.
void ClipToFront(const Polygon& polygon, const std::vector<Plane>& planes, Polygon* out, Polygon* spare);

// True when the box lies wholly behind the plane (beyond the tolerance).
bool BoxBehind(const Plane& plane, const double min[3], const double max[3]);
