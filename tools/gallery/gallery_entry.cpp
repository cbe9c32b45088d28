#include "tools/gallery/gallery_entry.h"

#include "tools/gallery/html_text.h"

namespace {
// A position or angles value in the address: commas kept, so that it reads
// as --position takes it.
std::string ViewValue(const std::string& value) {
  std::string out;
  size_t from = 0;
  for (size_t comma; (comma = value.find(',', from)) != std::string::npos; from = comma + 1) {
    out += UrlPart(value.substr(from, comma - from)) + ",";
  }
  return out + UrlPart(value.substr(from));
}
}  // namespace

std::string MapFolder(const GalleryEntry& entry) { return "maps/" + entry.id; }

std::string ViewImage(const GalleryEntry& entry, size_t view) {
  return MapFolder(entry) + "/view-" + std::to_string(view + 1) + ".png";
}

std::string SiteMapFile(const GalleryEntry& entry) { return "fly/" + entry.colours + "/" + entry.id + ".bsp"; }

std::string FlyAddress(const GalleryEntry& entry, const GalleryView& view) {
  return "fly/" + entry.colours + "/index.html?map=" + UrlPart(entry.id + ".bsp") +
         "#position=" + ViewValue(view.position) + "&angles=" + ViewValue(view.angles);
}

bool SameDrawing(const GallerySettings& a, const GallerySettings& b) {
  return a.program == b.program && a.width == b.width && a.height == b.height && a.tourFrames == b.tourFrames &&
         a.tourKeys == b.tourKeys && a.tourFps == b.tourFps;
}
