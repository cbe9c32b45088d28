/*
 * Derives the site's paths, addresses and picture sizes from an entry's fields alone, without
 * touching a file. MapFolder gives the folder that ViewImage builds on, while SiteMapFile and
 * FlyAddress both start from the entry's colours folder. FlyAddress and FrameArguments split a
 * frame the same way: scale 1 adds nothing, a larger scale is given as a number, and otherwise the
 * width and height are spelled out.
 */
#include "tools/gallery/gallery_entry.h"

#include <algorithm>

#include "tools/gallery/html_text.h"

namespace {
// A position or angles value in the address: commas kept, so that it reads
// as --position takes it.
std::string ViewValue(const std::string& value) {
  std::string out;
  size_t from = 0;
  // UrlPart would write a comma as %2C, so each piece between commas is escaped alone; the last
  // piece has no comma after it and is added below.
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
  const GalleryFrame& f = entry.frame;
  std::string size = f.scale == 1 ? ""
                     : f.scale > 1 ? "&size=" + std::to_string(f.scale)
                                   : "&size=" + std::to_string(f.width) + "x" + std::to_string(f.height);
  return "fly/" + entry.colours + "/index.html?map=" + UrlPart(entry.id + ".bsp") + size +
         "#position=" + ViewValue(view.position) + "&angles=" + ViewValue(view.angles);
}

bool SameDrawing(const GallerySettings& a, const GallerySettings& b) {
  return a.program == b.program && a.tourFrames == b.tourFrames &&
         a.tourKeys == b.tourKeys && a.tourFps == b.tourFps;
}

std::vector<std::string> FrameArguments(const GalleryFrame& frame) {
  if (frame.scale == 1) return {};
  if (frame.scale > 1) return {"--scale", std::to_string(frame.scale)};
  return {"--size", std::to_string(frame.width) + "x" + std::to_string(frame.height)};
}

std::string FrameText(const GalleryFrame& frame) {
  std::string size = std::to_string(frame.width) + " x " + std::to_string(frame.height);
  std::vector<std::string> arguments = FrameArguments(frame);
  // FrameArguments returns either nothing or exactly two strings, so both indexes exist here.
  return size + (arguments.empty() ? " (the classic frame)" : " (" + arguments[0] + " " + arguments[1] + ")");
}

void CardSize(const GalleryFrame& frame, int* width, int* height) {
  // Wider than 320 x 200, or as wide: the card's width; else its height.
  int64_t w = frame.width, h = frame.height;
  // Compares w/h with 320/200 by cross multiplication, in 64 bits. For 1366 x 768, 273200 >=
  // 245760 gives width 320 and height (245760 + 683) / 1366 = 180; half the divisor rounds to
  // nearest, and a very thin frame keeps 1 pixel.
  if (w * 200 >= h * 320) {
    *width = 320;
    *height = static_cast<int>(std::max<int64_t>(1, (320 * h + w / 2) / w));
  } else {
    *height = 200;
    *width = static_cast<int>(std::max<int64_t>(1, (200 * w + h / 2) / h));
  }
}
