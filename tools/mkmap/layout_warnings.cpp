// Finds the separate parts of the open space by joining the boxes whose
// cells meet across a cell face, and checks the light and the start point.
#include "tools/mkmap/layout_warnings.h"

#include <algorithm>
#include <numeric>
#include <sstream>

namespace {
// Builds the warning list by asking the cell grid about neighbours and single points. A union-find
// over box indices, held in one parent array, merges boxes whose cells touch; PartOfBoxes turns it
// into one root per box, and PartWarnings reports the roots that differ from the start's.
// LayoutWarnings runs that first, then looks at the light level, each model's middle and the
// viewer's default start. The start point must lie in open space, because the owner of its cell is
// used as an index.
int32_t Find(std::vector<int32_t>* parent, int32_t a) {
  // Each step also hangs the node on its grandparent, which shortens the chain for later calls.
  // With parents 3 to 2 to 1 to 0, Find of 3 links 3 to 1, then 1 to 0, and returns 0.
  while ((*parent)[a] != a) {
    (*parent)[a] = (*parent)[(*parent)[a]];
    a = (*parent)[a];
  }
  return a;
}

void Join(std::vector<int32_t>* parent, int32_t a, int32_t b) {
  // Only roots may be relinked; relinking a box in the middle of a chain would cut it off from the
  // rest of its part. If both already share a root, the final store leaves it its own parent.
  a = Find(parent, a);
  b = Find(parent, b);
  // The lower box becomes the root, so roots are the parts' first boxes.
  if (a < b) std::swap(a, b);
  (*parent)[a] = b;
}

// The cell holding point p (its upper neighbour on an axis when p lies on a
// grid plane).
int64_t CellAt(const CellGrid& grid, const double p[3]) {
  int32_t c[3];
  for (int a = 0; a < 3; ++a) {
    const std::vector<int32_t>& planes = grid.planes[a];
    // Counts the planes at or below the point. With planes 0, 64 and 128, -5 gives 0, 0 gives 1
    // and 64 gives 2, so index 0 lies below the first plane.
    c[a] = static_cast<int32_t>(std::upper_bound(planes.begin(), planes.end(), p[a]) - planes.begin());
  }
  return CellIndex(grid, c[0], c[1], c[2]);
}

// Per box: the first box of its part of the open space.
std::vector<int32_t> PartOfBoxes(const Layout& layout, const CellGrid& grid) {
  std::vector<int32_t> parent(layout.boxes.size());
  std::iota(parent.begin(), parent.end(), 0);
  // Offsets in the owner array to the next cell on each axis. They must agree with the order
  // CellIndex uses. The cast widens the product before it can overflow 32 bits.
  const int64_t step[3] = {1, grid.size[0], static_cast<int64_t>(grid.size[0]) * grid.size[1]};
  for (int32_t k = 0; k < grid.size[2]; ++k) {
    for (int32_t j = 0; j < grid.size[1]; ++j) {
      for (int32_t i = 0; i < grid.size[0]; ++i) {
        int64_t cell = CellIndex(grid, i, j, k);
        int32_t owner = grid.owner[cell];
        if (owner < 0) continue;
        const int32_t at[3] = {i, j, k};
        for (int a = 0; a < 3; ++a) {
          // Looking only at the upper neighbour is enough, since each shared face is met from its
          // lower cell. Without this test the step would run on into the next row or layer.
          if (at[a] + 1 >= grid.size[a]) continue;
          int32_t next = grid.owner[cell + step[a]];
          if (next >= 0 && next != owner) Join(&parent, owner, next);
        }
      }
    }
  }
  // A box wholly covered by later boxes owns no cell; it belongs with the
  // box that owns its first cell.
  std::vector<int32_t> part(layout.boxes.size());
  for (size_t b = 0; b < layout.boxes.size(); ++b) {
    const LayoutBox& box = layout.boxes[b];
    double inside[3];
    for (int a = 0; a < 3; ++a) inside[a] = box.min[a];
    // The minimum corner lies on grid planes, and CellAt takes the upper side there, so this is a
    // cell inside the box rather than one beside it.
    part[b] = Find(&parent, grid.owner[CellAt(grid, inside)]);
  }
  return part;
}

std::string Where(const Layout& layout, int line) {
  return line > 0 ? layout.name + ":" + std::to_string(line) : layout.name;
}

std::string PointText(const double p[3]) {
  std::ostringstream text;
  // A stream prints 24 where std::to_string would print 24.000000.
  text << p[0] << ' ' << p[1] << ' ' << p[2];
  return text.str();
}

void PartWarnings(const Layout& layout, const CellGrid& grid, const double start[3],
                  std::vector<std::string>* warnings) {
  std::vector<int32_t> part = PartOfBoxes(layout, grid);
  int32_t startPart = part[static_cast<size_t>(grid.owner[CellAt(grid, start)])];
  std::vector<int32_t> others;  // the first box of every other part, in file order
  for (size_t b = 0; b < part.size(); ++b) {
    // A box that is its own root stands for one whole part. Wholly covered boxes take another
    // box's root, so they are not counted again.
    if (part[b] == static_cast<int32_t>(b) && part[b] != startPart) others.push_back(static_cast<int32_t>(b));
  }
  if (others.empty()) return;
  // The start's own part is added back: 12 others give "13 separate parts", ten of them named and
  // "2 more" in the closing line.
  std::string count = std::to_string(others.size() + 1);
  for (size_t i = 0; i < others.size() && i < MaxNamedParts; ++i) {
    warnings->push_back(Where(layout, layout.boxes[static_cast<size_t>(others[i])].line) +
                        ": warning: the open space is in " + count +
                        " separate parts; this box begins one that the player start cannot reach (boxes are "
                        "joined only where they overlap or share part of a face)");
  }
  if (others.size() > MaxNamedParts) {
    warnings->push_back(layout.name + ": warning: and " + std::to_string(others.size() - MaxNamedParts) +
                        " more separate parts");
  }
}
}  // namespace

