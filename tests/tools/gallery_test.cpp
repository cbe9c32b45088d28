// The gallery's parts on their own: escaping map text for the pages, the
// maps' names and folders, the views it chooses, and its manifest.
#include <gtest/gtest.h>

#include <set>

#include "map/loader.h"
#include "tests/support/test_support.h"
#include "tools/gallery/collection.h"
#include "tools/gallery/gallery_entry.h"
#include "tools/gallery/html_text.h"
#include "tools/gallery/manifest.h"
#include "tools/gallery/map_views.h"
#include "visibility/leaf_visibility.h"

// Checks the helper functions behind the gallery pages one at a time, comparing their results with
// exact strings, sizes and records. Most checks are pure calls on text or on records built in
// place. The view test is different: it loads each map first, and the view and leaf queries then
// work on that loaded map. The manifest test writes a record to JSON, reads it back, then edits
// the JSON text to see which changes are still accepted.
TEST(GalleryText, MarkupControlBytesAndBadUtf8AreMadeSafe) {
  // The UTF-8 form of U+FFFD. One is expected for each bad byte, not for each bad sequence, so the
  // three bytes of the encoded surrogate give three. Newline, tab and carriage return become plain
  // spaces instead.
  const std::string replacement = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes, html;
  } cases[] = {
      {"<b id=\"x\">&'", "&lt;b id=&quot;x&quot;&gt;&amp;&apos;"},
      {"two\nlines\tand\rtab", "two lines and tab"},
      {std::string("nul\0bell\x07", 9), "nul" + replacement + "bell" + replacement},
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},              // valid UTF-8 stays
      {"\xFF\xC3", replacement + replacement},                                 // a stray byte, a cut sequence
      {"\xED\xA0\x80", replacement + replacement + replacement},               // a surrogate
      {"\xC0\xAF", replacement + replacement},                                 // an overlong '/'
  };
  for (const Case& c : cases) EXPECT_EQ(HtmlText(c.bytes), c.html) << c.bytes;
  // The slash is escaped too, so a name with folders stays one part of an address. Bytes above
  // ASCII are escaped singly: C3 A9 becomes %C3%A9.
  EXPECT_EQ(UrlPart("a b/c?d#e&f=\xC3\xA9-._~"), "a%20b%2Fc%3Fd%23e%26f%3D%C3%A9-._~");
  EXPECT_EQ(OneLineReport("************ ERROR ************\nLoadBSPFile: lump 14 runs past the end\n"),
            "LoadBSPFile: lump 14 runs past the end");
  // The error banner is dropped even when it follows other text with no newline between, while the
  // warning banner stays because it tells the two messages apart. Inner newlines become single
  // spaces and those at the end vanish.
  EXPECT_EQ(OneLineReport("******* WARNING ********\nm.bsp is version 28, not 29************ ERROR "
                          "************\nLoadBSPFile: face 2\n\n"),
            "******* WARNING ******** m.bsp is version 28, not 29 LoadBSPFile: face 2");
}

// An id is a readable part made from the name, a dash, and an ending that separates names whose
// readable parts agree. "e1m1.bsp" and "E1M1.BSP" differ only in case, and "pack/e1m1.bsp" and
// "pack e1m1.bsp" only in a separator, yet all need their own id.
TEST(GalleryNames, IdsArePlainDistinctAndStable) {
  const char* names[] = {"e1m1.bsp", "E1M1.BSP", "pack/e1m1.bsp", "pack e1m1.bsp", "<script>.bsp",
                         "\xFF\xFE.bsp", "-.bsp", "a/../b.bsp"};
  std::set<std::string> ids;
  for (const char* name : names) {
    std::string id = MapId(name);
    EXPECT_EQ(id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"), std::string::npos) << id;
    EXPECT_NE(id.front(), '-') << id;
    EXPECT_EQ(id, MapId(name));
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), std::size(names));
  EXPECT_EQ(MapId("pack/E1M1.bsp").substr(0, 10), "pack-e1m1-");
  // With no usable character in the name, the readable part falls back to "map", so the id never
  // starts with a dash.
  EXPECT_EQ(MapId("\xFF.bsp").substr(0, 4), "map-");
  // Case is ignored first: by bytes alone 'B' (0x42) would come before 'a' (0x61).
  EXPECT_TRUE(NameBefore("a.bsp", "B.bsp"));
  EXPECT_TRUE(NameBefore("B.bsp", "b.bsp"));  // the same without case: by the bytes
  EXPECT_FALSE(NameBefore("b.bsp", "B.bsp"));
  EXPECT_TRUE(NameBefore("e1m1.bsp", "e1m1a.bsp"));
}

