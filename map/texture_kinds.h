// What a texture's name says about the surfaces that use it, by the format's
// conventions: a name that starts with "sky" is sky (256 x 128, the far
// layer on the right, the near layer on the left with index 0 see-through);
// a name that starts with '*' is a liquid (water, slime, lava or another,
// by the rest of the name); "+0name" .. "+9name" are the frames of a texture
// sequence and "+aname" .. "+jname" those of its alternate sequence.
//
// The name alone decides how a face is drawn. The flags of its surface info
// (bit 0, SurfaceWithoutLight, on sky and liquid surfaces) add nothing to
// it: a flags field with other bits set, or bit 0 on an ordinary texture,
// changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "map/map_data.h"

enum class TextureKind { Ordinary, Sky, Water, Slime, Lava, OtherLiquid };

inline constexpr uint32_t SkyTextureWidth = 256;
inline constexpr uint32_t SkyTextureHeight = 128;

// The kind a name stands for; "sky" and the liquids' names are matched
// without regard to case.
TextureKind ClassifyTextureName(std::string_view name);

inline bool IsLiquid(TextureKind kind) {
  return kind == TextureKind::Water || kind == TextureKind::Slime || kind == TextureKind::Lava ||
         kind == TextureKind::OtherLiquid;
}

// The name of texture `index` of the directory (its bytes up to the first 0,
// at most 16), or none when the directory or the texture's head lies
// outside the texture lump.
std::optional<std::string> TextureNameAt(const MapData& map, int32_t index);

// The kind of the texture face `face` uses (Ordinary when it has no name).
TextureKind FaceTextureKind(const MapData& map, int32_t face);

// A texture sequence: the textures of its frames in order, +0 upwards, and
// of its alternate frames, +a upwards. A sequence ends at the first missing
// frame; a frame after the gap belongs to none and stays as it is.
struct TextureSequence {
  std::string name;  // the name after "+0" (or "+a" when there is no +0)
  std::vector<int32_t> frames;
  std::vector<int32_t> alternates;
};

// The map's sequences in the order of their first texture in the directory.
std::vector<TextureSequence> FindTextureSequences(const MapData& map);
