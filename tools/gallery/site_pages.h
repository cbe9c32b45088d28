// The site's pages, made from the manifest's records alone: index.html with
// one card per map, and maps/ID/index.html for each map. Every text from a
// map is escaped; the pages load nothing from elsewhere and work opened
// from disk.
#pragma once

#include <string>

#include "tools/gallery/manifest.h"

std::string IndexPage(const Manifest& manifest);

// factsJson: the map's facts.json (vantry-mapinfo --json), "" when none.
std::string MapPage(const GalleryEntry& entry, const GallerySettings& settings, const std::string& factsJson);
