// Counts what the map will hold and, when a count is over its limit, finds
// the box at which the running count in file order passes it.
#include "tools/mkmap/map_limits.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {
// Floor and ceiling of a / b for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// The planes one axis of the grid gets from a growing set of boxes: the box
// coordinates and the face split lines strictly between the lowest and the
// highest of them.
struct AxisPlaneCount {
  std::set<int32_t> coordinates;
  int64_t splitCoordinates = 0;  // coordinates that are split lines

  void Add(int32_t x) {
    if (coordinates.insert(x).second && x % FaceSplitSpacing == 0) ++splitCoordinates;
  }
  int64_t Planes() const {
    int64_t low = *coordinates.begin(), high = *coordinates.rbegin();
    int64_t splits = low < high ? CeilDiv(high, FaceSplitSpacing) - FloorDiv(low, FaceSplitSpacing) - 1 : 0;
    int64_t shared = splitCoordinates - (low % FaceSplitSpacing == 0 ? 1 : 0) -
                     (high != low && high % FaceSplitSpacing == 0 ? 1 : 0);
    return static_cast<int64_t>(coordinates.size()) + splits - shared;
  }
};

int32_t OwnerOfRect(const CellGrid& grid, const FaceRect& rect) {
  int32_t cell[3];
  cell[rect.axis] = rect.side == 0 ? rect.split : rect.split - 1;
  cell[FaceAxisU(rect.axis)] = rect.lo[0];
  cell[FaceAxisV(rect.axis)] = rect.lo[1];
  return grid.owner[CellIndex(grid, cell[0], cell[1], cell[2])];
}

// True when the count is within limit; otherwise *error names the box at
// which the running count per box (charged[i]: the box of item i) passes it.
bool Within(const Layout& layout, const char* what, const std::vector<int32_t>& charged, size_t limit,
            const char* hint, std::string* error) {
  if (charged.size() <= limit) return true;
  std::vector<size_t> perBox(layout.boxes.size(), 0);
  for (int32_t box : charged) ++perBox[static_cast<size_t>(box)];
  size_t running = 0;
  size_t box = 0;
  while (box + 1 < perBox.size() && running + perBox[box] <= limit) running += perBox[box++];
  running += perBox[box];
  std::string count = std::to_string(charged.size()) + " " + what;
  std::string share = perBox[box] > limit ? "this box alone makes " + std::to_string(perBox[box])
                                          : "the boxes up to this one make " + std::to_string(running);
  *error = layout.name + ":" + std::to_string(layout.boxes[box].line) + ": the map is too large: " + count +
           ", at most " + std::to_string(limit) + " (" + share + ")" + hint;
  return false;
}

const char* const faceHint = "; faces are cut into pieces of at most 240 units";
}  // namespace

bool CheckGridSize(const Layout& layout, std::string* error) {
  AxisPlaneCount axes[3];
  auto tooLarge = [&](int line, const char* what) {
    *error = layout.name + ":" + std::to_string(line) + ": the layout is too large to build: its boxes make " +
             std::to_string(GridCellCount(layout)) + " grid cells, more than " + std::to_string(MaxGridCells) +
             ", from this " + what + " on; use fewer distinct box coordinates";
    return false;
  };
  for (const LayoutBox& box : layout.boxes) {
    int64_t cells = 1;
    for (int a = 0; a < 3; ++a) {
      axes[a].Add(box.min[a]);
      axes[a].Add(box.max[a]);
      cells *= axes[a].Planes() + 1;
    }
    if (cells > MaxGridCells) return tooLarge(box.line, "box");
  }
  // Liquid coordinates beyond the boxes are moved to their outermost planes.
  for (const LayoutLiquid& liquid : layout.liquids) {
    int64_t cells = 1;
    for (int a = 0; a < 3; ++a) {
      int32_t low = *axes[a].coordinates.begin(), high = *axes[a].coordinates.rbegin();
      axes[a].Add(std::clamp(liquid.min[a], low, high));
      axes[a].Add(std::clamp(liquid.max[a], low, high));
      cells *= axes[a].Planes() + 1;
    }
    if (cells > MaxGridCells) return tooLarge(liquid.line, "liquid");
  }
  return true;
}

bool CheckTreeLimits(const Layout& layout, const CellGrid& grid, const BspTree& tree,
                     const std::vector<FaceRect>& rects, std::string* error) {
  std::vector<int32_t> leaves{0};  // the solid leaf is charged to the first box
  for (size_t l = 1; l < tree.leaves.size(); ++l) {
    const CellRegion& r = tree.leaves[l];
    leaves.push_back(grid.owner[CellIndex(grid, r.lo[0], r.lo[1], r.lo[2])]);
  }
  std::vector<int32_t> nodes(tree.nodes.size(), -1);
  std::vector<int32_t> faces;
  for (const FaceRect& rect : rects) {
    faces.push_back(OwnerOfRect(grid, rect));
    if (nodes[rect.node] < 0) nodes[rect.node] = faces.back();
  }
  // Every node carries a face; the guard keeps a charge valid regardless.
  for (int32_t& box : nodes) box = box < 0 ? 0 : box;
  return Within(layout, "nodes", nodes, MaxMapNodes, "", error) &&
         Within(layout, "leaves", leaves, MaxMapLeaves, "", error) &&
         Within(layout, "faces", faces, MaxMapFaces, faceHint, error);
}

bool CheckMeshLimits(const Layout& layout, const CellGrid& grid, const std::vector<FaceRect>& rects,
                     const FaceMesh& mesh, std::string* error) {
  std::vector<int32_t> faces, entries;
  std::vector<int32_t> vertices(mesh.vertices.size(), -1);
  for (size_t f = 0; f < rects.size(); ++f) {
    int32_t box = OwnerOfRect(grid, rects[f]);
    faces.push_back(box);
    entries.insert(entries.end(), rects[f].leaves.size(), box);
    for (int32_t k = 0; k < mesh.refCount[f]; ++k) {
      int32_t r = mesh.edgeRefs[mesh.firstRef[f] + k];
      int32_t v = r >= 0 ? mesh.edges[r][0] : mesh.edges[-r][1];
      if (vertices[v] < 0) vertices[v] = box;
    }
  }
  for (int32_t& box : vertices) box = box < 0 ? 0 : box;
  return Within(layout, "faces", faces, MaxMapFaces, faceHint, error) &&
         Within(layout, "vertices", vertices, MaxMapVertices, "", error) &&
         Within(layout, "face list entries", entries, MaxMapFaceListEntries, "", error);
}
