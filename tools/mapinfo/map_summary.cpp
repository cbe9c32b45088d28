/*
 * Condenses the loader's global map into one MapSummary. SummariseMap is the entry and needs a map
 * that has loaded, since Map() is read throughout. It takes the boxes and counts first, then
 * SummariseEntities fills in classes, lights, features and the player start, and SummariseTextures
 * the texture list with its face counts. Damage in the entity text or texture directory ends up in
 * warning strings, not in a failure.
 */
#include "tools/mapinfo/map_summary.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "map/entities.h"
#include "shell/start_point.h"
#include "shell/viewer.h"
#include "visibility/leaf_visibility.h"

namespace {
std::optional<Box> WorldModelBox(const MapData& map) {
  const float* b = map.models[0].bounds;
  Box box;
  for (int i = 0; i < 3; ++i) {
    // One axis that is not finite, or whose minimum is not below its maximum, discards the whole
    // box, so a flat box is discarded too.
    if (!std::isfinite(b[i]) || !std::isfinite(b[3 + i]) || !(b[i] < b[3 + i])) return std::nullopt;
    box.min[i] = b[i];
    box.max[i] = b[3 + i];
  }
  return box;
}

std::optional<Box> FaceVertexBox(const MapData& map) {
  std::optional<Box> box;
  for (int32_t f = 0; f < map.faceCount; ++f) {
    const MapFace& face = map.faces[f];
    for (int32_t k = 0; k < face.edgeRefCount; ++k) {
      const float* p = map.vertices[EdgeRefVertex(map, map.edgeList[face.firstEdgeRef + k])].point;
      if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) continue;
      // The first vertex with finite coordinates sets both corners, so the box does not stretch to
      // 0 0 0 unless a vertex lies there.
      if (!box) box = Box{{p[0], p[1], p[2]}, {p[0], p[1], p[2]}};
      for (int i = 0; i < 3; ++i) {
        box->min[i] = std::min(box->min[i], p[i]);
        box->max[i] = std::max(box->max[i], p[i]);
      }
    }
  }
  return box;
}

// light_flame counts, but lightning does not, because its first six letters are "lightn".
bool IsLightClass(std::string_view name) {
  return name == "light" || name.substr(0, 6) == "light_";
}

void SummariseEntities(MapSummary* s) {
  EntityList list = ParseMapEntities(Map());
  s->entityWarning = list.error;
  s->entityCount = static_cast<int32_t>(list.entities.size());
  for (const MapEntity& entity : list.entities) {
    std::string_view name = entity.ClassName();
    auto known = std::find_if(s->classes.begin(), s->classes.end(),
                              [&](const EntityClassCount& c) { return c.className == name; });
    if (known != s->classes.end()) {
      ++known->count;
    } else {
      s->classes.push_back({std::string(name), 1});
    }
    if (name == "worldspawn" && s->message.empty()) {
      if (const std::string* message = entity.Find("message")) s->message = *message;
    }
    const std::string* origin = entity.Find("origin");
    LightMark light{};
    // A light without an origin, or with one that does not parse, gets no mark but is still
    // counted by class.
    if (IsLightClass(name) && origin != nullptr && ParseEntityPoint(*origin, light.origin)) {
      if (const std::string* intensity = entity.Find("light")) light.intensity = *intensity;
      s->lights.push_back(light);
    }
  }
  s->features = SummariseFeatures(Map(), list);
  std::optional<PlayerStart> found = FindPlayerStart(list);
  if (found) {
    ViewerStart start;
    std::string error;
    StartSummary summary{};
    std::memcpy(summary.origin, found->origin, sizeof summary.origin);
    if (found->hasAngle) summary.angleDegrees = found->angleDegrees;
    summary.reachable = UseMapStart(&start, &error);
    summary.angles[0] = 0;
    summary.angles[1] = 0;
    summary.angles[2] = EditorAngleToYaw(found->hasAngle ? found->angleDegrees : 0);
    // UseMapStart has to run first, because it supplies start.position; the open-space test is
    // skipped when it fails.
    summary.openSpace = summary.reachable && InOpenSpace(Map(), start.position);
    s->playerStart = summary;
  }
}

// The directory is read with every bound checked: the loader checks only the
// textures that faces use, so other entries may point anywhere.
void SummariseTextures(const MapData& map, MapSummary* s) {
  if (map.textureDataSize < 4) return;
  int32_t listed = TextureCount(map);
  // Each directory offset takes 4 bytes after the 4-byte count, so a lump of 24 bytes has room for
  // 5. If it lists 7, a warning is set and only 5 are read.
  int64_t fit = (static_cast<int64_t>(map.textureDataSize) - 4) / 4;
  if (listed < 0) {
    s->textureWarning = "the texture directory gives a negative count (" + std::to_string(listed) + ")";
    return;
  }
  if (listed > fit) {
    s->textureWarning = "the texture directory lists " + std::to_string(listed) + " textures; " +
                        std::to_string(fit) + " fit the texture lump";
  }
  int32_t count = static_cast<int32_t>(std::min<int64_t>(listed, fit));
  for (int32_t i = 0; i < count; ++i) {
    TextureSummary t{};
    t.index = i;
    int32_t offset = TextureOffset(map, i);
    // The sum is taken in 64 bits so that a huge offset cannot overflow. An entry that fails stays
    // in the list with present false, which keeps list positions equal to texture indexes.
    t.present = offset >= 0 && static_cast<int64_t>(offset) + MipTextureHeadSize <= map.textureDataSize;
    if (t.present) {
      MipTextureHead head = ReadMipTextureHead(map, i);
      const char* name = reinterpret_cast<const char*>(head.name);
      // The name field need not end in a zero byte, so strnlen stops at its size.
      t.name.assign(name, strnlen(name, sizeof head.name));
      t.width = head.width;
      t.height = head.height;
    }
    s->textures.push_back(t);
  }
  for (int32_t f = 0; f < map.faceCount; ++f) {
    int32_t texture = map.surfaceInfos[map.faces[f].surfaceInfoIndex].textureIndex;
    if (texture >= 0 && texture < count) ++s->textures[texture].faces;
  }
}
}  // namespace

MapSummary SummariseMap() {
  const MapData& map = Map();
  MapSummary s{};
  s.bounds = WorldModelBox(map);
  s.faceBounds = FaceVertexBox(map);
  s.planes = map.planeCount;
  s.nodes = map.nodeCount;
  s.leaves = map.leafCount;
  s.faces = map.faceCount;
  s.visibilityBytes = map.visibilityDataSize;
  s.lightBytes = map.lightDataSize;
  SummariseEntities(&s);
  SummariseTextures(map, &s);
  // A fresh ViewerStart carries the viewer's default position.
  ViewerStart viewerDefault;
  std::memcpy(s.defaultStart, viewerDefault.position, sizeof s.defaultStart);
  s.defaultStartOpen = InOpenSpace(map, s.defaultStart);
  return s;
}
