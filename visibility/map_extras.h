// What a renderer draws beyond the world's lit faces, found once per map
// and prepared for drawing: faces of sky (shown as the sky, texture/sky.h)
// and of liquids (unlit, at full brightness, with a ripple), texture
// sequences that advance with the frame number, and the brush models that
// entities show. A map with none of these has no extras, and its frames
// are drawn exactly as without them; so is every map drawn classic.
//
// How a face looks follows its texture's name (map/texture_kinds.h). A
// face whose texture is a frame of a sequence shows, at frame k, the frame
// (its own + k / 14) mod the sequence's length: five steps a second at 70
// frames, starting from its own frame; a face of the alternate set steps
// through the alternate frames. A sequence ends at its first missing or
// unreadable frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "map/map_data.h"
#include "texture/sky.h"
#include "texture/span.h"

enum class FaceLook : uint8_t { Lit, Sky, Liquid };

// Liquids are shown through this row of the colour map: the colours
// themselves, neither lit nor darkened.
inline constexpr int32_t LiquidColourRow = 31;
inline constexpr uint32_t FramesPerSequenceStep = 14;

// A liquid texture's four levels as shown.
struct LiquidLevels {
  std::vector<uint8_t> texels;
  TextureView levels[4];
};

struct MapExtras {
  std::vector<FaceLook> looks;         // per face
  std::vector<int32_t> prepared;       // per face: its sky in skies or liquid in liquids
  std::vector<int32_t> sequence;       // per face: its set in sequences, or -1
  std::vector<uint8_t> sequenceStart;  // per face: its own texture's place in the set
  std::vector<std::vector<int32_t>> sequences;  // the textures of each set of frames, in order
  std::vector<std::unique_ptr<SkyTexture>> skies;
  std::vector<LiquidLevels> liquids;
  std::vector<int32_t> models;  // the brush models drawn, in model order
  bool sky = false;      // some face shows the sky
  bool liquid = false;   // some face is a liquid: under water the view sways
};

// The map's extras, their textures shown through the colour map (64 rows of
// 256); null when the map has none.
std::unique_ptr<MapExtras> FindMapExtras(const MapData& map, const uint8_t* colourMap);

// The texture a face shows at frame `frame`; `own` is its surface info's.
inline int32_t FaceTextureAt(const MapExtras& extras, int32_t face, int32_t own, uint32_t frame) {
  int32_t set = extras.sequence[static_cast<size_t>(face)];
  if (set < 0) return own;
  const std::vector<int32_t>& frames = extras.sequences[static_cast<size_t>(set)];
  uint32_t step = frame / FramesPerSequenceStep + extras.sequenceStart[static_cast<size_t>(face)];
  return frames[step % frames.size()];
}
