// Converts the builder's structures into file records: de-duplicated axial
// planes, nodes in tree order with their face runs, leaves with their face
// lists and boxes, the faces' outlines, and the aux (clipping) nodes.
#include "tools/mkmap/map_assembly.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <utility>

#include "tools/mkmap/map_limits.h"

namespace {
// Fills the map's record arrays from the tree, face rectangles, mesh, light and visibility data.
// AssembleMapRecords works in dependency order: planes give the indices that faces and nodes use,
// leaf boxes must exist before NodeBox can join them up the tree, and the root's box becomes the
// model's bounds. Record indices equal the builder's own indices for nodes, leaves and faces, so
// the map must arrive empty. Counts are tested with Capacity, and a failure returns false with the
// map partly filled.
bool Capacity(const char* what, size_t count, size_t limit, std::string* error) {
  if (count <= limit) return true;
  *error = std::string("the map is too large: ") + std::to_string(count) + " " + what + ", at most " +
           std::to_string(limit);
  return false;
}

// A plain cast would wrap 40000 to -25536 and turn a box inside out; clamping gives 32767.
int16_t ClampShort(int32_t v) {
  return static_cast<int16_t>(std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

// Full 32-bit corners let margins and unions be worked out before CopyBox narrows them.
struct Box {
  int32_t min[3];
  int32_t max[3];
};

// Node boxes enclose the boxes of every empty leaf below, with a margin;
// returns the enclosure without the node's margin.
Box NodeBox(const MapParts& parts, int32_t child, std::vector<Box>* nodeBoxes, const std::vector<Box>& leafBoxes,
            bool* any) {
  if (child < 0) {
    // Leaves are stored as the complement of their index: -1 is leaf 0 and -2 is leaf 1. Leaf 0 is
    // solid, so it reports no box.
    int32_t leaf = ~child;
    *any = leaf != 0;
    return leafBoxes[leaf];
  }
  const TreeNode& node = parts.tree->nodes[child];
  bool anyFront = false, anyBack = false;
  Box front = NodeBox(parts, node.children[0], nodeBoxes, leafBoxes, &anyFront);
  Box back = NodeBox(parts, node.children[1], nodeBoxes, leafBoxes, &anyBack);
  // With one side empty the other's box is taken as it is. Joining in a solid leaf's all-zero box
  // would stretch the result to the origin. If neither side has a box, the caller ignores this
  // value.
  Box box = anyFront ? front : back;
  if (anyFront && anyBack) {
    for (int a = 0; a < 3; ++a) {
      box.min[a] = std::min(front.min[a], back.min[a]);
      box.max[a] = std::max(front.max[a], back.max[a]);
    }
  }
  // The margin goes on a copy, and the box without it is returned; otherwise margins would add up
  // at every level towards the root.
  Box expanded = box;
  for (int a = 0; a < 3; ++a) {
    expanded.min[a] -= NodeBoxMargin;
    expanded.max[a] += NodeBoxMargin;
  }
  (*nodeBoxes)[child] = expanded;
  *any = anyFront || anyBack;
  return box;
}

void CopyBox(const Box& box, int16_t min[3], int16_t max[3]) {
  for (int a = 0; a < 3; ++a) {
    min[a] = ClampShort(box.min[a]);
    max[a] = ClampShort(box.max[a]);
  }
}
}  // namespace

bool AssembleMapRecords(const MapParts& parts, MapData* map, std::string* error) {
  const BspTree& tree = *parts.tree;
  const std::vector<FaceRect>& rects = *parts.rects;
  const FaceMesh& mesh = *parts.mesh;
  size_t leafCount = tree.leaves.size();
  // These counts are known at the start, so they are tested before any record is made and before
  // the loops below narrow indices to 16 bits.
  if (!Capacity("nodes", tree.nodes.size(), MaxMapNodes, error) ||
      !Capacity("leaves", leafCount, MaxMapLeaves, error) || !Capacity("faces", rects.size(), MaxMapFaces, error) ||
      !Capacity("vertices", mesh.vertices.size(), MaxMapVertices, error)) {
    return false;
  }
  // Planes, one per axis and position.
  std::map<std::pair<int, int32_t>, int32_t> planeIndex;
  std::vector<int32_t> nodePlane;
  for (const TreeNode& node : tree.nodes) {
    // emplace keeps the first entry for a repeated key. Nodes at x = 64, y = 0 and x = 64 get
    // planes 0, 1 and 0.
    auto [it, inserted] = planeIndex.emplace(std::make_pair(node.axis, node.position),
                                             static_cast<int32_t>(map->planes.size()));
    if (inserted) {
      MapPlane plane{};
      // Each normal points along the positive axis, so faces looking both ways share one plane and
      // differ only in their side.
      plane.normal[node.axis] = 1;
      plane.distance = static_cast<float>(node.position);
      plane.type = node.axis;
      map->planes.push_back(plane);
    }
    nodePlane.push_back(it->second);
  }
  // The number of planes is known only after merging, and must be tested before faces store it as
  // a short.
  if (!Capacity("planes", map->planes.size(), MaxMapPlanes, error)) return false;

  // Surface infos, one per distinct axes and texture.
  std::vector<int16_t> faceInfo;
  for (const SurfaceInfo& info : *parts.faceInfos) {
    // Infos are matched byte for byte, so axes holding 0 and -0 count as different.
    size_t i = 0;
    while (i < map->surfaceInfos.size() && std::memcmp(&map->surfaceInfos[i], &info, sizeof info) != 0) ++i;
    if (i == map->surfaceInfos.size()) map->surfaceInfos.push_back(info);
    faceInfo.push_back(static_cast<int16_t>(i));
  }

  // Faces, already grouped by node in node order.
  std::vector<int32_t> firstFace(tree.nodes.size(), 0), faceCount(tree.nodes.size(), 0);
  for (size_t f = 0; f < rects.size(); ++f) {
    const FaceRect& rect = rects[f];
    // A zero count marks the node's first face. Faces on nodes 0, 0 and 2 give node 0 the run 0 to
    // 1 and node 2 the run starting at 2; a node's faces must be adjacent or its run would take in
    // others.
    if (faceCount[rect.node] == 0) firstFace[rect.node] = static_cast<int32_t>(f);
    ++faceCount[rect.node];
    MapFace face{};
    face.planeIndex = static_cast<int16_t>(nodePlane[rect.node]);
    face.side = static_cast<int16_t>(rect.side);
    face.firstEdgeRef = mesh.firstRef[f];
    face.edgeRefCount = static_cast<int16_t>(mesh.refCount[f]);
    face.surfaceInfoIndex = faceInfo[f];
    face.styles[0] = 0;
    face.styles[1] = face.styles[2] = face.styles[3] = 255;
    // The offset is -1 for a face without light samples.
    face.lightOffset = parts.light->offsets[f];
    map->faces.push_back(face);
  }

  // Leaves with their face lists.
  std::vector<std::vector<uint16_t>> leafFaces(leafCount);
  for (size_t f = 0; f < rects.size(); ++f) {
    // A face touching several leaves is listed in each of them, in rising face order.
    for (int32_t leaf : rects[f].leaves) leafFaces[leaf].push_back(static_cast<uint16_t>(f));
  }
  std::vector<Box> leafBoxes(leafCount, Box{{0, 0, 0}, {0, 0, 0}});
  for (size_t l = 0; l < leafCount; ++l) {
    MapLeaf leaf{};
    if (l == 0) {
      leaf.contents = ContentsSolid;
    } else {
      // Leaves are boxes of cells of one class: empty, or a liquid
      // (ContentsWater, ContentsSlime, ContentsLava in LiquidKind order).
      const CellRegion& r = tree.leaves[l];
      // One cell is enough to tell the class of the whole leaf.
      int cellClass = CellClass(*parts.grid, CellIndex(*parts.grid, r.lo[0], r.lo[1], r.lo[2]));
      // Contents values count downwards, so class 1 is ContentsWater and class 3 is ContentsWater
      // - 2.
      leaf.contents = cellClass == 0 ? ContentsEmpty : ContentsWater - (cellClass - 1);
    }
    // The rows are read only when visibility data exists; -1 means the leaf has none.
    leaf.visibilityOffset = parts.visibility->empty() || l == 0 ? -1 : (*parts.visibilityRows)[l];
    if (l != 0) {
      Box& box = leafBoxes[l];
      LeafWorldBox(*parts.grid, tree.leaves[l], box.min, box.max);
      for (int a = 0; a < 3; ++a) {
        // The margin stays in leafBoxes, so the node boxes built from them include it too.
        box.min[a] -= LeafBoxMargin;
        box.max[a] += LeafBoxMargin;
      }
      CopyBox(box, leaf.boxMin, leaf.boxMax);
    }
    // The start is the list's length before this leaf's faces are added, so it must be taken ahead
    // of the insert.
    leaf.firstFaceListEntry = static_cast<uint16_t>(std::min<size_t>(map->faceList.size(), 65535));
    leaf.faceListEntryCount = static_cast<uint16_t>(leafFaces[l].size());
    map->faceList.insert(map->faceList.end(), leafFaces[l].begin(), leafFaces[l].end());
    map->leaves.push_back(leaf);
    if (!Capacity("face list entries", map->faceList.size(), MaxMapFaceListEntries, error)) return false;
  }

  // Nodes and the aux nodes that mirror them.
  std::vector<Box> nodeBoxes(tree.nodes.size());
  bool any = false;
  // The root must be a node, not a leaf, since its box is looked up by index next.
  NodeBox(parts, tree.root, &nodeBoxes, leafBoxes, &any);
  const Box& world = nodeBoxes[tree.root];
  for (size_t n = 0; n < tree.nodes.size(); ++n) {
    const TreeNode& source = tree.nodes[n];
    MapNode node{};
    node.planeIndex = nodePlane[n];
    AuxNode aux{};
    aux.planeIndex = nodePlane[n];
    for (int s = 0; s < 2; ++s) {
      int32_t child = source.children[s];
      node.children[s] = static_cast<int16_t>(child);
      // Node indices carry over because one aux node is added per node. Solid leaf 0 (child -1)
      // becomes -2, and every other leaf, liquid included, becomes -1.
      aux.children[s] = static_cast<int16_t>(child >= 0 ? child : (~child == 0 ? -2 : -1));
    }
    CopyBox(nodeBoxes[n], node.boxMin, node.boxMax);
    node.firstFace = static_cast<uint16_t>(firstFace[n]);
    node.faceCount = static_cast<uint16_t>(faceCount[n]);
    map->nodes.push_back(node);
    map->auxNodes.push_back(aux);
  }

  for (const std::array<int32_t, 3>& p : mesh.vertices) {
    map->vertices.push_back(MapVertex{{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])}});
  }
  for (const std::array<int32_t, 2>& e : mesh.edges) {
    map->edges.push_back(MapEdge{{static_cast<uint16_t>(e[0]), static_cast<uint16_t>(e[1])}});
  }
  // The list is copied whole, which keeps each face's firstEdgeRef valid.
  map->edgeList = mesh.edgeRefs;

  MapModel model{};
  for (int a = 0; a < 3; ++a) {
    // Minimums fill the first three bounds and maximums the last three, from the unclamped root
    // box with its margin.
    model.bounds[a] = static_cast<float>(world.min[a]);
    model.bounds[3 + a] = static_cast<float>(world.max[a]);
  }
  model.rootNode = tree.root;
  // The solid leaf 0 has no row, so it is left out: 50 leaves give 49.
  model.extra[0] = static_cast<int32_t>(leafCount) - 1;  // leaves with visibility rows
  model.extra[1] = 0;                                    // first face
  model.extra[2] = static_cast<int32_t>(rects.size());   // face count
  map->models.push_back(model);
  return true;
}
