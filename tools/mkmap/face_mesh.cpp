// Builds face outlines with every collinear neighbour vertex inserted, splits
// faces whose outline grows too long, and shares vertices and edges.
#include "tools/mkmap/face_mesh.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

namespace {
using Point = std::array<int32_t, 3>;

// Points on each axis-parallel line: (direction, the other two coordinates)
// to the sorted coordinates along the direction.
using LineIndex = std::map<std::tuple<int, int32_t, int32_t>, std::vector<int32_t>>;

std::array<Point, 4> Corners(const CellGrid& grid, const FaceRect& rect) {
  int32_t min[2], max[2];
  FaceWorldRect(grid, rect, min, max);
  return ClockwiseCorners(rect.axis, rect.position, rect.side, min, max);
}

// All points on one line parallel to the direction share a key: for direction 1, the point (10,
// 20, 30) gives (1, 30, 10), whatever its middle coordinate.
std::tuple<int, int32_t, int32_t> LineKey(int direction, const Point& p) {
  return {direction, p[(direction + 1) % 3], p[(direction + 2) % 3]};
}

// Enters each corner under the three axis-parallel lines through it. The values end up sorted and
// free of duplicates, as the binary searches in Outline need.
LineIndex IndexCorners(const CellGrid& grid, const std::vector<FaceRect>& rects) {
  LineIndex lines;
  for (const FaceRect& rect : rects) {
    for (const Point& p : Corners(grid, rect)) {
      for (int d = 0; d < 3; ++d) lines[LineKey(d, p)].push_back(p[d]);
    }
  }
  for (auto& [key, values] : lines) {
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
  }
  return lines;
}

// Walks the four sides and inserts every other face's corner that lies strictly inside a side, so
// that neighbours along it meet at the same vertices. A side from x = 0 to 240 with a corner at
// 100 yields 0 and 100; the 240 is added as the start of the next side. The rectangle must have
// some extent both ways, or the search for the differing axis finds none.
std::vector<Point> Outline(const CellGrid& grid, const LineIndex& lines, const FaceRect& rect) {
  std::array<Point, 4> corners = Corners(grid, rect);
  std::vector<Point> outline;
  for (int i = 0; i < 4; ++i) {
    const Point& from = corners[i];
    const Point& to = corners[(i + 1) % 4];
    outline.push_back(from);
    int d = 0;
    while (from[d] == to[d]) ++d;
    // The key always exists because the index was built from the same rectangles, this one
    // included.
    const std::vector<int32_t>& values = lines.at(LineKey(d, from));
    // upper_bound at the low end and lower_bound at the high end leave out both corners, which
    // would otherwise appear twice.
    auto low = std::upper_bound(values.begin(), values.end(), std::min(from[d], to[d]));
    auto high = std::lower_bound(values.begin(), values.end(), std::max(from[d], to[d]));
    std::vector<int32_t> between(low, high);
    if (to[d] < from[d]) std::reverse(between.begin(), between.end());
    for (int32_t x : between) {
      Point p = from;
      p[d] = x;
      outline.push_back(p);
    }
  }
  return outline;
}

// Cuts the rectangle in two across its longer side (in cells); the second
// half is returned, the first stays in *rect.
FaceRect SplitRect(const CellGrid& grid, const BspTree& tree, FaceRect* rect) {
  int i = (rect->hi[0] - rect->lo[0]) >= (rect->hi[1] - rect->lo[1]) ? 0 : 1;
  FaceRect second = *rect;
  // Cells 2 to 7 give middle 4, so the halves are [2, 4) and [4, 7). The side must span at least
  // two cells, or one half would be empty.
  int32_t middle = (rect->lo[i] + rect->hi[i]) / 2;
  rect->hi[i] = middle;
  second.lo[i] = middle;
  FindFaceLeaves(grid, tree, rect);
  FindFaceLeaves(grid, tree, &second);
  return second;
}
}  // namespace

