// Names of the built-in textures and the defaults per kind of surface.
#include "tools/mkmap/texture_names.h"

#include "tools/mkmap/layout.h"

namespace {
// Maps texture kinds to names and back, with the fixed names in a table and the animated ones
// generated from AnimatedSets. Kinds number the fixed textures first, then each set's main frames
// followed by its alternate frames. The name builder, FirstKindOf and AnimatedFrameOf all rely on
// that order, so it must change in all of them together.
const char* const fixedNames[FirstAnimatedTexture] = {
    "brick", "stone", "tiles", "planks", "grate", "metal", "concrete", "marble",
    "sky",   "*water", "*slime", "*lava", "trigger"};

// The names of the animated frames, built once: "+0panel" .. "+3panel",
// "+apanel", "+bpanel", "+0arrows" ...
struct AnimatedNames {
  std::string names[AnimatedTextureCount];
  AnimatedNames() {
    int k = 0;
    for (const AnimatedSet& set : AnimatedSets) {
      // One character holds the frame number, which is why a sequence stops at 10 frames.
      for (int f = 0; f < set.frames; ++f) names[k++] = std::string("+") + static_cast<char>('0' + f) + set.name;
      for (int f = 0; f < set.alternateFrames; ++f) {
        names[k++] = std::string("+") + static_cast<char>('a' + f) + set.name;
      }
    }
  }
};

// Built on the first call and kept until exit, so the c_str() pointers TextureKindName hands out
// stay valid.
const AnimatedNames& Animated() {
  static const AnimatedNames names;
  return names;
}

// The first kind of set s.
int FirstKindOf(int s) {
  // Set 1 starts at 13 + 4 + 2 = 19.
  int kind = FirstAnimatedTexture;
  for (int i = 0; i < s; ++i) kind += AnimatedSets[i].frames + AnimatedSets[i].alternateFrames;
  return kind;
}

bool Selectable(int kind) { return kind < WallTextureCount || kind == SkyTexture || kind >= FirstAnimatedTexture; }
}  // namespace

// kind must lie in 0 .. TextureKindCount - 1; nothing here checks it.
const char* TextureKindName(int kind) {
  if (kind < FirstAnimatedTexture) return fixedNames[kind];
  return Animated().names[kind - FirstAnimatedTexture].c_str();
}

int FindTextureKind(const std::string& name) {
  for (int i = 0; i < TextureKindCount; ++i) {
    // Liquids and the trigger are skipped, so "*water" gives -1 although TextureKindName returns
    // it.
    if (Selectable(i) && name == TextureKindName(i)) return i;
  }
  return -1;
}

std::string TextureKindList() {
  std::string list;
  for (int i = 0; i < WallTextureCount; ++i) list += std::string(fixedNames[i]) + ", ";
  list += "sky; animated:";
  for (int s = 0; s < AnimatedSetCount; ++s) {
    const AnimatedSet& set = AnimatedSets[s];
    // The first set reads "+0panel .. +3panel (+apanel .. +bpanel alternate)".
    list += std::string(s > 0 ? "," : "") + " +0" + set.name + " .. +" + static_cast<char>('0' + set.frames - 1) +
            set.name;
    if (set.alternateFrames > 0) {
      list += std::string(" (+a") + set.name + " .. +" + static_cast<char>('a' + set.alternateFrames - 1) + set.name +
              " alternate)";
    }
  }
  return list;
}

int DefaultTextureKind(int surface) {
  switch (surface) {
    case SurfaceFloor: return FindTextureKind("tiles");
    case SurfaceCeiling: return FindTextureKind("planks");
    // Walls land here, as does any other value.
    default: return FindTextureKind("brick");
  }
}

bool TextureKindLit(int kind) { return kind != SkyTexture && !(kind >= WaterTexture && kind <= LavaTexture); }

// The outputs are written only on success. Kind 17 has index 4 in set 0, past its 4 main frames,
// so it is alternate frame 0.
bool AnimatedFrameOf(int kind, int* set, bool* alternate, int* frame) {
  if (kind < FirstAnimatedTexture) return false;
  for (int s = 0; s < AnimatedSetCount; ++s) {
    int index = kind - FirstKindOf(s);
    if (index < 0 || index >= AnimatedSets[s].frames + AnimatedSets[s].alternateFrames) continue;
    *set = s;
    *alternate = index >= AnimatedSets[s].frames;
    *frame = *alternate ? index - AnimatedSets[s].frames : index;
    return true;
  }
  return false;
}

std::vector<int> TextureKindGroup(int kind) {
  int set = 0, frame = 0;
  bool alternate = false;
  // Any frame brings in its whole set: 17 yields 13 .. 18.
  if (!AnimatedFrameOf(kind, &set, &alternate, &frame)) return {kind};
  std::vector<int> group;
  int first = FirstKindOf(set);
  for (int i = 0; i < AnimatedSets[set].frames + AnimatedSets[set].alternateFrames; ++i) group.push_back(first + i);
  return group;
}
