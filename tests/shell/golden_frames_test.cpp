// Whole frames compared byte for byte with reference frames: the shared
// maps' frames rendered by an independent implementation, and our own
// fixture's frames kept beside the tests (regenerated only on purpose, with
// VANTRY_UPDATE_GOLDEN=1). A failing frame is written next to the build's
// test folder with a diff image.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "map/loader.h"
#include "map/map_writer.h"
#include "tests/support/test_support.h"
#include "tools/common/flight.h"
#include "tools/common/frame_writer.h"

namespace {
std::string FailureFolder() {
  std::string dir = std::string(VANTRY_BINARY_DIR) + "/golden-failures";
  std::filesystem::create_directories(dir);
  return dir;
}

// Writes the actual frame (width x height) and an image marking the
// differing pixels in red.
void WriteFailure(const std::string& name, const std::vector<uint8_t>& actual,
                  const std::vector<uint8_t>& expected, int32_t width = 320, int32_t height = 200) {
  DacState grey;
  for (int i = 0; i < 256; ++i) grey.entries[i][0] = grey.entries[i][1] = grey.entries[i][2] = i >> 2;
  std::vector<uint8_t> diff(actual.size());
  DacState marks;
  marks.entries[1][0] = 63;
  marks.entries[2][0] = marks.entries[2][1] = marks.entries[2][2] = 20;
  for (size_t i = 0; i < diff.size(); ++i) diff[i] = i < expected.size() && actual[i] == expected[i] ? 2 : 1;
  std::string error;
  std::string base = FailureFolder() + "/" + name;
  WriteFrame(base + ".actual.png", FrameFormat::Png, PackedFrame(actual.data(), width, height), grey, &error);
  WriteFrame(base + ".actual.raw", FrameFormat::Raw, PackedFrame(actual.data(), width, height), grey, &error);
  WriteFrame(base + ".diff.png", FrameFormat::Png, PackedFrame(diff.data(), width, height), marks, &error);
}

int DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n;
}

struct ManifestLine {
  std::string file, map, position, angles, keys;
  int frames = 0, index = 0;
};

std::vector<ManifestLine> ReadManifest(const std::string& path) {
  std::vector<ManifestLine> lines;
  std::ifstream in(path);
  std::string text;
  while (std::getline(in, text)) {
    std::istringstream fields(text);
    ManifestLine line;
    if (fields >> line.file >> line.map >> line.position >> line.angles >> line.frames >> line.keys >>
        line.index) {
      lines.push_back(line);
    }
  }
  return lines;
}

bool ParseTriple(const std::string& text, double out[3]) {
  return std::sscanf(text.c_str(), "%lf,%lf,%lf", &out[0], &out[1], &out[2]) == 3;
}
}  // namespace

TEST(GoldenFrames, SharedMapsMatchTheReferenceFramesByteForByte) {
  std::string golden = SharedGoldenDir();
  std::string maps = SharedMapsDir();
  if (golden.empty() || maps.empty()) GTEST_SKIP() << "../shared/golden or ../shared/maps not present";
  std::vector<ManifestLine> manifest = ReadManifest(golden + "/MANIFEST.txt");
  ASSERT_GT(manifest.size(), 0u);
  // One flight per distinct script; each yields the frames its lines name.
  std::map<std::string, std::vector<std::vector<uint8_t>>> flights;
  int compared = 0;
  for (const ManifestLine& line : manifest) {
    std::string key = line.map + " " + line.position + " " + line.angles + " " +
                      std::to_string(line.frames) + " " + line.keys;
    if (!flights.count(key)) {
      Flight flight = SharedFlight(maps + "/" + line.map);
      flight.frames = line.frames;
      std::string error;
      if (line.keys != "-") {
        KeyScript script;
        ASSERT_TRUE(ParseKeyScript(line.keys, false, "--keys", &script, &error)) << error;
        flight.keyGroups = KeyGroups(script);
      }
      double p[3], a[3];
      ASSERT_TRUE(ParseTriple(line.position, p) && ParseTriple(line.angles, a)) << line.file;
      for (int k = 0; k < 3; ++k) {
        flight.position[k] = static_cast<float>(p[k]);
        flight.angles[k] = static_cast<uint16_t>(a[k]);
      }
      flights[key] = RunFlight(flight);
    }
    const std::vector<std::vector<uint8_t>>& frames = flights[key];
    ASSERT_LT(line.index, static_cast<int>(frames.size())) << line.file;
    std::vector<uint8_t> expected = ReadFileBytes(golden + "/" + line.file);
    const std::vector<uint8_t>& actual = frames[line.index];
    ASSERT_EQ(expected.size(), 64000u) << line.file;
    int differing = DifferingPixels(actual, expected);
    EXPECT_EQ(differing, 0) << line.file << " differs in " << differing << " pixels; see "
                            << FailureFolder();
    if (differing != 0) WriteFailure(line.file, actual, expected);
    ++compared;
  }
  EXPECT_EQ(compared, static_cast<int>(manifest.size()));
}

