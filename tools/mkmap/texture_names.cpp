// Names of the built-in textures and the defaults per kind of surface.
#include "tools/mkmap/texture_names.h"

#include "tools/mkmap/layout.h"

namespace {
const char* const names[TextureKindCount] = {"brick",  "stone", "tiles",    "planks",
                                             "grate",  "metal", "concrete", "marble"};
}  // namespace

const char* TextureKindName(int kind) { return names[kind]; }

int FindTextureKind(const std::string& name) {
  for (int i = 0; i < TextureKindCount; ++i) {
    if (name == names[i]) return i;
  }
  return -1;
}

std::string TextureKindList() {
  std::string list;
  for (int i = 0; i < TextureKindCount; ++i) {
    if (i > 0) list += ", ";
    list += names[i];
  }
  return list;
}

int DefaultTextureKind(int surface) {
  switch (surface) {
    case SurfaceFloor: return FindTextureKind("tiles");
    case SurfaceCeiling: return FindTextureKind("planks");
    default: return FindTextureKind("brick");
  }
}
