// vantry-mapinfo --plan: the SVG is read back as strict XML, and every mark
// is checked where a user would read it, through the labelled grid.
#include <gtest/gtest.h>
#include <png.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <set>
#include <utility>

#include "map/map_writer.h"
#include "tests/support/test_support.h"
#include "tests/support/xml_reader.h"
#include "tests/tools/mapinfo_test_support.h"

namespace {
using Point = std::pair<double, double>;

// A missing attribute fails the test and gives NaN, so later comparisons with the number fail too
// and nothing reads through a null pointer.
double Number(const XmlElement& element, const char* attribute) {
  const std::string* value = element.Attribute(attribute);
  EXPECT_NE(value, nullptr) << element.name << " has no " << attribute;
  return value != nullptr ? std::strtod(value->c_str(), nullptr) : NAN;
}

// The pointers lead into the tree under root, so they hold only while that tree lives unchanged.
// Callers rely on the order of the result, for instance to tell the floor from the platform drawn
// after it.
std::vector<const XmlElement*> WithAttribute(const XmlElement& root, const char* attribute,
                                             const std::string& value) {
  return FindElements(root, [&](const XmlElement& e) {
    const std::string* v = e.Attribute(attribute);
    return v != nullptr && *v == value;
  });
}

// The element that holds child.
const XmlElement* Parent(const XmlElement& root, const XmlElement& child) {
  // An element has no link upwards, so the whole tree is searched for the one whose children
  // include this very object. Addresses are compared, because two marks may have equal contents.
  std::vector<const XmlElement*> found = FindElements(root, [&](const XmlElement& e) {
    for (const XmlElement& c : e.children) {
      if (&c == &child) return true;
    }
    return false;
  });
  return found.empty() ? nullptr : found[0];
}

// Looks at direct children only and takes the first of that name, so a title deeper in the drawing
// is not mistaken for the parent's own.
const XmlElement* Child(const XmlElement& parent, const std::string& name) {
  for (const XmlElement& child : parent.children) {
    if (child.name == name) return &child;
  }
  return nullptr;
}

// A plan read back: the document, and the map from page to world that its
// grid labels give, checked to be one straight line through every label.
struct Plan {
  // The element pointers used by the tests lead into this tree, so the plan has to outlive them.
  XmlElement svg;
  // The page's y grows downwards and the map's upwards, so ay is negative in a correct plan. Left
  // at zero by a failed fit, the scales give no finite world point and the later checks fail.
  double ax = 0, bx = 0, ay = 0, by = 0;  // page = a * world + b
  Point World(double px, double py) const { return {(px - bx) / ax, (py - by) / ay}; }
};

// Fits page = a * world + b through the grid lines of one axis.
void FitAxis(const XmlElement& svg, const char* group, const char* coordinate, double* a, double* b) {
  std::vector<std::pair<double, double>> marks;  // world, page
  // Each grid line is a group with the line and its label. The label gives the world coordinate
  // and the line the page coordinate.
  for (const XmlElement* g : WithAttribute(svg, "data-kind", group)) {
    const XmlElement* line = Child(*g, "line");
    const XmlElement* label = Child(*g, "text");
    // An assertion leaves only this function; the caller goes on with the scale it had before.
    ASSERT_TRUE(line != nullptr && label != nullptr);
    marks.push_back({std::strtod(label->text.c_str(), nullptr), Number(*line, coordinate)});
  }
  ASSERT_GE(marks.size(), 2u) << group;
  // The first and last lines fix the scale, and the loop below then holds all lines to it. For
  // example, labels 0 and 200 at page 50 and 150 give a = 0.5 and b = 50, so label 100 must lie at
  // page 100.
  const auto& [w0, p0] = marks.front();
  const auto& [w1, p1] = marks.back();
  *a = (p1 - p0) / (w1 - w0);
  *b = p0 - *a * w0;
  for (const auto& [w, p] : marks) EXPECT_NEAR(p, *a * w + *b, 0.02) << group << " " << w;
}

Plan ReadPlan(const std::string& path) {
  Plan plan;
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  std::string error;
  // Problems are recorded and reading goes on, since a function returning a plan cannot stop with
  // an assertion.
  EXPECT_TRUE(ParseXml(std::string(bytes.begin(), bytes.end()), &plan.svg, &error)) << error;
  EXPECT_EQ(plan.svg.name, "svg");
  const std::string* ns = plan.svg.Attribute("xmlns");
  EXPECT_TRUE(ns != nullptr && *ns == "http://www.w3.org/2000/svg");
  EXPECT_NE(plan.svg.Attribute("viewBox"), nullptr);
  // A line of constant x has its place in x1 and one of constant y in y1, so one end is enough for
  // each axis.
  FitAxis(plan.svg, "grid-x", "x1", &plan.ax, &plan.bx);
  FitAxis(plan.svg, "grid-y", "y1", &plan.ay, &plan.by);
  EXPECT_GT(plan.ax, 0);
  EXPECT_LT(plan.ay, 0) << "y grows upwards";
  // With different scales the angle of the facing line on the page would not be the angle in the
  // map.
  EXPECT_NEAR(plan.ax, -plan.ay, 1e-6) << "one scale for both axes";
  return plan;
}

// The centre of a mark's circle, in map units.
Point MarkCentre(const Plan& plan, const char* id) {
  std::vector<const XmlElement*> marks = WithAttribute(plan.svg, "id", id);
  // A missing mark, or an id used twice, gives NaN. No comparison with NaN holds, so ExpectNear
  // then fails.
  if (marks.size() != 1) return {NAN, NAN};
  const XmlElement* circle = Child(*marks[0], "circle");
  if (circle == nullptr) return {NAN, NAN};
  return plan.World(Number(*circle, "cx"), Number(*circle, "cy"));
}

// The corners of a path "M x y L x y ... Z", in map units.
std::vector<Point> PathPoints(const Plan& plan, const XmlElement& path) {
  std::vector<Point> points;
  // The path must have its "d" attribute and hold nothing but M, L, Z, spaces and pairs of
  // numbers. Z only closes the outline and adds no point, so a square gives four points and not
  // five.
  const char* p = path.Attribute("d")->c_str();
  while (*p != '\0') {
    if (*p == 'M' || *p == 'L' || *p == 'Z' || *p == ' ') {
      ++p;
      continue;
    }
    char* end;
    double x = std::strtod(p, &end);
    // The second number is read from where the first one ended; strtod skips the space between
    // them.
    double y = std::strtod(end, &end);
    points.push_back(plan.World(x, y));
    p = end;
  }
  return points;
}

// The tolerance is in map units and leaves room for the rounding of coordinates written to the
// page.
void ExpectNear(Point actual, Point expected, const std::string& what) {
  EXPECT_NEAR(actual.first, expected.first, 0.02) << what;
  EXPECT_NEAR(actual.second, expected.second, 0.02) << what;
}

class MapInfoPlan : public testing::Test {
 protected:
  // The folder is made anew for each test, as the checks of what a failed run leaves behind list
  // all of it.
  void SetUp() override { dir = TemporaryFolder("plan"); }
  std::string dir;
};
}  // namespace