namespace {
// A view of a map kept as a reference frame: the last frame of a flight.
struct KeptView {
  std::string name;
  float position[3];
  uint16_t angles[3];
  int frames;
  std::vector<std::string> keys;
};

// A frame size the kept frames are drawn at: NAME-SUFFIX.raw.
struct KeptSize {
  const char* suffix;  // "" for the classic frame
  FrameChoice frame;
};

const KeptSize classicSize = {"", {}};
const KeptSize otherSizes[] = {
    {"x2", {FrameChoice::Scale, 2}},
    {"x3", {FrameChoice::Scale, 3}},
    {"1366x768", {FrameChoice::Size, 1, 1366, 768}},
    {"1001x563", {FrameChoice::Size, 1, 1001, 563}},  // odd: its centre lies on a pixel
};

// Flies each view over `base` at the size, with each thread count, and
// compares its last frame with the frame kept as tests/data/golden/NAME.raw
// (NAME-SUFFIX.raw at another size; rewritten when VANTRY_UPDATE_GOLDEN is
// set, from the first thread count's flight).
void CompareWithKeptFrames(const Flight& base, const std::vector<KeptView>& views,
                           const KeptSize& size = classicSize,
                           const std::vector<int32_t>& threadCounts = {1}) {
  bool update = std::getenv("VANTRY_UPDATE_GOLDEN") != nullptr;
  std::string keep = std::string(VANTRY_SOURCE_DIR) + "/tests/data/golden/";
  const FrameGeometry geometry = ChosenFrame(size.frame);
  for (const KeptView& view : views) {
    std::string name = view.name + (size.suffix[0] != '\0' ? "-" : "") + size.suffix;
    for (int32_t threads : threadCounts) {
      SCOPED_TRACE(testing::Message() << name << ", " << threads << " threads");
      Flight flight = base;
      flight.frames = view.frames;
      flight.keyGroups = view.keys;
      flight.frame = size.frame;
      flight.threads = threads;
      for (int k = 0; k < 3; ++k) {
        flight.position[k] = view.position[k];
        flight.angles[k] = view.angles[k];
      }
      std::vector<std::vector<uint8_t>> frames = RunFlight(flight);
      ASSERT_EQ(frames.size(), static_cast<size_t>(view.frames));
      const std::vector<uint8_t>& actual = frames.back();
      std::string path = keep + name + ".raw";
      if (update && threads == threadCounts.front()) WriteFileBytes(path, actual);
      std::vector<uint8_t> expected = ReadFileBytes(path);
      ASSERT_EQ(expected.size(), static_cast<size_t>(FramePixels(geometry)))
          << path << " missing; run with VANTRY_UPDATE_GOLDEN=1";
      int differing = DifferingPixels(actual, expected);
      EXPECT_EQ(differing, 0) << name << " differs in " << differing
                              << " pixels (after a deliberate change of a map or of its layout, "
                                 "regenerate with VANTRY_UPDATE_GOLDEN=1)";
      if (differing != 0) WriteFailure(name, actual, expected, geometry.width, geometry.height);
    }
  }
}

// A test map of the build (tests/data/maps), or "" when it was not built.
std::string TestMap(const std::string& name) {
  std::string path = std::string(VANTRY_BINARY_DIR) + "/tests/maps/" + name;
  return std::filesystem::exists(path) ? path : "";
}

// The views of the test map with every kind of surface and model
// (tests/data/maps/features.layout): frame numbers matter where something
// moves, so some views are the 15th, 36th or 71st frame of a still camera.
const std::vector<KeptView> featureViews = {
    {"features-start", {384, 128, 64}, {0, 0, 0}, 1, {}},
    {"features-sky", {384, 288, 128}, {52000, 0, 0}, 71, {}},
    {"features-water-above", {192, 40, 64}, {9000, 0, 0}, 36, {}},
    {"features-water-below", {192, 192, -96}, {56000, 0, 0}, 36, {}},
    {"features-lava", {576, 16, 64}, {8000, 0, 0}, 1, {}},
    {"features-panels-0", {700, 256, 96}, {0, 0, 16384}, 1, {}},
    {"features-panels-14", {700, 256, 96}, {0, 0, 16384}, 15, {}},
    {"features-wall-0", {200, 430, 80}, {0, 0, 49152}, 1, {}},
    {"features-wall-14", {200, 430, 80}, {0, 0, 49152}, 15, {}},
    {"features-door-front", {384, 300, 96}, {0, 0, 0}, 1, {}},
    {"features-door-behind-wall", {560, 440, 96}, {0, 0, 60000}, 1, {}},
    {"features-door-from-behind", {384, 800, 96}, {0, 0, 32768}, 1, {}},
};

// The views with their names' prefix `from` replaced by `to`.
std::vector<KeptView> Renamed(std::vector<KeptView> views, const std::string& from, const std::string& to) {
  for (KeptView& view : views) {
    if (view.name.compare(0, from.size(), from) == 0) view.name = to + view.name.substr(from.size());
  }
  return views;
}

// Where the heavy benchmark maps are, or "" when they were not built.
std::string HeavyMaps() {
  std::string maps = std::string(VANTRY_BINARY_DIR) + "/bench/maps";
  for (const char* name : {"grid", "grid-novis", "field"}) {
    if (!std::filesystem::exists(maps + "/" + name + ".bsp")) return "";
  }
  return maps;
}
}  // namespace

