// The procedurally drawn textures a layout can name, and the default texture
// of each kind of surface.
#pragma once

#include <string>

inline constexpr int TextureKindCount = 8;

// "brick", "stone", ...: index 0 .. TextureKindCount - 1.
const char* TextureKindName(int kind);

// The index of a texture name, or -1.
int FindTextureKind(const std::string& name);

// The names joined by ", " for messages and the usage text.
std::string TextureKindList();

// The default texture of a floor, wall or ceiling (SurfaceKind).
int DefaultTextureKind(int surface);