TEST(GalleryViews, AutomaticViewsLieInOpenSpaceEachInALeafOfItsOwn) {
  std::vector<std::string> maps = {std::string(VANTRY_BINARY_DIR) + "/demo/demo.bsp"};
  // The shared maps are optional; without them only the demo map is tested.
  if (!SharedMapsDir().empty()) {
    for (const char* name : {"tiny.bsp", "box.bsp", "rooms.bsp"}) maps.push_back(SharedMapsDir() + "/" + name);
  }
  FatalThrows throws;
  for (const std::string& path : maps) {
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    // Must come before the calls below: AutomaticViews is given no map, and Map() returns whatever
    // was loaded last.
    LoadBSPBytes(path.c_str(), bytes.data(), static_cast<int32_t>(bytes.size()));
    ViewSpot start{{500, 240, 100}, {0, 0, 0}};
    std::vector<ViewSpot> views = AutomaticViews(3, {start});
    EXPECT_LE(views.size(), 3u) << path;
    // The tiny map may yield fewer than three views; the others must fill the request.
    if (path.find("tiny") == std::string::npos) {
      EXPECT_EQ(views.size(), 3u) << path;
    }
    // Seeded with the start's leaf, so a view fails if it shares a leaf with the start or with an
    // earlier view: insert then reports false.
    std::set<int32_t> leaves = {FindViewLeaf(Map(), start.position)};
    for (const ViewSpot& v : views) {
      EXPECT_TRUE(InOpenSpace(Map(), v.position)) << path << " " << PositionText(v);
      EXPECT_TRUE(leaves.insert(FindViewLeaf(Map(), v.position)).second) << path << " " << PositionText(v);
      EXPECT_EQ(v.angles[0], 0);
      EXPECT_EQ(v.angles[1], 0);
      EXPECT_EQ(v.angles[2] % 4096, 0);
      // Whole coordinates only: 12.5 would be cut to 12 and no longer compare equal.
      for (float c : v.position) EXPECT_EQ(c, static_cast<float>(static_cast<long>(c)));
    }
    EXPECT_EQ(AutomaticViews(3, {start}).size(), views.size());  // the same every time
  }
}

TEST(GalleryManifest, KeepsEveryFieldAndRefusesNamesItDidNotMake) {
  Manifest manifest;
  manifest.settings = {"vantry-gallery 9", {0, 1366, 768}, 64, "dd\\,", 20, true};
  GalleryEntry e;
  e.name = std::string("odd \"<name>\"\n\xFF\0.bsp", 17);
  e.id = MapId(e.name);
  e.bytes = 1234;
  e.sha256 = std::string(64, 'a');
  e.palette = {"beside the map", std::string(64, 'b')};
  e.colourMap = {"--colormap", std::string(64, 'c')};
  e.colours = "0123456789ab";
  e.frame = {4, 1280, 800};  // kept from a run that was stopped before it drew this one again
  e.facts.valid = true;
  e.facts.title = "<b>\x01title\xC3";
  // 0.1 and 3e-7 have no exact binary form, and the bounds are compared exactly after reading, so
  // the JSON must carry enough digits to restore the same doubles.
  e.facts.bounds = std::vector<double>{-1.5, 0.1, 3e-7, 4, 5, 6};
  e.facts.faces = 402;
  e.facts.leaves = 31;
  e.facts.visibility = true;
  e.facts.classes = {{"worldspawn", 1}, {"", 3}};
  e.views = {{"player start", "0.5,-2,1e-3", "0,0,16384", true}, {"open space", "1,2,3", "1,2,3", false}};
  e.tour = e.plan = e.factsFile = true;
  e.problems = {"view 2: crashed"};
  e.notes = {"vantry-render: warning"};
  manifest.maps.push_back(e);
  GalleryEntry refused;
  refused.name = "cut.bsp";
  refused.id = MapId(refused.name);
  refused.sha256 = std::string(64, 'd');
  refused.facts.report = "LoadBSPFile: lump 14";
  manifest.maps.push_back(refused);
  // No hash here, unlike the refused map, as its bytes could never be read. Both records must
  // still survive the round trip.
  GalleryEntry unread;
  unread.name = "unread.bsp";
  unread.id = MapId(unread.name);
  unread.facts.report = "cannot read unread.bsp: Permission denied";
  manifest.maps.push_back(unread);

  std::string json = ManifestJson(manifest);
  Manifest read;
  std::string error;
  ASSERT_TRUE(ReadManifest(json, &read, &error)) << error << "\n" << json;
  // Writing the read manifest again compares every written field at once. The checks after it
  // compare values directly, since a loss that happened in both writings would not show here.
  EXPECT_EQ(ManifestJson(read), json);
  EXPECT_EQ(read.maps[0].name, e.name);
  EXPECT_EQ(read.maps[0].facts.title, e.facts.title);
  EXPECT_EQ(*read.maps[0].facts.bounds, *e.facts.bounds);
  EXPECT_EQ(read.settings, manifest.settings);
  EXPECT_EQ(read.maps[0].frame, e.frame);
  EXPECT_EQ(read.maps[1].frame, GalleryFrame{});

  // Written before frames had sizes: the classic frame, the site kept.
  std::string classic = json;
  // Both edits build up in one text. The first takes the scale out of the settings' frame, the
  // second removes the first map's frame entirely.
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"{\"width\": 1366, \"height\": 768, \"scale\": null}",
                                                                    "{\"width\": 320, \"height\": 200}"},
                                 {"      \"frame\": {\"width\": 1280, \"height\": 800, \"scale\": 4},\n", ""}}) {
    ASSERT_NE(classic.find(from), std::string::npos) << from;
    classic.replace(classic.find(from), from.size(), to);
  }
  ASSERT_TRUE(ReadManifest(classic, &read, &error)) << error;
  EXPECT_EQ(read.settings.frame, GalleryFrame{});
  // The same Manifest held 1280 by 800 from the earlier read, so this also shows that old values
  // do not linger.
  EXPECT_EQ(read.maps[0].frame, GalleryFrame{});

  // Names become folders and addresses: a record this program did not write
  // is refused.
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"id\": \"" + e.id, "\"id\": \"../../x"},
                                 {"\"colours\": \"0123456789ab\"", "\"colours\": \"../..\""},
                                 {"\"position\": \"1,2,3\"", "\"position\": \"1,2\""},
                                 // Frames vantry-render would not draw.
                                 {"\"scale\": 4}", "\"scale\": 13}"},
                                 {"\"height\": 800, \"scale\": 4", "\"height\": 801, \"scale\": 4"},
                                 {"\"width\": 1366, \"height\": 768", "\"width\": 1366, \"height\": 4321"},
                                 {"\"width\": 1366, \"height\": 768, \"scale\": null}", "\"width\": 640, \"height\": 400}"}}) {
    // Each edit starts from a fresh copy, so a refusal can only come from that one change. For
    // example, 801 is not 200 times the scale of 4, and 640 by 400 is refused when no scale is
    // given.
    std::string changed = json;
    // If the text to change were missing, replace would throw std::out_of_range, so an edit that
    // no longer matches cannot pass unnoticed.
    changed.replace(changed.find(from), from.size(), to);
    EXPECT_FALSE(ReadManifest(changed, &read, &error)) << to;
  }
}