TEST(GoldenFrames, FixtureFramesMatchTheFramesKeptBesideTheTests) {
  std::string dir = TemporaryFolder("room");
  WriteFileBytes(dir + "/room.bsp", RoomFixtureBytes());
  WriteColourFiles(dir);
  Flight room;
  room.map = dir + "/room.bsp";
  room.palette = dir + "/palette.lmp";
  room.colourMap = dir + "/colormap.lmp";
  CompareWithKeptFrames(room, {
      {"room-centre", {128, 40, 128}, {0, 0, 0}, 1, {}},
      {"room-corner", {30, 30, 200}, {2000, 0, 8192}, 1, {}},
      {"room-outside", {128, -300, 128}, {0, 0, 0}, 1, {}},
      {"room-flight", {128, 128, 100}, {0, 0, 0}, 8, {"wdv", "", "q", "", "3", "", "c", ""}},
  });
}

// The demo map as it was before it had sky, water and a door
// (tests/data/maps/classic-demo.layout), whose frames were kept then.
TEST(GoldenFrames, ClassicDemoMapFramesMatchTheFramesKeptBesideTheTests) {
  std::string demo = TestMap("classic-demo.bsp");
  if (demo.empty()) GTEST_SKIP() << "the test maps were not built";
  CompareWithKeptFrames(SharedFlight(demo), {
      {"demo-start", {500, 240, 100}, {0, 0, 0}, 1, {}},
      {"demo-hall", {300, 60, 180}, {1500, 0, 6000}, 1, {}},
      {"demo-stairs", {512, 800, 120}, {64000, 0, 0}, 1, {}},
      {"demo-flight", {500, 240, 100}, {0, 0, 0}, 30,
       {"ww", "", "", "d", "", "", "", "", "a", "", "v", "", "", "r", "3", "", "", "q", "", "e"}},
  });
}

