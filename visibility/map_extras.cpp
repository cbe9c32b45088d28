/*
 * Sorts the map's textures by name into kinds and sets of frames, then gives each face that has
 * edges the look and entry its texture calls for. Sky and liquid texels are converted through the
 * colour map once per texture, when the first face using it comes up, and later faces share that
 * entry by index. Null comes back early when neither the texture names nor the brush models call
 * for extras, and at the end when no face or model uses what was found.
 */
#include "visibility/map_extras.h"

#include <map>
#include <optional>
#include <string>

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
    // Stopping here instead of skipping keeps the frames consecutive: if the third of five cannot
    // be drawn, the first two remain.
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
      // A set of one frame would never change, so it is dropped and its faces keep their own
      // texture.
      if (readable.size() >= 2) sets.push_back(std::move(readable));
    }
  }
  return sets;
}

// The first pass adds up the sizes of the four levels, the second fills one shared buffer. The
// buffer must not be resized afterwards, because each level points into it. Moving a LiquidLevels
// keeps those pointers good, since a moved vector hands over its buffer; a copy's levels would
// still point into the source.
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
  // What each texture of the directory is: its kind, and its place in a
  // set of frames. A directory that does not fit the lump is read by no
  // face (the loader checks it for every face it draws).
  int32_t textures = map.textureDataSize >= 4 ? TextureCount(map) : 0;
  // The directory is a 4-byte count and 4 bytes per texture, so 100 textures need 404 bytes; the
  // 64-bit sum cannot overflow on a huge count.
  if (textures < 0 || 4 + 4 * static_cast<int64_t>(textures) > map.textureDataSize) textures = 0;
  std::vector<TextureKind> kinds(static_cast<size_t>(textures), TextureKind::Ordinary);
  bool special = false;
  for (int32_t t = 0; t < textures; ++t) {
    std::optional<std::string> name = TextureNameAt(map, t);
    if (name) kinds[static_cast<size_t>(t)] = ClassifyTextureName(*name);
    // An empty name is fine here: index 0 of an empty string reads its terminating null.
    special = special || kinds[static_cast<size_t>(t)] != TextureKind::Ordinary || (name && (*name)[0] == '+');
  }
  std::vector<uint8_t> drawn;
  if (map.modelCount > 1) drawn = DrawnBrushModels(ParseMapEntities(map), map.modelCount);
  std::vector<int32_t> models;
  for (int32_t m = 1; m < map.modelCount; ++m) {
    // Model 0 is the world and is drawn by its own walk. A negative root is a bare leaf, with no
    // node whose faces could be drawn.
    if (drawn[static_cast<size_t>(m)] && map.models[m].rootNode >= 0) models.push_back(m);
  }
  if (!special && models.empty()) return nullptr;

  auto extras = std::make_unique<MapExtras>();
  MapExtras& x = *extras;
  x.models = std::move(models);
  x.sequences = SteppingSets(map);
  // The reverse of x.sequences: for each texture, its set (-1 for none) and its place there, so
  // the face loop needs no search.
  std::vector<int32_t> setOf(static_cast<size_t>(textures), -1), placeIn(static_cast<size_t>(textures), 0);
  for (size_t set = 0; set < x.sequences.size(); ++set) {
    for (size_t place = 0; place < x.sequences[set].size(); ++place) {
      int32_t t = x.sequences[set][place];
      // The first set a texture is found in.
      if (setOf[static_cast<size_t>(t)] < 0) {
        setOf[static_cast<size_t>(t)] = static_cast<int32_t>(set);
        placeIn[static_cast<size_t>(t)] = static_cast<int32_t>(place);
      }
    }
  }
  const size_t faces = static_cast<size_t>(map.faceCount);
  x.looks.assign(faces, FaceLook::Lit);
  x.prepared.assign(faces, -1);
  x.sequence.assign(faces, -1);
  x.sequenceStart.assign(faces, 0);
  const uint8_t* row = colourMap + 256 * LiquidColourRow;
  // Indices, not pointers, because the vectors they refer to grow during the loop.
  std::map<int32_t, int32_t> skyOf, liquidOf;  // texture -> its entry
  bool any = !x.models.empty();
  for (int32_t f = 0; f < map.faceCount; ++f) {
    // Faces without edges are never drawn (and their textures are not checked).
    if (map.faces[f].edgeRefCount <= 0) continue;
    const size_t face = static_cast<size_t>(f);
    int32_t texture = map.surfaceInfos[map.faces[f].surfaceInfoIndex].textureIndex;
    // Indexes kinds unchecked, so the texture of a face with edges must lie within the directory.
    TextureKind kind = kinds[static_cast<size_t>(texture)];
    if (kind == TextureKind::Sky) {
      // The size is read before the push below, so a new texture gets the index its entry is about
      // to take; a known texture keeps its old one.
      auto [entry, added] = skyOf.emplace(texture, static_cast<int32_t>(x.skies.size()));
      if (added) {
        x.skies.push_back(std::make_unique<SkyTexture>());
        TextureView level0;
        SelectTextureMip(map, &level0, texture, 0);
        PrepareSkyTexture(x.skies.back().get(), level0.texels, row);
      }
      x.looks[face] = FaceLook::Sky;
      x.prepared[face] = entry->second;
      x.sky = any = true;
    } else if (IsLiquid(kind)) {
      auto [entry, added] = liquidOf.emplace(texture, static_cast<int32_t>(x.liquids.size()));
      if (added) {
        x.liquids.emplace_back();
        PrepareLiquid(&x.liquids.back(), map, texture, row);
      }
      x.looks[face] = FaceLook::Liquid;
      x.prepared[face] = entry->second;
      x.liquid = any = true;
    } else if (setOf[static_cast<size_t>(texture)] >= 0) {
      // Reached only for textures that are neither sky nor liquid; those keep sequence -1 even if
      // they belong to a set.
      x.sequence[face] = setOf[static_cast<size_t>(texture)];
      x.sequenceStart[face] = static_cast<uint8_t>(placeIn[static_cast<size_t>(texture)]);
      any = true;
    }
  }
  // Special textures that no face uses leave any false, and the extras built so far are freed.
  return any ? std::move(extras) : nullptr;
}
