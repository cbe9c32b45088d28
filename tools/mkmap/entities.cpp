// Writes the entities as key/value blocks, numbers in their shortest form.
#include "tools/mkmap/entities.h"

#include <filesystem>
#include <sstream>
#include <string>

namespace {
std::string Point(const double p[3]) {
  std::ostringstream text;
  text << p[0] << ' ' << p[1] << ' ' << p[2];
  return text.str();
}
}  // namespace

std::vector<uint8_t> BuildEntityText(const Layout& layout, const double start[3]) {
  std::ostringstream text;
  // The title, or the layout's file name without its folder, so the map
  // does not depend on where it was built.
  std::string name = !layout.title.empty() ? layout.title
                                           : std::filesystem::path(layout.name).filename().string();
  text << "{\n\"classname\" \"worldspawn\"\n\"message\" \"" << name << "\"\n\"light\" \""
       << layout.ambient << "\"\n}\n";
  text << "{\n\"classname\" \"info_player_start\"\n\"origin\" \"" << Point(start) << "\"\n\"angle\" \"90\"\n}\n";
  for (const LayoutLight& light : layout.lights) {
    text << "{\n\"classname\" \"light\"\n\"origin\" \"" << Point(light.position) << "\"\n\"light\" \""
         << light.intensity << "\"\n}\n";
  }
  for (size_t m = 0; m < layout.models.size(); ++m) {
    const LayoutModel& model = layout.models[m];
    text << "{\n\"classname\" \"" << model.className << "\"\n\"model\" \"*" << m + 1 << "\"\n";
    if (!model.angle.empty()) text << "\"angle\" \"" << model.angle << "\"\n";
    text << "}\n";
  }
  std::string s = text.str();
  std::vector<uint8_t> bytes(s.begin(), s.end());
  bytes.push_back(0);
  return bytes;
}