std::array<std::array<int32_t, 3>, 4> ClockwiseCorners(int axis, int32_t position, int side, const int32_t min[2],
                                                       const int32_t max[2]) {
  auto corner = [&](int32_t u, int32_t v) {
    Point p;
    p[axis] = position;
    p[FaceAxisU(axis)] = u;
    p[FaceAxisV(axis)] = v;
    return p;
  };
  // From the front of a +axis plane, (u, v) axes are right-handed, so
  // u0v0 -> u0v1 -> u1v1 -> u1v0 turns clockwise.
  std::array<Point, 4> c = {corner(min[0], min[1]), corner(min[0], max[1]), corner(max[0], max[1]),
                            corner(max[0], min[1])};
  // Swapping the second and fourth corners reverses the turn but keeps the same starting corner.
  if (side == 1) std::swap(c[1], c[3]);
  return c;
}

FaceMesh BuildFaceMesh(const CellGrid& grid, const BspTree& tree, std::vector<FaceRect>* rects) {
  std::vector<std::vector<Point>> outlines;
  // Splitting a face creates corners that can lengthen its neighbours' outlines, so the index and
  // all outlines are rebuilt until a pass splits nothing. This ends because each split leaves
  // fewer cells per face.
  for (;;) {
    LineIndex lines = IndexCorners(grid, *rects);
    outlines.clear();
    std::vector<FaceRect> next;
    bool split = false;
    for (FaceRect& rect : *rects) {
      std::vector<Point> outline = Outline(grid, lines, rect);
      bool splittable = rect.hi[0] - rect.lo[0] > 1 || rect.hi[1] - rect.lo[1] > 1;
      // A face of a single cell cannot be cut and keeps its outline, however long.
      if (static_cast<int>(outline.size()) > MaxOutlinePoints && splittable) {
        FaceRect second = SplitRect(grid, tree, &rect);
        next.push_back(rect);
        next.push_back(second);
        split = true;
      } else {
        next.push_back(rect);
        // Outlines of split faces are not stored, but the last pass splits none, so there outlines
        // and rects match one to one.
        outlines.push_back(std::move(outline));
      }
    }
    *rects = std::move(next);
    if (!split) break;
  }
  FaceMesh mesh;
  std::map<Point, int32_t> vertexIndex;
  std::map<std::pair<int32_t, int32_t>, int32_t> edgeIndex;  // (from, to) as stored
  // Edge 0 is a placeholder: a backwards reference is a negated index, and 0 has no sign to carry
  // that.
  mesh.edges.push_back({0, 0});
  for (const std::vector<Point>& outline : outlines) {
    std::vector<int32_t> indices;
    for (const Point& p : outline) {
      auto [it, inserted] = vertexIndex.emplace(p, static_cast<int32_t>(mesh.vertices.size()));
      if (inserted) mesh.vertices.push_back(p);
      indices.push_back(it->second);
    }
    mesh.firstRef.push_back(static_cast<int32_t>(mesh.edgeRefs.size()));
    mesh.refCount.push_back(static_cast<int32_t>(indices.size()));
    for (size_t i = 0; i < indices.size(); ++i) {
      int32_t from = indices[i];
      int32_t to = indices[(i + 1) % indices.size()];
      // A neighbour that already stored this edge the other way round lets it be reused with a
      // minus sign. If edge 5 runs from 2 to 8, a face going from 8 to 2 refers to it as -5.
      auto backwards = edgeIndex.find({to, from});
      if (backwards != edgeIndex.end()) {
        mesh.edgeRefs.push_back(-backwards->second);
        continue;
      }
      // If the same direction is already stored, emplace inserts nothing and returns the existing
      // edge.
      auto [it, inserted] = edgeIndex.emplace(std::make_pair(from, to), static_cast<int32_t>(mesh.edges.size()));
      if (inserted) mesh.edges.push_back({from, to});
      mesh.edgeRefs.push_back(it->second);
    }
  }
  return mesh;
}
