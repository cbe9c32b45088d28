// Clipping by separating planes: the planes that have a source polygon on
// their back and a pass polygon on their front bound the region that lines
// through both polygons can reach beyond the pass polygon.
#pragma once

#include "tools/mkmap/portals.h"

// The part of target that some line through source and then pass could
// reach (a conservative superset: nothing reachable is removed). Empty when
// nothing is left.
Polygon ClipBySeparators(const Polygon& source, const Polygon& pass, const Polygon& target);