// The demo map: its sky window, pool, door and panels, as drawn and with
// --classic.
TEST(GoldenFrames, DemoMapFramesMatchTheFramesKeptBesideTheTests) {
  std::string demo = std::string(VANTRY_BINARY_DIR) + "/demo";
  if (!std::filesystem::exists(demo + "/demo.bsp")) GTEST_SKIP() << "the demo map was not built";
  const std::vector<KeptView> views = {
      {"demo-default-start", {500, 240, 100}, {0, 0, 0}, 1, {}},
      {"demo-default-sky", {512, 128, 128}, {50000, 0, 0}, 30, {}},
      {"demo-default-pool", {-384, 60, 64}, {9000, 0, 0}, 30, {}},
      {"demo-default-door", {400, 192, 80}, {0, 0, 49152}, 1, {}},
      {"demo-default-panels", {1400, 1664, 360}, {0, 0, 16384}, 29, {}},
  };
  Flight flight = SharedFlight(demo + "/demo.bsp");
  CompareWithKeptFrames(flight, views);
  flight.classic = true;
  CompareWithKeptFrames(flight, Renamed(views, "demo-default-", "demo-classic-"));
}

// The map with every kind of surface and model, at the classic size and at
// an odd one, drawn by one, two and eight threads; and with --classic,
// which draws the world alone.
TEST(GoldenFrames, FeatureMapFramesMatchTheFramesKeptOnEveryThreadCount) {
  std::string features = TestMap("features.bsp");
  if (features.empty()) GTEST_SKIP() << "the test maps were not built";
  Flight flight = SharedFlight(features);
  const std::vector<int32_t> threads = {1, 2, 8};
  CompareWithKeptFrames(flight, featureViews, classicSize, threads);
  CompareWithKeptFrames(flight, featureViews, otherSizes[3], threads);
  flight.classic = true;
  CompareWithKeptFrames(flight, Renamed(featureViews, "features-", "features-classic-"));
}

namespace {
// The feature map, changed by `damage`, written with its colour files into
// a folder of its own: the flight over it.
template <typename Damage>
Flight DamagedFeatureMap(const std::string& features, const std::string& name, Damage damage) {
  LoadBSPFile(features.c_str());
  MapData map = Map();
  damage(map);
  std::string dir = TemporaryFolder(name);
  std::string from = std::filesystem::path(features).parent_path().string();
  WriteFileBytes(dir + "/" + name + ".bsp", SerializeMap(map));
  for (const char* colours : {"/palette.lmp", "/colormap.lmp"}) {
    WriteFileBytes(dir + colours, ReadFileBytes(from + colours));
  }
  return SharedFlight(dir + "/" + name + ".bsp");
}
}  // namespace

// Damaged feature maps draw soundly: flags with every bit set change no
// pixel (the texture's name decides how a face is drawn), and entities that
// name models past the map's ("*99") show nothing where the models were.
// (Sky textures of another size and model records out of range are refused
// when the map is loaded.)
TEST(GoldenFrames, DamagedFeatureMapsDrawSoundly) {
  std::string features = TestMap("features.bsp");
  if (features.empty()) GTEST_SKIP() << "the test maps were not built";
  Flight allFlags = DamagedFeatureMap(features, "all-flags", [](MapData& map) {
    for (SurfaceInfo& info : map.surfaceInfos) info.flags = -1;
  });
  CompareWithKeptFrames(allFlags, featureViews);
  Flight pastTheModels = DamagedFeatureMap(features, "model-99", [](MapData& map) {
    std::string text(map.lump0Bytes.begin(), map.lump0Bytes.end());
    int replaced = 0;
    for (size_t at = text.find("\"*"); at != std::string::npos; at = text.find("\"*", at + 1)) {
      size_t end = text.find('"', at + 1);
      text.replace(at + 1, end - at - 1, "*99");
      ++replaced;
    }
    EXPECT_GE(replaced, 2);
    map.lump0Bytes.assign(text.begin(), text.end());
  });
  // The doorway, where only the door is more than the world: as --classic draws it.
  CompareWithKeptFrames(pastTheModels, Renamed({featureViews[9], featureViews[10]}, "features-",
                                               "features-classic-"));
}

