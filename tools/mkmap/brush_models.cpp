// Builds the brush models' faces and records: a box's tree is a chain of six
// nodes, one per side, each with the faces of that side; the outside of
// every side is the model's empty leaf and the inside of the last is the
// solid leaf 0.
#include "tools/mkmap/brush_models.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <utility>

#include "tools/mkmap/cell_grid.h"
#include "tools/mkmap/face_mesh.h"
#include "tools/mkmap/face_rects.h"
#include "tools/mkmap/map_assembly.h"
#include "tools/mkmap/map_limits.h"

namespace {
// The face split lines strictly inside lo..hi, with lo and hi around them.
std::vector<int32_t> Cuts(int32_t lo, int32_t hi) {
  std::vector<int32_t> cuts{lo};
  // The first multiple of the spacing above lo. floor rounds down for negative values too: lo = -1
  // gives first = 0, where integer division would give 1 and miss the cut at 0. A lo that is
  // itself a multiple moves on to the next one, so it is not listed twice.
  int32_t first = static_cast<int32_t>(std::floor(static_cast<double>(lo) / FaceSplitSpacing)) + 1;
  // Stops before hi, which is added once below; a cut at hi would make a face of no width.
  for (int32_t m = first * FaceSplitSpacing; m < hi; m += FaceSplitSpacing) cuts.push_back(m);
  cuts.push_back(hi);
  return cuts;
}

// Holds a value at the end of the 16-bit range instead of letting it wrap to the other sign: 32770
// becomes 32767.
int16_t ClampShort(int32_t v) {
  return static_cast<int16_t>(std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

void CopyBox(const LayoutModel& model, int32_t margin, int16_t min[3], int16_t max[3]) {
  for (int a = 0; a < 3; ++a) {
    min[a] = ClampShort(model.min[a] - margin);
    max[a] = ClampShort(model.max[a] + margin);
  }
}

std::string TooLarge(const Layout& layout, const LayoutModel& model, const char* what, size_t count, size_t limit) {
  return layout.name + ":" + std::to_string(model.line) + ": the map is too large: " + std::to_string(count) + " " +
         what + " with the brush models up to this one, at most " + std::to_string(limit);
}
}  // namespace

// The order of the result matters: by model, then by node, then by row and column.
// AppendBrushModels walks the list once from front to back, and its infos and lightOffsets are
// matched to the faces by position.
std::vector<ModelFace> BuildModelFaces(const Layout& layout) {
  std::vector<ModelFace> faces;
  for (size_t m = 0; m < layout.models.size(); ++m) {
    const LayoutModel& model = layout.models[m];
    for (int32_t node = 0; node < 6; ++node) {
      // Nodes 0 to 5 are the low and high sides of x, y and z in turn: node 3 has axis 1 and is
      // the high y side.
      int axis = node / 2;
      bool low = node % 2 == 0;  // the side at X0 (Y0, Z0) is seen from the back of its plane
      int u = FaceAxisU(axis), v = FaceAxisV(axis);
      std::vector<int32_t> cu = Cuts(model.min[u], model.max[u]), cv = Cuts(model.min[v], model.max[v]);
      // Neighbouring cuts bound one face, so 3 cuts along u and 2 along v give 2 faces.
      for (size_t j = 0; j + 1 < cv.size(); ++j) {
        for (size_t i = 0; i + 1 < cu.size(); ++i) {
          ModelFace face{};
          face.model = static_cast<int32_t>(m);
          face.node = node;
          face.axis = axis;
          face.position = low ? model.min[axis] : model.max[axis];
          face.side = low ? 1 : 0;
          face.min[0] = cu[i];
          face.max[0] = cu[i + 1];
          face.min[1] = cv[j];
          face.max[1] = cv[j + 1];
          face.texture = model.texture;
          faces.push_back(face);
        }
      }
    }
  }
  return faces;
}

std::array<std::array<int32_t, 3>, 4> ModelFaceOutline(const ModelFace& face) {
  return ClockwiseCorners(face.axis, face.position, face.side, face.min, face.max);
}

LitFace ModelLitFace(const ModelFace& face, bool lit) {
  return LitFace{face.axis, face.position, face.side, {face.min[0], face.min[1]}, {face.max[0], face.max[1]}, lit};
}

// faces must come from BuildModelFaces for the same layout, and infos and lightOffsets need an
// entry for each face. When the result is false, the records appended so far stay in the map, so
// the caller must not go on to use it.
bool AppendBrushModels(const Layout& layout, const std::vector<ModelFace>& faces,
                       const std::vector<SurfaceInfo>& infos, const std::vector<int32_t>& lightOffsets,
                       MapData* map, std::string* error) {
  // Exact comparison of the distances works because the models' distances are made from integers.
  // If the world has the same plane twice, emplace keeps the first.
  std::map<std::pair<int32_t, float>, int32_t> planeIndex;  // (type, distance) of the world's planes
  for (size_t i = 0; i < map->planes.size(); ++i) {
    planeIndex.emplace(std::make_pair(map->planes[i].type, map->planes[i].distance), static_cast<int32_t>(i));
  }
  // Never reset between models: each node takes up where the one before stopped.
  size_t next = 0;  // the first face of the model being built
  for (size_t m = 0; m < layout.models.size(); ++m) {
    const LayoutModel& model = layout.models[m];
    int32_t firstNode = static_cast<int32_t>(map->nodes.size());
    int32_t firstFace = static_cast<int32_t>(map->faces.size());
    // The index that this model's leaf will get. The nodes refer to it before it exists, so no
    // other leaf may be added until it is pushed below.
    int32_t emptyLeaf = static_cast<int32_t>(map->leaves.size());
    // Both maps start empty for each model, so corners and edges are shared among the faces of one
    // box but not with the world or another box.
    std::map<std::array<int32_t, 3>, int32_t> vertexIndex;
    std::map<std::pair<int32_t, int32_t>, int32_t> edgeIndex;
    for (int32_t n = 0; n < 6; ++n) {
      int axis = n / 2;
      bool low = n % 2 == 0;
      float distance = static_cast<float>(low ? model.min[axis] : model.max[axis]);
      // The size is the index the plane will have if it is new; the record must therefore be
      // pushed before the next lookup. Otherwise plane refers to the existing entry.
      auto [plane, inserted] = planeIndex.emplace(std::make_pair(axis, distance), static_cast<int32_t>(map->planes.size()));
      if (inserted) {
        MapPlane record{};
        record.normal[axis] = 1;
        record.distance = distance;
        record.type = axis;
        map->planes.push_back(record);
      }
      MapNode node{};
      node.planeIndex = plane->second;
      // A child that is a leaf is stored as the complement of its index: ~0 = -1 is leaf 0, and
      // leaf 5 would be -6. The first five nodes lead on to the next node, the last one into the
      // solid leaf.
      int32_t inner = n < 5 ? firstNode + n + 1 : ~0;
      // The X0 side's inside is its front; the X1 side's is its back.
      node.children[0] = static_cast<int16_t>(low ? inner : ~emptyLeaf);
      node.children[1] = static_cast<int16_t>(low ? ~emptyLeaf : inner);
      CopyBox(model, NodeBoxMargin, node.boxMin, node.boxMax);
      // The cap keeps the cast within 16 bits; the real total is compared with the limit once the
      // model is complete.
      node.firstFace = static_cast<uint16_t>(std::min<size_t>(map->faces.size(), 65535));
      // Takes the run of faces that lie on this node. A face out of order would end the run early
      // and be left out, along with those after it.
      for (; next < faces.size() && faces[next].model == static_cast<int32_t>(m) && faces[next].node == n; ++next) {
        const ModelFace& source = faces[next];
        MapFace face{};
        face.planeIndex = static_cast<int16_t>(plane->second);
        face.side = static_cast<int16_t>(source.side);
        face.firstEdgeRef = static_cast<int32_t>(map->edgeList.size());
        face.edgeRefCount = 4;
        // Looks for a record with the same bytes, the world's included, and shares it. If none is
        // found, info has reached the old size, which is the index of the record pushed next.
        size_t info = 0;
        while (info < map->surfaceInfos.size() &&
               std::memcmp(&map->surfaceInfos[info], &infos[next], sizeof(SurfaceInfo)) != 0) {
          ++info;
        }
        if (info == map->surfaceInfos.size()) map->surfaceInfos.push_back(infos[next]);
        face.surfaceInfoIndex = static_cast<int16_t>(info);
        face.styles[0] = 0;
        face.styles[1] = face.styles[2] = face.styles[3] = 255;
        face.lightOffset = lightOffsets[next];
        std::array<std::array<int32_t, 3>, 4> outline = ModelFaceOutline(source);
        int32_t indices[4];
        for (int k = 0; k < 4; ++k) {
          // The corners are integers, so equal corners of neighbouring faces match exactly and
          // share a vertex.
          auto [it, added] = vertexIndex.emplace(outline[k], static_cast<int32_t>(map->vertices.size()));
          if (added) {
            const std::array<int32_t, 3>& p = outline[k];
            map->vertices.push_back(
                MapVertex{{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])}});
          }
          indices[k] = it->second;
        }
        for (int k = 0; k < 4; ++k) {
          int32_t from = indices[k], to = indices[(k + 1) % 4];
          // Two faces that meet at an edge run along it in opposite directions. The second one
          // refers to the stored edge by its negative index: if 12 to 15 is edge 40, a face going
          // from 15 to 12 writes -40. Index 0 has no negative, so the map must already hold edges
          // before the first model.
          auto backwards = edgeIndex.find({to, from});
          if (backwards != edgeIndex.end()) {
            map->edgeList.push_back(-backwards->second);
            continue;
          }
          auto [it, added] = edgeIndex.emplace(std::make_pair(from, to), static_cast<int32_t>(map->edges.size()));
          if (added) map->edges.push_back(MapEdge{{static_cast<uint16_t>(from), static_cast<uint16_t>(to)}});
          map->edgeList.push_back(it->second);
        }
        map->faces.push_back(face);
      }
      node.faceCount = static_cast<uint16_t>(map->faces.size() - node.firstFace);
      map->nodes.push_back(node);
      AuxNode aux{};
      aux.planeIndex = node.planeIndex;
      for (int s = 0; s < 2; ++s) {
        int32_t child = node.children[s];
        // Node children keep their index, which is right only while auxNodes and nodes have grown
        // in step. Leaves lose theirs: leaf 0 becomes -2 and any other leaf -1.
        aux.children[s] = static_cast<int16_t>(child >= 0 ? child : (~child == 0 ? -2 : -1));
      }
      map->auxNodes.push_back(aux);
    }
    MapLeaf leaf{};
    leaf.contents = -1;
    leaf.visibilityOffset = -1;
    CopyBox(model, LeafBoxMargin, leaf.boxMin, leaf.boxMax);
    // Points at the end of the face list, to which nothing is added here: the faces of a model are
    // reached through its nodes and its model record.
    leaf.firstFaceListEntry = static_cast<uint16_t>(std::min<size_t>(map->faceList.size(), 65535));
    map->leaves.push_back(leaf);

    MapModel record{};
    for (int a = 0; a < 3; ++a) {
      // The exact box, without the margins that the nodes and the leaf get.
      record.bounds[a] = static_cast<float>(model.min[a]);
      record.bounds[3 + a] = static_cast<float>(model.max[a]);
    }
    record.rootNode = firstNode;
    record.otherRoots[0] = firstNode;  // its aux nodes mirror its nodes
    // The model's faces are one unbroken run, given as its first index and its length.
    record.extra[1] = firstFace;
    record.extra[2] = static_cast<int32_t>(map->faces.size()) - firstFace;
    map->models.push_back(record);

    // Checked after each model against totals that include the world, so the error names the first
    // model that goes over a limit.
    const struct {
      const char* what;
      size_t count, limit;
    } limits[] = {{"nodes", map->nodes.size(), MaxMapNodes},
                  {"leaves", map->leaves.size(), MaxMapLeaves},
                  {"planes", map->planes.size(), MaxMapPlanes},
                  {"faces", map->faces.size(), MaxMapFaces},
                  {"vertices", map->vertices.size(), MaxMapVertices}};
    for (const auto& limit : limits) {
      if (limit.count > limit.limit) {
        *error = TooLarge(layout, model, limit.what, limit.count, limit.limit);
        return false;
      }
    }
  }
  return true;
}