// A scale of 0 marks a frame given by its size, and any other scale multiplies 320 by 200. So {1,
// 320, 200} needs no argument, while {0, 320, 200} is passed as --size although the pixels are the
// same.
TEST(GalleryFrames, EachSizeGoesToTheRendererTheFlyAddressAndTheCard) {
  struct Case {
    GalleryFrame frame;
    std::vector<std::string> arguments;
    std::string size;  // in the address
    int cardWidth, cardHeight;
  } cases[] = {
      {{1, 320, 200}, {}, "", 320, 200},
      {{2, 640, 400}, {"--scale", "2"}, "&size=2", 320, 200},
      {{12, 3840, 2400}, {"--scale", "12"}, "&size=12", 320, 200},
      {{0, 320, 200}, {"--size", "320x200"}, "&size=320x200", 320, 200},
      {{0, 1366, 768}, {"--size", "1366x768"}, "&size=1366x768", 320, 180},
      {{0, 333, 207}, {"--size", "333x207"}, "&size=333x207", 320, 199},
      {{0, 64, 4320}, {"--size", "64x4320"}, "&size=64x4320", 3, 200},
      {{0, 7680, 64}, {"--size", "7680x64"}, "&size=7680x64", 320, 3},
  };
  GalleryEntry e;
  e.id = "demo-1";
  e.colours = "0123456789ab";
  GalleryView view{"player start", "1,2,3", "0,0,4096", true};
  for (const Case& c : cases) {
    e.frame = c.frame;
    EXPECT_EQ(FrameArguments(c.frame), c.arguments) << FrameText(c.frame);
    // The map is addressed by its id, not its name. The size belongs to the query, before the '#',
    // and is left out for the classic frame.
    EXPECT_EQ(FlyAddress(e, view),
              "fly/0123456789ab/index.html?map=demo-1.bsp" + c.size + "#position=1,2,3&angles=0,0,4096");
    int width = 0, height = 0;
    // The card fits inside 320 by 200, keeps the frame's shape and rounds to the nearest pixel:
    // 1366 by 768 gives 320 * 768 / 1366 = 179.9, so 180. For 64 by 4320 the height is the limit,
    // and the width is 200 * 64 / 4320 = 2.96, so 3.
    CardSize(c.frame, &width, &height);
    EXPECT_EQ(std::pair(width, height), std::pair(c.cardWidth, c.cardHeight)) << FrameText(c.frame);
  }
  EXPECT_EQ(FrameText({1, 320, 200}), "320 x 200 (the classic frame)");
  EXPECT_EQ(FrameText({0, 1366, 768}), "1366 x 768 (--size 1366x768)");
}
