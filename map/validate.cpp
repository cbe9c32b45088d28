#include "map/validate.h"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/fatal.h"
#include "common/fixed.h"
#include "map/face_extents.h"
#include "map/map_data.h"
#include "map/texture_kinds.h"

namespace {
// A child reference (node index, or ~leaf for leaves) inside the map.
bool ValidChild(const MapData& map, int32_t child) {
  if (child >= 0) return child < map.nodeCount;
  return ~child < map.leafCount;
}

// A run [first, first + count) inside an array of `size` records.
bool ValidRun(int64_t first, int64_t count, int64_t size) {
  return first >= 0 && count >= 0 && first + count <= size;
}

void CheckEdges(const MapData& map) {
  for (int32_t i = 0; i < map.edgeCount; ++i) {
    for (uint16_t v : map.edges[i].vertexIndex) {
      if (v >= map.vertexCount) {
        FatalError("LoadBSPFile: edge %d refers to vertex %d of %d", i, v, map.vertexCount);
      }
    }
  }
}

// Every entry, whether or not a face uses it: the frame set-up turns the
// whole edge list into vertex indices ahead of drawing.
void CheckEdgeList(const MapData& map) {
  for (int32_t i = 0; i < map.edgeListLength; ++i) {
    int32_t r = map.edgeList[i];
    // -r of the most negative value overflows; it is never a valid edge.
    if (r == INT32_MIN || (r < 0 ? -r : r) >= map.edgeCount) {
      FatalError("LoadBSPFile: edge list entry %d refers to edge %d of %d", i, r, map.edgeCount);
    }
  }
}

template <size_t N>
bool AllFinite(const float (&values)[N]) {
  for (float v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// Not-a-number and infinite values have no place in a map: they make what is
// drawn depend on earlier frames and on the machine's arithmetic.
void CheckFinite(const MapData& map) {
  for (int32_t i = 0; i < map.vertexCount; ++i) {
    const float* p = map.vertices[i].point;
    if (!AllFinite(map.vertices[i].point)) {
      FatalError("LoadBSPFile: vertex %d is not finite (%g, %g, %g)", i, p[0], p[1], p[2]);
    }
  }
  for (int32_t i = 0; i < map.planeCount; ++i) {
    const MapPlane& p = map.planes[i];
    if (!AllFinite(p.normal) || !std::isfinite(p.distance)) {
      FatalError("LoadBSPFile: plane %d is not finite (normal %g, %g, %g, distance %g)", i, p.normal[0],
                 p.normal[1], p.normal[2], p.distance);
    }
  }
  for (int32_t i = 0; i < map.surfaceInfoCount; ++i) {
    const SurfaceInfo& s = map.surfaceInfos[i];
    if (!AllFinite(s.sAxis) || !std::isfinite(s.sOffset)) {
      FatalError("LoadBSPFile: surface info %d has an s axis or offset that is not finite (%g, %g, %g, %g)",
                 i, s.sAxis[0], s.sAxis[1], s.sAxis[2], s.sOffset);
    }
    if (!AllFinite(s.tAxis) || !std::isfinite(s.tOffset)) {
      FatalError("LoadBSPFile: surface info %d has a t axis or offset that is not finite (%g, %g, %g, %g)",
                 i, s.tAxis[0], s.tAxis[1], s.tAxis[2], s.tOffset);
    }
  }
  for (int32_t i = 0; i < map.modelCount; ++i) {
    const float* b = map.models[i].bounds;
    for (int k = 0; k < 6; ++k) {
      if (!std::isfinite(b[k])) {
        FatalError("LoadBSPFile: model %d has a box that is not finite (%g, %g, %g to %g, %g, %g)", i, b[0],
                   b[1], b[2], b[3], b[4], b[5]);
      }
    }
  }
}

void CheckTexture(const MapData& map, int32_t index, int32_t surfaceInfo) {
  int32_t count = map.textureDataSize >= 4 ? TextureCount(map) : 0;
  if (index < 0 || index >= count) {
    FatalError("LoadBSPFile: surface info %d refers to texture %d of %d", surfaceInfo, index, count);
  }
  std::string fault = TextureFault(map, index);
  if (!fault.empty()) FatalError("LoadBSPFile: %s", fault.c_str());
}

void CheckSurfaceInfo(const MapData& map, int32_t index, std::vector<uint8_t>& checked) {
  if (checked[index]) return;
  checked[index] = 1;
  CheckTexture(map, map.surfaceInfos[index].textureIndex, index);
}

// The light samples a face's lit surface reads: a grid of ((uMax - uMin) / 16
// + 1) x ((vMax - vMin) / 16 + 1) bytes from its light offset. A surface is
// built only when its size at some mip level lies between 1 and 256 texels.
void CheckFaceLight(const MapData& map, int32_t face) {
  const MapFace& f = map.faces[face];
  if (f.lightOffset == -1) return;
  if (f.lightOffset < 0) FatalError("LoadBSPFile: face %d has light offset %d", face, f.lightOffset);
  FaceExtents e = ComputeFaceExtents(face);
  // The size as the surface cache computes it, a wrapping difference: far
  // from the origin the extents wrap, and a true difference would skip a
  // surface that is built all the same.
  int64_t width = WrapSub(e.uMax, e.uMin);
  int64_t height = WrapSub(e.vMax, e.vMin);
  if (width < 16 || height < 16 || (width >> 3) > 256 || (height >> 3) > 256) return;
  int64_t samples = ((width >> 4) + 1) * ((height >> 4) + 1);
  if (f.lightOffset + samples > map.lightDataSize) {
    FatalError("LoadBSPFile: face %d has %lld light samples at offset %d, past the light data (%d bytes)",
               face, static_cast<long long>(samples), f.lightOffset, map.lightDataSize);
  }
}

void CheckFaces(const MapData& map) {
  std::vector<uint8_t> checkedInfos(static_cast<size_t>(map.surfaceInfoCount), 0);
  for (int32_t i = 0; i < map.faceCount; ++i) {
    const MapFace& f = map.faces[i];
    if (f.planeIndex < 0 || f.planeIndex >= map.planeCount) {
      FatalError("LoadBSPFile: face %d refers to plane %d of %d", i, f.planeIndex, map.planeCount);
    }
    if (f.surfaceInfoIndex < 0 || f.surfaceInfoIndex >= map.surfaceInfoCount) {
      FatalError("LoadBSPFile: face %d refers to surface info %d of %d", i, f.surfaceInfoIndex,
                 map.surfaceInfoCount);
    }
    if (f.edgeRefCount > MaxFaceEdges) {
      FatalError("LoadBSPFile: face %d has %d edges, more than %d", i, f.edgeRefCount, MaxFaceEdges);
    }
    // A face without edges is never drawn, so nothing else of it is read.
    if (f.edgeRefCount <= 0) continue;
    if (!ValidRun(f.firstEdgeRef, f.edgeRefCount, map.edgeListLength)) {
      FatalError("LoadBSPFile: face %d refers to edge list entries %d..%lld of %d", i, f.firstEdgeRef,
                 static_cast<long long>(f.firstEdgeRef) + f.edgeRefCount - 1, map.edgeListLength);
    }
    for (int32_t k = 0; k < f.edgeRefCount; ++k) {
      int32_t r = map.edgeList[f.firstEdgeRef + k];
      // -r of the most negative value overflows; it is never a valid edge.
      if (r == INT32_MIN || (r < 0 ? -r : r) >= map.edgeCount) {
        FatalError("LoadBSPFile: edge list entry %d (of face %d) refers to edge %d of %d",
                   f.firstEdgeRef + k, i, r, map.edgeCount);
      }
    }
    CheckSurfaceInfo(map, f.surfaceInfoIndex, checkedInfos);
    CheckFaceLight(map, i);
  }
}

void CheckNodesAndLeaves(const MapData& map) {
  for (int32_t i = 0; i < map.nodeCount; ++i) {
    const MapNode& n = map.nodes[i];
    if (n.planeIndex < 0 || n.planeIndex >= map.planeCount) {
      FatalError("LoadBSPFile: node %d refers to plane %d of %d", i, n.planeIndex, map.planeCount);
    }
    for (int16_t child : n.children) {
      if (!ValidChild(map, child)) {
        FatalError("LoadBSPFile: node %d has child %d, outside the %d nodes and %d leaves", i, child,
                   map.nodeCount, map.leafCount);
      }
    }
    if (!ValidRun(n.firstFace, n.faceCount, map.faceCount)) {
      FatalError("LoadBSPFile: node %d refers to faces %d..%d of %d", i, n.firstFace,
                 n.firstFace + n.faceCount - 1, map.faceCount);
    }
  }
  for (int32_t i = 0; i < map.leafCount; ++i) {
    const MapLeaf& l = map.leaves[i];
    if (!ValidRun(l.firstFaceListEntry, l.faceListEntryCount, map.faceListLength)) {
      FatalError("LoadBSPFile: leaf %d refers to face list entries %d..%d of %d", i,
                 l.firstFaceListEntry, l.firstFaceListEntry + l.faceListEntryCount - 1,
                 map.faceListLength);
    }
    // Leaf 0's row is never read.
    if (i != 0 && l.visibilityOffset >= map.visibilityDataSize) {
      FatalError("LoadBSPFile: leaf %d has its visibility row at %d, past the visibility data (%d bytes)",
                 i, l.visibilityOffset, map.visibilityDataSize);
    }
  }
  for (int32_t i = 0; i < map.faceListLength; ++i) {
    if (map.faceList[i] >= map.faceCount) {
      FatalError("LoadBSPFile: face list entry %d refers to face %d of %d", i, map.faceList[i],
                 map.faceCount);
    }
  }
}

// Every node reachable from the root must be reached once: a cycle would hang
// the leaf search, and shared subtrees would multiply the work of every walk.
void CheckTree(const MapData& map) {
  if (map.modelCount < 1) FatalError("LoadBSPFile: the map has no models");
  int32_t root = map.models[0].rootNode;
  if (!ValidChild(map, root)) {
    FatalError("LoadBSPFile: model 0 has root %d, outside the %d nodes and %d leaves", root,
               map.nodeCount, map.leafCount);
  }
  if (root < 0) return;
  std::vector<uint8_t> seen(static_cast<size_t>(map.nodeCount), 0);
  std::vector<std::pair<int32_t, int32_t>> stack{{root, 1}};  // node, depth
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    if (seen[node]) FatalError("LoadBSPFile: node %d is reached twice from the root; the nodes do not form a tree", node);
    seen[node] = 1;
    if (depth > MaxTreeDepth) {
      FatalError("LoadBSPFile: the node tree is deeper than %d levels", MaxTreeDepth);
    }
    for (int16_t child : map.nodes[node].children) {
      if (child >= 0) stack.push_back({child, depth + 1});
    }
  }
}

// What the renderer reads of the brush models (models 1..n): a finite box
// and origin, a root inside the nodes and leaves, a run of faces inside the
// faces, and a tree of its own: no node of it is reached twice, from its
// root or from another model's (the world's included).
void CheckBrushModels(const MapData& map) {
  std::vector<int32_t> owner(static_cast<size_t>(map.nodeCount), -1);  // the model whose tree reached the node
  for (int32_t m = 0; m < map.modelCount; ++m) {
    const MapModel& model = map.models[m];
    if (m > 0) {
      for (float value : model.bounds) {
        if (!std::isfinite(value)) {
          FatalError("LoadBSPFile: model %d has a box or origin that is not a finite number", m);
        }
      }
      if (!ValidChild(map, model.rootNode)) {
        FatalError("LoadBSPFile: model %d has root %d, outside the %d nodes and %d leaves", m, model.rootNode,
                   map.nodeCount, map.leafCount);
      }
      int32_t first = model.extra[1], count = model.extra[2];
      if (!ValidRun(first, count, map.faceCount)) {
        FatalError("LoadBSPFile: model %d refers to faces %d..%lld of %d", m, first,
                   static_cast<long long>(first) + count - 1, map.faceCount);
      }
    }
    if (model.rootNode < 0) continue;
    std::vector<std::pair<int32_t, int32_t>> stack{{model.rootNode, 1}};  // node, depth
    while (!stack.empty()) {
      auto [node, depth] = stack.back();
      stack.pop_back();
      int32_t& reached = owner[static_cast<size_t>(node)];
      if (reached == m) {
        FatalError("LoadBSPFile: node %d is reached twice from the root of model %d; the nodes do not form a tree",
                   node, m);
      }
      if (reached >= 0) {
        FatalError("LoadBSPFile: node %d belongs to the trees of model %d and model %d; models share no nodes", node,
                   reached, m);
      }
      reached = m;
      if (depth > MaxTreeDepth) FatalError("LoadBSPFile: the node tree of model %d is deeper than %d levels", m, MaxTreeDepth);
      for (int16_t child : map.nodes[node].children) {
        if (child >= 0) stack.push_back({child, depth + 1});
      }
    }
  }
}

// A sky texture that a face uses is 256 x 128: the renderer takes its two
// layers from the halves. Runs before the faces' checks, so it reads only
// what lies inside its arrays and leaves every other fault to them.
void CheckSkyTextures(const MapData& map) {
  std::vector<uint8_t> checked(static_cast<size_t>(map.surfaceInfoCount), 0);
  for (int32_t i = 0; i < map.faceCount; ++i) {
    int32_t info = map.faces[i].surfaceInfoIndex;
    if (info < 0 || info >= map.surfaceInfoCount || checked[static_cast<size_t>(info)]) continue;
    checked[static_cast<size_t>(info)] = 1;
    int32_t texture = map.surfaceInfos[info].textureIndex;
    std::optional<std::string> name = TextureNameAt(map, texture);
    if (!name || ClassifyTextureName(*name) != TextureKind::Sky) continue;
    MipTextureHead head = ReadMipTextureHead(map, texture);
    if (head.width != SkyTextureWidth || head.height != SkyTextureHeight) {
      FatalError("LoadBSPFile: texture %d is a sky texture of %u x %u texels; a sky texture is %u x %u", texture,
                 head.width, head.height, SkyTextureWidth, SkyTextureHeight);
    }
  }
}
}  // namespace

std::string TextureFault(const MapData& map, int32_t index) {
  int32_t count = map.textureDataSize >= 4 ? TextureCount(map) : 0;
  if (index < 0 || index >= count) return "texture " + std::to_string(index) + " of " + std::to_string(count);
  char text[160];
  if (static_cast<int64_t>(4) + 4 * static_cast<int64_t>(count) > map.textureDataSize) {
    std::snprintf(text, sizeof text, "the texture directory (%d entries) runs past the texture lump (%d bytes)",
                  count, map.textureDataSize);
    return text;
  }
  int32_t offset = TextureOffset(map, index);
  if (offset < 0 || static_cast<int64_t>(offset) + MipTextureHeadSize > map.textureDataSize) {
    std::snprintf(text, sizeof text, "texture %d at offset %d lies outside the texture lump (%d bytes)", index,
                  offset, map.textureDataSize);
    return text;
  }
  MipTextureHead head = ReadMipTextureHead(map, index);
  if (head.width < 8 || head.height < 8) {
    std::snprintf(text, sizeof text, "texture %d is %u x %u texels; level 3 would be empty", index, head.width,
                  head.height);
    return text;
  }
  int64_t room = map.textureDataSize - static_cast<int64_t>(offset);
  if (head.width > room || head.height > room) {
    std::snprintf(text, sizeof text, "texture %d (%u x %u) does not fit the texture lump", index, head.width,
                  head.height);
    return text;
  }
  for (int level = 0; level < 4; ++level) {
    int64_t bytes = static_cast<int64_t>(head.width >> level) * (head.height >> level);
    if (static_cast<int64_t>(head.levelOffsets[level]) + bytes > room) {
      std::snprintf(text, sizeof text, "level %d of texture %d runs past the texture lump", level, index);
      return text;
    }
  }
  return "";
}

void ValidateMapData() {
  const MapData& map = Map();
  CheckFinite(map);
  CheckEdges(map);
  CheckSkyTextures(map);
  CheckFaces(map);
  CheckEdgeList(map);
  CheckNodesAndLeaves(map);
  CheckTree(map);
  CheckBrushModels(map);
}
