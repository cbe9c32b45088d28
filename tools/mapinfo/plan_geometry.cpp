#include "tools/mapinfo/plan_geometry.h"

#include <algorithm>
#include <cmath>

#include "tools/mapinfo/map_features.h"

namespace {
// The up component of a face's visible side: the plane's normal, turned
// round for a face seen from the back of its plane.
float UpComponent(const MapData& map, const MapFace& face) {
  float z = map.planes[face.planeIndex].normal[2];
  return face.side != 0 ? -z : z;
}

// Faces steeper than this (about 1 degree from upright) count as walls.
constexpr float UprightLimit = 0.02f;
}  // namespace

PlanGeometry ProjectFaces(const MapData& map) {
  PlanGeometry plan;
  std::vector<int32_t> faceModels = FaceModels(map);
  for (int32_t f = 0; f < map.faceCount; ++f) {
    const MapFace& face = map.faces[f];
    if (face.edgeRefCount < 2 || faceModels[static_cast<size_t>(f)] != 0) continue;
    float up = UpComponent(map, face);
    if (!(up >= -UprightLimit)) continue;  // ceilings, and normals that are not numbers
    TextureKind texture = FaceTextureKind(map, f);
    PlanFaceKind kind = up <= UprightLimit ? PlanFaceKind::Wall
                        : IsLiquid(texture) ? PlanFaceKind::Liquid
                                            : PlanFaceKind::Floor;
    PlanFace out{kind, f, {}, 0, 0, texture};
    bool finite = true;
    for (int32_t k = 0; k < face.edgeRefCount && finite; ++k) {
      const float* p = map.vertices[EdgeRefVertex(map, map.edgeList[face.firstEdgeRef + k])].point;
      finite = std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
      out.outline.push_back({p[0], p[1]});
      out.low = k == 0 ? p[2] : std::min(out.low, p[2]);
      out.high = k == 0 ? p[2] : std::max(out.high, p[2]);
    }
    if (!finite) continue;
    if (out.kind != PlanFaceKind::Wall) {
      float height = FloorHeight(out);
      plan.floorLow = plan.hasFloors ? std::min(plan.floorLow, height) : height;
      plan.floorHigh = plan.hasFloors ? std::max(plan.floorHigh, height) : height;
      plan.hasFloors = true;
    }
    plan.faces.push_back(std::move(out));
  }
  // Higher tops are painted later. At equal tops a wall goes first: a floor
  // as high as a wall's top lies over it (the wall belongs to a room below).
  std::stable_sort(plan.faces.begin(), plan.faces.end(), [](const PlanFace& a, const PlanFace& b) {
    if (a.high != b.high) return a.high < b.high;
    return a.kind == PlanFaceKind::Wall && b.kind != PlanFaceKind::Wall;
  });
  return plan;
}
