/*
 * Gathers what the loaded map's faces, textures and entities say about its special parts.
 * SummariseFeatures counts sky and liquid faces, then the faces of each texture sequence, then
 * matches the brush models with the entity uses that FindBrushModelUses returns. FaceModels stands
 * apart and maps each face back to its model. Both index the map's arrays without checks of their
 * own, so they need a map that the loader has accepted.
 */
#include "tools/mapinfo/map_features.h"

#include <algorithm>

#include "map/brush_models.h"
#include "map/texture_kinds.h"

std::vector<int32_t> FaceModels(const MapData& map) {
  std::vector<int32_t> owner(static_cast<size_t>(map.faceCount), 0);
  for (int32_t m = 1; m < map.modelCount; ++m) {
    const MapModel& model = map.models[m];
    // extra[1] is the first face of the model's run and extra[2] the number of faces: 10 and 3
    // mark faces 10, 11 and 12. Where runs overlap, the later model wins.
    for (int32_t f = model.extra[1]; f < model.extra[1] + model.extra[2]; ++f) owner[static_cast<size_t>(f)] = m;
  }
  return owner;
}

MapFeatures SummariseFeatures(const MapData& map, const EntityList& entities) {
  MapFeatures s;
  for (int32_t f = 0; f < map.faceCount; ++f) {
    switch (FaceTextureKind(map, f)) {
      case TextureKind::Sky: ++s.special.sky; break;
      case TextureKind::Water: ++s.special.water; break;
      case TextureKind::Slime: ++s.special.slime; break;
      case TextureKind::Lava: ++s.special.lava; break;
      case TextureKind::OtherLiquid: ++s.special.otherLiquid; break;
      case TextureKind::Ordinary: break;
    }
  }

  for (const TextureSequence& sequence : FindTextureSequences(map)) {
    SequenceSummary summary{sequence.name, static_cast<int32_t>(sequence.frames.size()),
                            static_cast<int32_t>(sequence.alternates.size()), 0};
    // A face counts once per sequence, whether its texture is among the frames or the alternates.
    for (int32_t f = 0; f < map.faceCount; ++f) {
      int32_t texture = map.surfaceInfos[map.faces[f].surfaceInfoIndex].textureIndex;
      bool frame = std::find(sequence.frames.begin(), sequence.frames.end(), texture) != sequence.frames.end() ||
                   std::find(sequence.alternates.begin(), sequence.alternates.end(), texture) !=
                       sequence.alternates.end();
      summary.faces += frame ? 1 : 0;
    }
    s.sequences.push_back(summary);
  }

  s.models = map.modelCount;
  std::vector<BrushModelUse> uses = FindBrushModelUses(entities, map.modelCount);
  for (int32_t m = 1; m < map.modelCount; ++m) {
    const MapModel& model = map.models[m];
    BrushModelSummary summary{m, model.extra[2], {}, {}, false};
    std::copy(model.bounds, model.bounds + 6, summary.bounds);
    for (const BrushModelUse& use : uses) {
      if (use.model != m) continue;
      summary.classes.push_back(use.className);
      summary.drawn = summary.drawn || use.drawn;
    }
    if (summary.classes.empty()) ++s.unnamedModels;
    // A model counts once for each class that names it.
    for (size_t i = 0; i < summary.classes.size(); ++i) {
      const std::string& name = summary.classes[i];
      // Looking for the name among the i earlier entries skips repeats: for door, door, button the
      // second door is passed over, and each class gains 1.
      if (std::find(summary.classes.begin(), summary.classes.begin() + static_cast<std::ptrdiff_t>(i), name) !=
          summary.classes.begin() + static_cast<std::ptrdiff_t>(i)) {
        continue;
      }
      auto known = std::find_if(s.byClass.begin(), s.byClass.end(),
                                [&](const EntityClassModels& c) { return c.className == name; });
      if (known != s.byClass.end()) {
        ++known->models;
      } else {
        s.byClass.push_back({name, 1});
      }
    }
    s.brushModels.push_back(summary);
  }
  for (const BrushModelUse& use : uses) {
    // "*0" names the world's model, so it is not listed as unknown.
    if (use.model < 0 && use.modelKey != "*0") s.unknownKeys.push_back({use.entity, use.className, use.modelKey});
  }
  return s;
}
