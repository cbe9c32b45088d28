// gallery.json: the settings a gallery was drawn with and one record per
// map, for reruns, for merging shards and for other programs. Strings carry
// bytes, one character (U+0000..U+00FF) per byte, as vantry-mapinfo --json
// writes them; paths are relative to the site's folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/gallery/gallery_entry.h"

struct Manifest {
  GallerySettings settings;
  std::vector<GalleryEntry> maps;  // sorted by name
};

std::string ManifestJson(const Manifest& manifest);

// False with *error set when the text is not a gallery's manifest.
bool ReadManifest(std::string_view json, Manifest* manifest, std::string* error);