TEST_F(MapInfoPlan, MarksReadBackThroughTheLabelledGrid) {
  MapData map = RoomWithEntities(DressedEntities);
  AddPlatform(&map);
  WriteFileBytes(dir + "/room.bsp", SerializeMap(map));
  MapInfoRun run = RunMapInfoSplit(dir + "/room.bsp --plan " + dir + "/room.svg");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  Plan plan = ReadPlan(dir + "/room.svg");

  ExpectNear(MarkCentre(plan, "player-start"), {64, 192}, "player start");
  // Using at() makes a missing facing line an exception that fails the test, where plain indexing
  // would be undefined.
  const XmlElement* facing = WithAttribute(plan.svg, "data-kind", "facing").at(0);
  double dx = Number(*facing, "x2") - Number(*facing, "x1");
  double dy = Number(*facing, "y2") - Number(*facing, "y1");
  // The page's y grows downwards, so dy is negated: a line going 10 right and 10 up has dy = -10
  // and gives 45 degrees.
  EXPECT_NEAR(std::atan2(-dy, dx) * 180 / std::numbers::pi, 45, 0.2) << "counter-clockwise from +x";

  // Position and title are joined into one string, so a light with another light's title is
  // noticed. The set makes the order of drawing irrelevant.
  std::set<std::string> lights;
  for (const XmlElement* light : WithAttribute(plan.svg, "data-kind", "light")) {
    Point p = plan.World(Number(*light, "cx"), Number(*light, "cy"));
    // The title belongs to the group around the circle, hence the step up to the parent.
    lights.insert(std::to_string(std::lround(p.first)) + "," + std::to_string(std::lround(p.second)) +
                  ": " + Child(*Parent(plan.svg, *light), "title")->text);
  }
  EXPECT_EQ(lights, (std::set<std::string>{"32,40: light at 32 40 200, 300",
                                           "200,100: light at 200 100 128"}));

  // The viewer's default start lies far outside this small room: it is
  // not drawn, and the legend says so.
  EXPECT_TRUE(WithAttribute(plan.svg, "id", "default-start").empty());
  auto offPlan = FindElements(plan.svg, [](const XmlElement& e) {
    return e.name == "text" && e.text == "500 240 100, solid, off this plan";
  });
  EXPECT_EQ(offPlan.size(), 1u);

  // The floor and the raised platform are filled, the platform later and in
  // another shade; the four walls are outlines; the ceiling is not drawn.
  std::vector<const XmlElement*> floors = WithAttribute(plan.svg, "data-kind", "floor");
  ASSERT_EQ(floors.size(), 2u);
  std::vector<Point> floor = PathPoints(plan, *floors[0]);
  ASSERT_EQ(floor.size(), 4u);
  for (const Point& p : floor) {
    EXPECT_TRUE((p.first == 0 || std::fabs(p.first - 256) < 0.02) &&
                (p.second == 0 || std::fabs(p.second - 256) < 0.02));
  }
  std::vector<Point> platform = PathPoints(plan, *floors[1]);
  ASSERT_EQ(platform.size(), 4u);
  // Corners 0 and 2 of a four-cornered outline lie opposite each other, so these two fix the
  // platform's whole square, 64 units a side.
  ExpectNear(platform[0], {64, 160}, "platform");
  ExpectNear(platform[2], {128, 224}, "platform");
  EXPECT_EQ(Child(*Parent(plan.svg, *floors[0]), "title")->text, "floor, z 0");
  EXPECT_EQ(Child(*Parent(plan.svg, *floors[1]), "title")->text, "floor, z 128");
  EXPECT_NE(*floors[0]->Attribute("fill"), *floors[1]->Attribute("fill"));

  std::vector<const XmlElement*> walls = WithAttribute(plan.svg, "data-kind", "wall");
  EXPECT_EQ(walls.size(), 4u);
  for (const XmlElement* wall : walls) {
    for (const Point& p : PathPoints(plan, *wall)) {
      // A corner need only lie on one of the four border lines, x or y at 0 or 256; a wall drawn
      // inside the room would fail.
      bool onBorder = std::fabs(p.first) < 0.02 || std::fabs(p.first - 256) < 0.02 ||
                      std::fabs(p.second) < 0.02 || std::fabs(p.second - 256) < 0.02;
      EXPECT_TRUE(onBorder) << p.first << "," << p.second;
    }
  }
}

