// The procedurally drawn textures a map can hold, their names in the map,
// which of them a layout can name, and the default texture of each kind of
// surface.
//
// Kinds 0..7 are the wall, floor and ceiling textures; after them come the
// sky, the three liquids, the trigger texture and the frames of the animated
// sets. The numbering is the order of the texture lump, so a map that uses
// only the first eight keeps its bytes.
#pragma once

#include <string>
#include <vector>

inline constexpr int WallTextureCount = 8;  // brick .. marble
inline constexpr int SkyTexture = 8;
inline constexpr int WaterTexture = 9;
inline constexpr int SlimeTexture = 10;
inline constexpr int LavaTexture = 11;
inline constexpr int TriggerTexture = 12;
inline constexpr int FirstAnimatedTexture = 13;

// The animated sets: a sequence of frames +0name, +1name, ... and an
// alternate sequence +aname, +bname, ...
struct AnimatedSet {
  const char* name;
  int frames;            // 1..10
  int alternateFrames;   // 0..10
};
inline constexpr AnimatedSet AnimatedSets[] = {{"panel", 4, 2}, {"arrows", 10, 10}};
inline constexpr int AnimatedSetCount = sizeof AnimatedSets / sizeof AnimatedSets[0];
inline constexpr int AnimatedTextureCount = [] {
  int count = 0;
  for (const AnimatedSet& set : AnimatedSets) count += set.frames + set.alternateFrames;
  return count;
}();

inline constexpr int TextureKindCount = FirstAnimatedTexture + AnimatedTextureCount;

// The texture's name in the map: "brick", "sky", "*water", "+0panel", ...
const char* TextureKindName(int kind);

// The index of a texture name a layout may give (the wall textures, sky and
// every frame of the animated sets), or -1.
int FindTextureKind(const std::string& name);

// The names a layout may give, for messages and the usage text.
std::string TextureKindList();

// The default texture of a floor, wall or ceiling (SurfaceKind).
int DefaultTextureKind(int surface);

// False for sky and liquids: their faces carry no light samples and are
// marked in their surface info's flags.
bool TextureKindLit(int kind);

// Every kind the texture lump must hold when a face uses `kind`: all frames
// of both sequences of an animated set, else the kind alone.
std::vector<int> TextureKindGroup(int kind);

// Where kind lies in the animated sets: the set's index, whether in the
// alternate sequence, and the frame; false for a texture that is not animated.
bool AnimatedFrameOf(int kind, int* set, bool* alternate, int* frame);
