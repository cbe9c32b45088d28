#include "visibility/map_extras.h"

#include <algorithm>
#include <map>

#include "map/brush_models.h"
#include "map/entities.h"
#include "map/texture_kinds.h"
#include "map/validate.h"
#include "texture/surface_build.h"

namespace {
// The frames of a set up to the first one that cannot be drawn.
std::vector<int32_t> ReadableFrames(const MapData& map, const std::vector<int32_t>& frames) {
  std::vector<int32_t> readable;
  for (int32_t texture : frames) {
    if (!TextureFault(map, texture).empty()) break;
    readable.push_back(texture);
  }
  return readable;
}

// The sets of frames of the map's sequences that step (two frames or more).
std::vector<std::vector<int32_t>> SteppingSets(const MapData& map) {
  std::vector<std::vector<int32_t>> sets;
  for (const TextureSequence& sequence : FindTextureSequences(map)) {
    for (const std::vector<int32_t>* frames : {&sequence.frames, &sequence.alternates}) {
      std::vector<int32_t> readable = ReadableFrames(map, *frames);
      if (readable.size() >= 2) sets.push_back(std::move(readable));
    }
  }
  return sets;
}

void PrepareLiquid(LiquidLevels* liquid, const MapData& map, int32_t texture, const uint8_t* row) {
  TextureView levels[4];
  size_t bytes = 0;
  for (int32_t mip = 0; mip < 4; ++mip) {
    SelectTextureMip(map, &levels[mip], texture, mip);
    bytes += static_cast<size_t>(levels[mip].width) * levels[mip].height;
  }
  liquid->texels.resize(bytes);
  uint8_t* at = liquid->texels.data();
  for (int32_t mip = 0; mip < 4; ++mip) {
    size_t count = static_cast<size_t>(levels[mip].width) * levels[mip].height;
    for (size_t i = 0; i < count; ++i) at[i] = row[levels[mip].texels[i]];
    liquid->levels[mip] = {at, levels[mip].width, levels[mip].height};
    at += count;
  }
}
}  // namespace

std::unique_ptr<MapExtras> FindMapExtras(const MapData& map, const uint8_t* colourMap) {
  auto extras = std::make_unique<MapExtras>();
  MapExtras& x = *extras;
  const size_t faces = static_cast<size_t>(map.faceCount);
  x.looks.assign(faces, FaceLook::Lit);
  x.prepared.assign(faces, -1);
  x.sequence.assign(faces, -1);
  x.sequenceStart.assign(faces, 0);
  x.sequences = SteppingSets(map);
  const uint8_t* row = colourMap + 256 * LiquidColourRow;
  std::map<int32_t, int32_t> skyOf, liquidOf;  // texture -> its entry
  bool any = false;
  for (int32_t f = 0; f < map.faceCount; ++f) {
    // Faces without edges are never drawn (and their surface info is not checked).
    if (map.faces[f].edgeRefCount <= 0) continue;
    int32_t texture = map.surfaceInfos[map.faces[f].surfaceInfoIndex].textureIndex;
    TextureKind kind = FaceTextureKind(map, f);
    if (kind == TextureKind::Sky) {
      auto [entry, added] = skyOf.emplace(texture, static_cast<int32_t>(x.skies.size()));
      if (added) {
        x.skies.push_back(std::make_unique<SkyTexture>());
        TextureView level0;
        SelectTextureMip(map, &level0, texture, 0);
        PrepareSkyTexture(x.skies.back().get(), level0.texels, row);
      }
      x.looks[static_cast<size_t>(f)] = FaceLook::Sky;
      x.prepared[static_cast<size_t>(f)] = entry->second;
      x.sky = any = true;
    } else if (IsLiquid(kind)) {
      auto [entry, added] = liquidOf.emplace(texture, static_cast<int32_t>(x.liquids.size()));
      if (added) {
        x.liquids.emplace_back();
        PrepareLiquid(&x.liquids.back(), map, texture, row);
      }
      x.looks[static_cast<size_t>(f)] = FaceLook::Liquid;
      x.prepared[static_cast<size_t>(f)] = entry->second;
      x.liquid = any = true;
    } else {
      for (size_t s = 0; s < x.sequences.size(); ++s) {
        const std::vector<int32_t>& frames = x.sequences[s];
        auto place = std::find(frames.begin(), frames.end(), texture);
        if (place == frames.end()) continue;
        x.sequence[static_cast<size_t>(f)] = static_cast<int32_t>(s);
        x.sequenceStart[static_cast<size_t>(f)] = static_cast<uint8_t>(place - frames.begin());
        any = true;
        break;
      }
    }
  }
  std::vector<uint8_t> drawn = DrawnBrushModels(ParseMapEntities(map), map.modelCount);
  for (int32_t m = 1; m < map.modelCount; ++m) {
    if (drawn[static_cast<size_t>(m)] && map.models[m].rootNode >= 0) x.models.push_back(m);
  }
  any = any || !x.models.empty();
  return any ? std::move(extras) : nullptr;
}
