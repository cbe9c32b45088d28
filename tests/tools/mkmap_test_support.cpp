// Runs the tools, builds layouts in the process, and looks up faces and light
// samples of the loaded map.
#include "tests/tools/mkmap_test_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "map/face_extents.h"
#include "map/map_writer.h"
#include "tests/support/test_support.h"

#ifndef VANTRY_MKMAP_PATH
#error "VANTRY_MKMAP_PATH must name the vantry-mkmap executable"
#endif

std::string MkMapPath() { return VANTRY_MKMAP_PATH; }
std::string MkPalettePath() { return VANTRY_MKPALETTE_PATH; }
std::string RenderPath() { return VANTRY_RENDER_PATH; }

MapData BuildLayoutText(const std::string& text, const BuildOptions& options) {
  Layout layout;
  std::string error;
  MapData map;
  EXPECT_TRUE(ParseLayout(text, "test.layout", &layout, &error)) << error;
  // A failed EXPECT lets the function run on, so this return keeps a layout that did not parse out
  // of BuildMap; the caller then gets an empty map and a test already marked as failed.
  if (!error.empty()) return map;
  BuildStats stats;
  EXPECT_TRUE(BuildMap(layout, options, &map, &stats, &error)) << error;
  return map;
}

int LoadBuiltMap(const MapData& map, std::string* report) {
  // Going through bytes gives the loader the same form as a map file. The lookups below read
  // Map(), so a test loads its map here before calling them.
  return LoadBytesCapturing(SerializeMap(map), report);
}

int32_t FindFaceAt(int axis, float position, int side, const float point[3]) {
  const MapData& map = Map();
  for (int32_t f = 0; f < map.faceCount; ++f) {
    const MapFace& face = map.faces[f];
    const MapPlane& plane = map.planes[face.planeIndex];
    // Both sides of a plane share one positive normal, so side tells them apart: in a room from x
    // 0 to 480 the wall at 0 has side 0, the one at 480 side 1. The distance must match exactly.
    if (plane.normal[axis] != 1 || plane.distance != position || face.side != side) continue;
    float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
    for (int k = 0; k < face.edgeRefCount; ++k) {
      const float* p = map.vertices[EdgeRefVertex(map, map.edgeList[face.firstEdgeRef + k])].point;
      for (int a = 0; a < 3; ++a) {
        low[a] = std::fmin(low[a], p[a]);
        high[a] = std::fmax(high[a], p[a]);
      }
    }
    bool inside = true;
    // Borders count as inside, so a point on the seam between two pieces of a split wall gives the
    // face with the lower index.
    for (int a = 0; a < 3; ++a) inside = inside && (a == axis || (point[a] >= low[a] && point[a] <= high[a]));
    if (inside) return f;
  }
  return -1;
}

int SampleAt(int32_t face, const float point[3]) {
  const MapData& map = Map();
  const MapFace& f = map.faces[face];
  const SurfaceInfo& info = map.surfaceInfos[f.surfaceInfoIndex];
  FaceExtents e = ComputeFaceExtents(face);
  double u = point[0] * info.sAxis[0] + point[1] * info.sAxis[1] + point[2] * info.sAxis[2] + info.sOffset;
  double v = point[0] * info.tAxis[0] + point[1] * info.tAxis[1] + point[2] * info.tAxis[2] + info.tOffset;
  // Samples lie 16 texture units apart with one at both ends: an extent of 240 gives 240 / 16 + 1
  // = 16 columns. A point 100 units along is at 6.25 and takes column 6.
  int columns = ((e.uMax - e.uMin) >> 4) + 1;
  int rows = ((e.vMax - e.vMin) >> 4) + 1;
  int i = static_cast<int>(std::lround((u - e.uMin) / 16));
  int j = static_cast<int>(std::lround((v - e.vMin) / 16));
  EXPECT_TRUE(i >= 0 && i < columns && j >= 0 && j < rows) << "point outside face " << face;
  if (i < 0 || i >= columns || j < 0 || j >= rows) return -1;
  // Samples are stored row by row from lightOffset. Sky and liquid faces carry an offset of -1, so
  // the face passed in must be an ordinary one.
  return map.lightData[f.lightOffset + j * columns + i];
}

std::string DemoLayoutText() {
  std::vector<uint8_t> bytes = ReadFileBytes(std::string(VANTRY_SOURCE_DIR) + "/assets/demo.layout");
  return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> RenderFrame0(const std::string& map, const std::string& colourFolder,
                                  const std::string& position, const std::string& angles) {
  std::string out = std::filesystem::path(map).replace_extension("").string() + "-frames";
  // Views of one map share this folder, so a frame left by an earlier call could otherwise be read
  // as the new one.
  std::filesystem::remove_all(out);
  std::string command = ShellQuote(RenderPath()) + " --format raw --out " + ShellQuote(out) + " --palette " +
                        ShellQuote(colourFolder + "/palette.lmp") + " --colormap " +
                        ShellQuote(colourFolder + "/colormap.lmp") + " --position " + position + " --angles " +
                        angles + " " + ShellQuote(map);
  std::string output;
  int status = RunCommand(command, &output);
  EXPECT_EQ(status, 0) << command << "\n" << output;
  if (status != 0) return {};
  return ReadFileBytes(out + "/frame-0000.raw");
}