TEST_F(MapInfoPlan, RealMapsMarkBothStartsAndEveryLight) {
  struct Case {
    std::string map;
    Point playerStart;
    size_t lights;
  };
  // Either map may be absent, so the cases are gathered first and the test is skipped only if
  // there is none.
  std::vector<Case> cases;
  std::string demo = std::string(VANTRY_BINARY_DIR) + "/demo/demo.bsp";
  if (std::filesystem::exists(demo)) cases.push_back({demo, {500, 240}, 17});
  if (!SharedMapsDir().empty()) cases.push_back({SharedMapsDir() + "/rooms.bsp", {500, 240}, 21});
  if (cases.empty()) GTEST_SKIP() << "neither the demo map nor ../shared/maps is present";
  for (const Case& c : cases) {
    MapInfoRun run = RunMapInfoSplit(c.map + " --plan " + dir + "/plan.svg");
    ASSERT_EQ(run.status, 0) << c.map << run.err;
    // The same file is written for each map, so it is read back before the next turn replaces it.
    Plan plan = ReadPlan(dir + "/plan.svg");
    ExpectNear(MarkCentre(plan, "player-start"), c.playerStart, c.map);
    // This point is the viewer's own and does not depend on the map. Both maps are large enough to
    // show it, unlike the small room above.
    ExpectNear(MarkCentre(plan, "default-start"), {500, 240}, c.map);
    EXPECT_EQ(WithAttribute(plan.svg, "data-kind", "light").size(), c.lights) << c.map;
    // Floors at several heights get several shades.
    std::set<std::string> shades;
    for (const XmlElement* floor : WithAttribute(plan.svg, "data-kind", "floor")) {
      // Equal fills fall together in the set, so its size is the number of different shades; at
      // least six are wanted.
      shades.insert(*floor->Attribute("fill"));
    }
    EXPECT_GT(shades.size(), 5u) << c.map;
    EXPECT_FALSE(WithAttribute(plan.svg, "data-kind", "wall").empty()) << c.map;
  }
}