// The heavy benchmark maps (bench/maps): many faces per frame, a surface
// cache under pressure, coarse mip levels and short spans.
TEST(GoldenFrames, HeavyMapFramesMatchTheFramesKeptBesideTheTests) {
  std::string maps = HeavyMaps();
  if (maps.empty()) GTEST_SKIP() << "the heavy benchmark maps were not built";
  CompareWithKeptFrames(SharedFlight(maps + "/grid.bsp"), {
      {"grid-middle", {3968, 3968, 100}, {0, 0, 0}, 1, {}},
      {"grid-spin", {3968, 3968, 100}, {0, 0, 0}, 40, {"dd"}},
      {"grid-corner", {40, 40, 120}, {0, 0, 8192}, 1, {}},
      {"grid-flight", {3968, 3968, 100}, {0, 0, 0}, 40,
       {"wwww", "", "", "d", "", "", "", "", "", "", "v", "", "", "", "", "a", "r", "3", "", "q"}},
  });
  CompareWithKeptFrames(SharedFlight(maps + "/grid-novis.bsp"), {
      {"grid-novis-middle", {3968, 3968, 100}, {0, 0, 16384}, 1, {}},
  });
  CompareWithKeptFrames(SharedFlight(maps + "/field.bsp"), {
      {"field-corner", {100, 100, 1200}, {3000, 0, 8192}, 1, {}},
      {"field-spin", {2048, 2048, 1100}, {2500, 0, 0}, 24, {"dd"}},
  });
}

// Finer and wider frames of the demo map as it was and the heavy maps, each drawn by
// one, two and eight threads: every count draws the frame kept.
TEST(GoldenFrames, FramesOfOtherSizesMatchTheFramesKeptOnEveryThreadCount) {
  std::string demo = TestMap("classic-demo.bsp");
  if (demo.empty()) GTEST_SKIP() << "the test maps were not built";
  const std::vector<int32_t> threads = {1, 2, 8};
  for (const KeptSize& size : otherSizes) {
    CompareWithKeptFrames(SharedFlight(demo),
                          {{"demo-start", {500, 240, 100}, {0, 0, 0}, 1, {}}}, size, threads);
  }
  CompareWithKeptFrames(SharedFlight(demo),
                        {{"demo-flight", {500, 240, 100}, {0, 0, 0}, 30,
                          {"ww", "", "", "d", "", "", "", "", "a", "", "v", "", "", "r", "3", "", "",
                           "q", "", "e"}}},
                        otherSizes[2], threads);
  std::string maps = HeavyMaps();
  if (maps.empty()) GTEST_SKIP() << "the heavy benchmark maps were not built";
  for (const KeptSize& size : otherSizes) {
    CompareWithKeptFrames(SharedFlight(maps + "/grid.bsp"),
                          {{"grid-middle", {3968, 3968, 100}, {0, 0, 0}, 1, {}}}, size, threads);
    CompareWithKeptFrames(SharedFlight(maps + "/grid-novis.bsp"),
                          {{"grid-novis-middle", {3968, 3968, 100}, {0, 0, 16384}, 1, {}}}, size,
                          threads);
    CompareWithKeptFrames(SharedFlight(maps + "/field.bsp"),
                          {{"field-corner", {100, 100, 1200}, {3000, 0, 8192}, 1, {}}}, size, threads);
  }
  CompareWithKeptFrames(SharedFlight(maps + "/grid.bsp"),
                        {{"grid-spin", {3968, 3968, 100}, {0, 0, 0}, 40, {"dd"}}}, otherSizes[0],
                        threads);
}