std::vector<std::string> LayoutWarnings(const Layout& layout, const CellGrid& grid, const double start[3],
                                        bool traceLights) {
  std::vector<std::string> warnings;
  PartWarnings(layout, grid, start, &warnings);
  if (traceLights && layout.lights.empty() && layout.ambient < DarkAmbientLevel) {
    warnings.push_back(Where(layout, layout.ambientLine) + ": warning: no light and ambient " +
                       std::to_string(layout.ambient) + (layout.ambientLine == 0 ? " (the default)" : "") +
                       ": the map will be nearly black; add a light line or raise the ambient to " +
                       std::to_string(DarkAmbientLevel) + " or more");
  }
  for (const LayoutModel& model : layout.models) {
    double middle[3];
    for (int a = 0; a < 3; ++a) middle[a] = 0.5 * (model.min[a] + model.max[a]);
    // A segment from the middle to itself tests just that one point.
    if (!SegmentOpen(grid, middle, middle)) {
      const char* what = model.kind == ModelDoor ? "door" : model.kind == ModelWall ? "wall" : "trigger";
      warnings.push_back(Where(layout, model.line) + ": warning: this " + what +
                         "'s middle is in solid space; a brush model belongs in open space, where it can be seen and "
                         "reached");
    }
  }
  const double viewerStart[3] = {500, 240, 100};
  if (!PointInsideOpen(grid, viewerStart)) {
    std::string text = ": warning: the viewer's default start (500, 240, 100) is in solid space, where "
                       "nothing can be seen; ";
    // With a start line the warning points at that line; otherwise it names the whole file and
    // prints the start that was chosen for the map.
    if (layout.hasStart) {
      warnings.push_back(Where(layout, layout.startLine) + text +
                         "open the map with 'vantry --start' to begin at this start");
    } else {
      warnings.push_back(Where(layout, 0) + text + "the map's player start is " + PointText(start) +
                         " (a 'start X Y Z' line sets it): open the map with 'vantry --start' to begin there");
    }
  }
  return warnings;
}