namespace {
// No size and no pixels mean that the image could not be read, so tests check for that before they
// ask for a pixel.
struct Rgba {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;
  // "#rrggbb" of the pixel holding page point (x, y).
  std::string At(double x, double y) const {
    // Pixels are four bytes each, row after row, and fractions are cut off: in an image 100 wide,
    // (10.7, 3.2) is pixel 310, at byte 1240. The point must lie within the image.
    size_t i = 4 * (static_cast<size_t>(y) * width + static_cast<size_t>(x));
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", pixels[i], pixels[i + 1], pixels[i + 2]);
    return text;
  }
};

Rgba ReadPng(const std::string& path) {
  png_image image = {};
  // The version has to be set before the first call, as libpng checks it there.
  image.version = PNG_IMAGE_VERSION;
  Rgba rgba;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return rgba;
  // Set after the header is read, which fills in the file's own format, and before the size is
  // computed, which depends on it. libpng then converts to four bytes a pixel.
  image.format = PNG_FORMAT_RGBA;
  rgba.pixels.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows without gaps, as At expects. On failure a new, empty image is
  // returned, not the buffer that was being filled.
  if (!png_image_finish_read(&image, nullptr, rgba.pixels.data(), 0, nullptr)) return Rgba{};
  rgba.width = image.width;
  rgba.height = image.height;
  return rgba;
}
}  // namespace

TEST_F(MapInfoPlan, APngPlanIsTheSvgDrawnAtItsOwnSize) {
  MapData map = RoomWithEntities(DressedEntities);
  AddPlatform(&map);
  WriteFileBytes(dir + "/room.bsp", SerializeMap(map));
  // The capital letters are deliberate: the extension must choose the PNG form in any case. Both
  // plans come from the same map, so the SVG can say where to look in the PNG.
  for (const char* name : {"/room.svg", "/room.PNG"}) {
    MapInfoRun run = RunMapInfoSplit(dir + "/room.bsp --plan " + dir + name);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
  Plan plan = ReadPlan(dir + "/room.svg");
  Rgba png = ReadPng(dir + "/room.PNG");
  // An image has whole pixels, so a fractional size is rounded up and the last part of the page is
  // not cut off.
  EXPECT_EQ(png.width, static_cast<uint32_t>(std::ceil(Number(plan.svg, "width"))));
  EXPECT_EQ(png.height, static_cast<uint32_t>(std::ceil(Number(plan.svg, "height"))));
  ASSERT_FALSE(png.pixels.empty());
  EXPECT_EQ(png.At(2, 2), "#ffffff");  // the page
  const XmlElement* start = Child(*WithAttribute(plan.svg, "id", "player-start").at(0), "circle");
  EXPECT_EQ(png.At(Number(*start, "cx"), Number(*start, "cy")), "#1b7f3b");
  std::vector<const XmlElement*> lights = WithAttribute(plan.svg, "data-kind", "light");
  ASSERT_FALSE(lights.empty());
  // One page unit is one pixel, so the circle's centre in the SVG can be used directly as a place
  // in the image.
  for (const XmlElement* light : lights) EXPECT_EQ(png.At(Number(*light, "cx"), Number(*light, "cy")), "#ffd21f");
}

TEST_F(MapInfoPlan, ImageMagickDrawsTheWholePlan) {
  std::string output;
  if (RunCommand("command -v convert", &output) != 0) GTEST_SKIP() << "ImageMagick's convert is not installed";
  // The demo map serves when the shared one is absent; the larger map is preferred because it
  // gives the other program more to draw.
  std::string map = std::string(VANTRY_BINARY_DIR) + "/demo/demo.bsp";
  if (!SharedMapsDir().empty()) map = SharedMapsDir() + "/rooms.bsp";  // a thousand faces
  if (!std::filesystem::exists(map)) GTEST_SKIP() << "neither the demo map nor ../shared/maps is present";
  MapInfoRun run = RunMapInfoSplit(map + " --plan " + dir + "/plan.svg");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(RunCommand("convert " + dir + "/plan.svg " + dir + "/drawn.png", &output), 0) << output;
  // A complaint about the SVG fails the test even if an image was made.
  EXPECT_EQ(output, "");
  Plan plan = ReadPlan(dir + "/plan.svg");
  Rgba drawn = ReadPng(dir + "/drawn.png");
  ASSERT_FALSE(drawn.pixels.empty());
  // The lights are drawn over the floors (those not under a start's mark).
  const XmlElement* start = Child(*WithAttribute(plan.svg, "id", "default-start").at(0), "circle");
  int seen = 0;
  for (const XmlElement* light : WithAttribute(plan.svg, "data-kind", "light")) {
    double x = Number(*light, "cx"), y = Number(*light, "cy");
    // Lights within 16 page units of the start's centre may be hidden by its mark, so their colour
    // is not checked.
    if (std::hypot(x - Number(*start, "cx"), y - Number(*start, "cy")) < 16) continue;
    EXPECT_EQ(drawn.At(x, y), "#ffd21f") << x << ", " << y;
    ++seen;
  }
  // Without this, a plan whose lights were all missing or passed over would go through the loop
  // unchecked.
  EXPECT_GT(seen, 10);
}

TEST_F(MapInfoPlan, TextFromTheMapAndThePathIsEscaped) {
  // The message mixes characters that XML must escape, a control character it cannot hold, a byte
  // that is not UTF-8 and a valid accented letter. The second entity has the sequence ]]>, which
  // may not stand unescaped in XML text.
  std::string entities =
      "{ \"classname\" \"worldspawn\" \"message\" \"<&>'\x01\xFF caf\xC3\xA9\" }\n"
      "{ \"classname\" \"light\" \"origin\" \"10 10 10\" \"light\" \"]]>&\x02\" }\n";
  // The name has both kinds of quotes and an ampersand, so it needs ShellQuote on the command line
  // as well as escaping in the plan.
  std::string name = "a&b<c>'d\".bsp";
  WriteFileBytes(dir + "/" + name, SerializeMap(RoomWithEntities(entities)));
  MapInfoRun run = RunMapInfoSplit(ShellQuote(dir + "/" + name) + " --plan " + dir + "/plan.svg");
  ASSERT_EQ(run.status, 0) << run.err;
  Plan plan = ReadPlan(dir + "/plan.svg");
  EXPECT_EQ(Child(plan.svg, "title")->text, "Plan of " + name);
  // This is the Unicode replacement character in UTF-8. One is expected for each unusable byte, so
  // the message shows two, while the accented letter stays as it was.
  const std::string replacement = "\xEF\xBF\xBD";
  auto subtitle = FindElements(plan.svg, [&](const XmlElement& e) {
    return e.name == "text" &&
           e.text.find("<&>'" + replacement + replacement + " caf\xC3\xA9") != std::string::npos;
  });
  EXPECT_EQ(subtitle.size(), 1u);
  const XmlElement* light = WithAttribute(plan.svg, "data-kind", "light").at(0);
  EXPECT_EQ(Child(*Parent(plan.svg, *light), "title")->text, "light at 10 10 10, ]]>&" + replacement);
}

TEST_F(MapInfoPlan, APlanThatCannotBeWrittenLeavesNothing) {
  WriteFileBytes(dir + "/room.bsp", RoomFixtureBytes());
  std::filesystem::create_directory(dir + "/folder");
  // A folder is refused with and without the slash at its end, and the message repeats the path as
  // it was given.
  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {dir + "/folder", "vantry-mapinfo: cannot write " + dir + "/folder: it is a folder\n"},
      {dir + "/folder/", "vantry-mapinfo: cannot write " + dir + "/folder/: it is a folder\n"},
      {dir + "/missing/plan.svg",
       "vantry-mapinfo: cannot write " + dir + "/missing/plan.svg: No such file or directory\n"},
      {dir + "/fifo", "vantry-mapinfo: cannot write " + dir + "/fifo: it is a FIFO with no reader\n"},
  };
  // Opening a FIFO for writing normally waits until someone reads from it, so a plain open would
  // hang here; the program has to report it.
  MakeFifo(dir + "/fifo");
  for (const Case& c : cases) {
    for (const char* form : {"", "--json "}) {
      MapInfoRun run = RunMapInfoSplit(form + dir + "/room.bsp --plan " + ShellQuote(c.path));
      EXPECT_EQ(run.status, 1) << c.path;
      EXPECT_EQ(run.err, c.error);
      EXPECT_EQ(run.out, "") << "the plan is written before the report";
      // Every name under the folder is compared, not just the plan's, so a temporary file left by
      // a failed write is found too, even inside the subfolder.
      std::set<std::string> left;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        left.insert(entry.path().filename().string());
      }
      EXPECT_EQ(left, (std::set<std::string>{"room.bsp", "folder", "fifo"})) << c.path;
    }
  }

  // A map the loader refuses writes no plan and keeps an old one.
  MapData broken = RoomFixture();
  broken.nodes[0].children[0] = 99;
  WriteFileBytes(dir + "/broken.bsp", SerializeMap(broken));
  WriteFileBytes(dir + "/old.svg", {'o', 'l', 'd'});
  for (const char* form : {"", "--json "}) {
    MapInfoRun run = RunMapInfoSplit(form + dir + "/broken.bsp --plan " + dir + "/old.svg");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(ReadFileBytes(dir + "/old.svg"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  }
}

TEST_F(MapInfoPlan, APlanThatWouldReplaceTheMapIsRefused) {
  WriteFileBytes(dir + "/room.bsp", RoomFixtureBytes());
  // A relative link is resolved from its own folder, so this one leads to the map beside it.
  std::filesystem::create_symlink("room.bsp", dir + "/link.svg");
  // The second path differs from the map's but reaches the same file, which a comparison of names
  // alone would miss.
  for (const std::string& plan : {dir + "/room.bsp", dir + "/link.svg"}) {
    for (const char* form : {"", "--json "}) {
      MapInfoRun run = RunMapInfoSplit(form + dir + "/room.bsp --plan " + plan);
      EXPECT_EQ(run.status, 1) << plan;
      EXPECT_EQ(run.out, "") << "nothing is read";
      EXPECT_EQ(run.err, "vantry-mapinfo: the plan " + plan + " would replace the map " + dir +
                             "/room.bsp; give another --plan\n");
    }
  }
  // Compared inside EXPECT_TRUE, so that a failure does not print the bytes of two maps.
  EXPECT_TRUE(ReadFileBytes(dir + "/room.bsp") == RoomFixtureBytes());
}

TEST_F(MapInfoPlan, LinksAreWrittenThroughAndDevicesDirectly) {
  WriteFileBytes(dir + "/room.bsp", RoomFixtureBytes());
  WriteFileBytes(dir + "/target.svg", {'o', 'l', 'd'});
  std::filesystem::create_symlink("target.svg", dir + "/link.svg");
  MapInfoRun run = RunMapInfoSplit(dir + "/room.bsp --plan " + dir + "/link.svg");
  ASSERT_EQ(run.status, 0) << run.err;
  // A plan moved into place over the link would leave an ordinary file here and the old text in
  // the target.
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link.svg"));
  std::vector<uint8_t> written = ReadFileBytes(dir + "/target.svg");
  EXPECT_EQ(std::string(written.begin(), written.begin() + 5), "<?xml");

  // The checks of the link have already run by this point; only the device part is given up when
  // no device node can be made.
  if (!MakeNullDevice(dir + "/null")) GTEST_SKIP() << "device nodes need root";
  run = RunMapInfoSplit(dir + "/room.bsp --plan " + dir + "/null");
  EXPECT_EQ(run.status, 0) << run.err;
  struct stat info;
  ASSERT_EQ(stat((dir + "/null").c_str(), &info), 0);
  // The null device must still be a character device afterwards. Replacing it by a finished file
  // would have made it a regular one.
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST_F(MapInfoPlan, MarksTooFarAwayToAimAtAreLeftOut) {
  // No --position can reach 1e12, and 1e300 apart would leave no finite
  // scale: such marks stay off the plan, which shows the room.
  std::string entities =
      "{ \"classname\" \"info_player_start\" \"origin\" \"1e12 0 0\" }\n"
      "{ \"classname\" \"light\" \"origin\" \"1e300 -1e300 0\" }\n"
      "{ \"classname\" \"light\" \"origin\" \"-1e300 1e300 0\" }\n"
      "{ \"classname\" \"light\" \"origin\" \"100 100 100\" }\n";
  WriteFileBytes(dir + "/room.bsp", SerializeMap(RoomWithEntities(entities)));
  MapInfoRun run = RunMapInfoSplit(dir + "/room.bsp --plan " + dir + "/room.svg");
  ASSERT_EQ(run.status, 0) << run.err;
  // Nor does the report suggest a --position that would be refused.
  EXPECT_NE(run.out.find("player start   1e+12 0 0, no angle: beyond 1e9 in size, outside any map "
                         "(--start refuses it)\n"),
            std::string::npos)
      << run.out;
  Plan plan = ReadPlan(dir + "/room.svg");
  EXPECT_TRUE(WithAttribute(plan.svg, "id", "player-start").empty());
  std::vector<const XmlElement*> lights = WithAttribute(plan.svg, "data-kind", "light");
  // Of the three lights only the one inside the room is left.
  ASSERT_EQ(lights.size(), 1u);
  ExpectNear(plan.World(Number(*lights[0], "cx"), Number(*lights[0], "cy")), {100, 100}, "light");
  std::vector<Point> floor = PathPoints(plan, *WithAttribute(plan.svg, "data-kind", "floor").at(0));
  ExpectNear(floor[0], {0, 0}, "floor");
  // The last grid line gives the plan's right-hand extent, which must stay near the 256-unit room.
  // The 0 stands for a page y that does not matter, as only the x of the result is used.
  EXPECT_LT(plan.World(Number(*Child(*WithAttribute(plan.svg, "data-kind", "grid-x").back(), "line"), "x1"), 0)
                .first,
            1024);
}

TEST_F(MapInfoPlan, LiquidsAndBrushModelsAreDrawnWhereTheyAre) {
  WriteFileBytes(dir + "/features.bsp", SerializeMap(FeatureRoom()));
  // The option comes before the map here, the other way round from the tests above; both orders
  // are accepted.
  MapInfoRun run = RunMapInfoSplit("--plan " + ShellQuote(dir + "/plan.svg") + " " + ShellQuote(dir + "/features.bsp"));
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  Plan plan = ReadPlan(dir + "/plan.svg");
  // The liquids' upper sides, each over its pit; their lower sides face down.
  std::vector<const XmlElement*> liquids = WithAttribute(plan.svg, "data-kind", "liquid");
  ASSERT_EQ(liquids.size(), 2u);
  EXPECT_EQ(Child(*Parent(plan.svg, *liquids[0]), "title")->text, "water, z -16");
  EXPECT_EQ(Child(*Parent(plan.svg, *liquids[1]), "title")->text, "lava, z -8");
  std::vector<Point> water = PathPoints(plan, *liquids[0]);
  ASSERT_EQ(water.size(), 4u);
  const Point corners[] = {{0, 0}, {0, 128}, {128, 128}, {128, 0}};
  // Each corner is looked for among all the points, so the outline may start at any corner and run
  // either way.
  for (const Point& corner : corners) {
    EXPECT_TRUE(std::any_of(water.begin(), water.end(), [&](const Point& p) {
      return std::fabs(p.first - corner.first) < 0.02 && std::fabs(p.second - corner.second) < 0.02;
    })) << corner.first << " " << corner.second;
  }
  EXPECT_NE(*liquids[0]->Attribute("fill"), *liquids[1]->Attribute("fill"));
  // The door and the wall filled, the trigger dashed; the models' faces are
  // not drawn as walls of the world.
  std::vector<const XmlElement*> models = WithAttribute(plan.svg, "data-kind", "model");
  std::vector<const XmlElement*> hidden = WithAttribute(plan.svg, "data-kind", "hidden-model");
  // Drawn and hidden models have separate kinds, so the trigger is counted apart from the two
  // solid ones.
  ASSERT_EQ(models.size(), 2u);
  ASSERT_EQ(hidden.size(), 1u);
  EXPECT_EQ(Child(*Parent(plan.svg, *models[0]), "title")->text, "model *1 func_door, z 0 to 96");
  EXPECT_EQ(Child(*Parent(plan.svg, *hidden[0]), "title")->text, "model *3 trigger_multiple, z 0 to 64 (not drawn)");
  const XmlElement& door = *models[0];
  // A rectangle's y is its upper edge on the page, so the corner with the lowest map y lies at y
  // plus height.
  Point low = plan.World(Number(door, "x"), Number(door, "y") + Number(door, "height"));
  Point high = plan.World(Number(door, "x") + Number(door, "width"), Number(door, "y"));
  ExpectNear(low, {96, 200}, "door's corner");
  ExpectNear(high, {160, 216}, "door's corner");
  for (const XmlElement* wall : WithAttribute(plan.svg, "data-kind", "wall")) {
    for (const Point& p : PathPoints(plan, *wall)) {
      EXPECT_FALSE(p.first > 96 && p.first < 160 && p.second >= 200 && p.second <= 216) << "a wall in the door";
    }
  }
}
