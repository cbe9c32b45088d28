// vantry-gallery as a user runs it: a collection with a refused map, a map
// whose entity text holds markup, odd file names and a map with its own
// colour files; exact pictures, reruns, shards and their merge, a program
// that crashes on one map, and the usage errors.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <gif_lib.h>
#include <png.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "map/map_writer.h"
#include "tests/support/test_support.h"
#include "tests/tools/mapinfo_test_support.h"
#include "tools/gallery/gallery_entry.h"
#include "tools/gallery/manifest.h"

namespace fs = std::filesystem;

namespace {
const std::string gallery = std::string(VANTRY_BINARY_DIR) + "/tools/gallery/vantry-gallery";
const std::string render = std::string(VANTRY_BINARY_DIR) + "/tools/render/vantry-render";
const std::string demoDir = std::string(VANTRY_BINARY_DIR) + "/demo";
// A space, markup characters, a quote and a byte that is not valid UTF-8, all in one file name. A
// hex escape runs on through any hex digits that follow it, so the character after \xFF must not
// be one.
const std::string markupName = "room <b>&\"odd\xFF name.bsp";
// The message and a class name carry markup that would act if a page copied it unescaped. The
// origin and angle of the player start are expected again as the first view's position and angles.
const char* const MarkupEntities =
    "{\n\"classname\" \"worldspawn\"\n\"message\" \"<img src=x onerror='alert(1)'><b id='injected'>&amp;"
    "\x01\xFF</b>\"\n}\n"
    "{\n\"classname\" \"info_player_start\"\n\"origin\" \"64 192 32\"\n\"angle\" \"45\"\n}\n"
    "{\n\"classname\" \"<script>alert(2)</script>\"\n}\n";

struct Outcome {
  int status;
  std::string output;
};

// The program path is quoted but the arguments go to the shell as they are. Another program can be
// given so that a test can run a copy of the gallery with different neighbours.
Outcome Gallery(const std::string& arguments, const std::string& program = gallery) {
  Outcome run;
  run.status = RunCommand(ShellQuote(program) + " " + arguments, &run.output);
  return run;
}

std::string DemoColours() {
  // Ends in a space so that callers can append the map folder directly.
  return "--palette " + demoDir + "/palette.lmp --colormap " + demoDir + "/colormap.lmp ";
}

// demo.bsp; own/room.bsp with colour files of its own; the markup room with
// an odd name; sub/cut.bsp, cut short.
std::string MakeCollection(const std::string& dir) {
  // In name order the files are demo.bsp, own/room.bsp, the markup room and sub/cut.bsp. Tests
  // index the manifest by these places, so a map added here shifts them.
  std::string maps = dir + "/maps";
  fs::create_directories(maps + "/own");
  fs::create_directories(maps + "/sub");
  fs::copy_file(demoDir + "/demo.bsp", maps + "/demo.bsp");
  WriteFileBytes(maps + "/own/room.bsp", SerializeMap(RoomWithEntities(DressedEntities)));
  WriteColourFiles(maps + "/own");
  WriteFileBytes(maps + "/" + markupName, SerializeMap(RoomWithEntities(MarkupEntities)));
  std::vector<uint8_t> cut = ReadFileBytes(demoDir + "/demo.bsp");
  // Keeps the header but loses later data, so the loader has a lump to complain about.
  cut.resize(5000);
  WriteFileBytes(maps + "/sub/cut.bsp", cut);
  return maps;
}

Manifest ReadSiteManifest(const std::string& site) {
  std::vector<uint8_t> bytes = ReadFileBytes(site + "/gallery.json");
  Manifest manifest;
  std::string error;
  // The assertion is an EXPECT because a fatal one cannot be used in a function that returns a
  // value. After a failed read the test goes on, so callers check the number of maps before they
  // index.
  EXPECT_TRUE(ReadManifest(std::string(bytes.begin(), bytes.end()), &manifest, &error)) << error;
  return manifest;
}

std::vector<uint8_t> PngIndices(const std::string& path) {
  png_image image{};
  // libpng's simplified reader wants the version set before the file is opened. The format is
  // chosen after the header is read and before the two sizes below, since the size macros depend
  // on it.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB_COLORMAP;
  // One byte per pixel, the palette index, so pictures can be compared with the raw frames without
  // going through colours. A failed read gives an empty vector, which equals no drawn frame.
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  std::vector<uint8_t> palette(PNG_IMAGE_COLORMAP_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, palette.data())) return {};
  return pixels;
}

// frame: vantry-render's size options, "" for the classic frame.
std::vector<uint8_t> RenderedView(const std::string& map, const std::string& palette, const std::string& colourMap,
                                  const GalleryView& view, const std::string& scratch, const std::string& frame = "") {
  std::string output;
  // The scratch folder serves every view in turn, hence --overwrite. The "--" ends the options
  // before the map's name, and the quoting carries the odd file name through the shell unchanged.
  EXPECT_EQ(RunCommand(render + " --format raw --out " + scratch + " --overwrite --palette " + ShellQuote(palette) +
                           " --colormap " + ShellQuote(colourMap) + " --position " + view.position +
                           " --angles " + view.angles + " " + frame + " -- " + ShellQuote(map),
                       &output),
            0)
      << output;
  return ReadFileBytes(scratch + "/frame-0000.raw");
}

std::string Text(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  // Moves on by one character, so overlapping matches count too. A part that is the beginning of a
  // longer tag counts both: "card" also finds "card refused".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Every file under root, by its path from root, with its bytes.
std::map<std::string, std::vector<uint8_t>> Tree(const std::string& root) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Paths are kept relative to the root so that two sites in different folders can be compared
    // key by key. Directories are left out, so an empty one makes no difference.
    if (entry.is_regular_file()) files[entry.path().lexically_relative(root).string()] = ReadFileBytes(entry.path());
  }
  return files;
}
}  // namespace

TEST(GalleryProgram, DrawsEveryMapExactlyAndShowsTheRefusedOnesReport) {
  std::string dir = TemporaryFolder("gallery");
  std::string maps = MakeCollection(dir);
  std::string site = dir + "/site";
  // A refused map is a result and not a failure of the run: the status is 0, and the map counts
  // both among the 4 drawn and as the 1 refused.
  Outcome run = Gallery(DemoColours() + maps + " " + site);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("4 maps, 4 drawn, 0 unchanged, 1 refused or with problems"), std::string::npos)
      << run.output;

  Manifest manifest = ReadSiteManifest(site);
  ASSERT_EQ(manifest.maps.size(), 4u);
  std::vector<std::string> names;
  for (const GalleryEntry& e : manifest.maps) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"demo.bsp", "own/room.bsp", markupName, "sub/cut.bsp"}));
  const GalleryEntry& demo = manifest.maps[0];
  const GalleryEntry& own = manifest.maps[1];
  const GalleryEntry& markup = manifest.maps[2];
  const GalleryEntry& cut = manifest.maps[3];
  EXPECT_EQ(own.palette.from, "beside the map");
  EXPECT_EQ(demo.palette.from, "--palette");
  // The colours value names the folder under fly that holds a map's colour files, so maps with
  // different palettes must not share one.
  EXPECT_NE(own.colours, demo.colours);
  EXPECT_EQ(ReadFileBytes(site + "/fly/" + own.colours + "/palette.lmp"), ReadFileBytes(maps + "/own/palette.lmp"));
  EXPECT_FALSE(cut.facts.valid);
  EXPECT_EQ(cut.facts.report.rfind("LoadBSPFile: lump ", 0), 0u) << cut.facts.report;
  EXPECT_TRUE(cut.views.empty());
  EXPECT_EQ(demo.views.size(), 4u);
  EXPECT_EQ(demo.views[0].label, "player start");
  EXPECT_EQ(markup.views[0].label, "player start");
  EXPECT_EQ(markup.views[0].position, "64,192,32");
  EXPECT_EQ(markup.views[0].angles, "0,0,8192");  // 45 degrees from +x

  // Each view is vantry-render's frame of it, with the map's colour files.
  std::string scratch = dir + "/frames";
  // The cut map is left out because it has no views to compare.
  for (const GalleryEntry* e : {&demo, &own, &markup}) {
    ASSERT_FALSE(e->views.empty()) << e->name;
    // Comparing addresses works because own and e both refer to elements of the same manifest,
    // which is not changed in this loop.
    std::string palette = e == &own ? maps + "/own/palette.lmp" : demoDir + "/palette.lmp";
    std::string colourMap = e == &own ? maps + "/own/colormap.lmp" : demoDir + "/colormap.lmp";
    for (size_t k = 0; k < e->views.size(); ++k) {
      ASSERT_TRUE(e->views[k].drawn) << e->name << " view " << k;
      std::vector<uint8_t> expected = RenderedView(maps + "/" + e->name, palette, colourMap, e->views[k], scratch);
      EXPECT_EQ(PngIndices(site + "/" + ViewImage(*e, k)), expected) << e->name << " view " << k;
      // The tour is checked once per map, against the first view only.
      if (k > 0) continue;
      // The tour turns on the spot from the first view, a full turn.
      int error = 0;
      GifFileType* gif = DGifOpenFileName((site + "/" + MapFolder(*e) + "/tour.gif").c_str(), &error);
      ASSERT_NE(gif, nullptr);
      ASSERT_EQ(DGifSlurp(gif), GIF_OK);
      EXPECT_EQ(gif->ImageCount, 64);
      // 64000 is 320 * 200, one index byte per pixel. The comparison comes before the close, which
      // frees the saved images.
      EXPECT_EQ(std::vector<uint8_t>(gif->SavedImages[0].RasterBits, gif->SavedImages[0].RasterBits + 64000), expected);
      DGifCloseFile(gif, &error);
    }
    EXPECT_EQ(ReadFileBytes(site + "/" + SiteMapFile(*e)), ReadFileBytes(maps + "/" + e->name));
    EXPECT_TRUE(e->plan && e->planPng) << e->name;
    std::vector<uint8_t> png = ReadFileBytes(site + "/" + MapFolder(*e) + "/plan.png");
    // The minimum keeps the range inside a file shorter than the eight signature bytes; such a
    // file then fails the comparison instead of being read past its end.
    EXPECT_EQ(std::string(png.begin(), png.begin() + std::min<size_t>(png.size(), 8)), "\x89PNG\r\n\x1a\n");
    EXPECT_NE(Text(site + "/" + MapFolder(*e) + "/index.html").find("<a href=\"plan.svg\"><img src=\"plan.png\""),
              std::string::npos);
  }

  // One card per map; the refused map's report instead of a picture; the
  // markup as text.
  std::string index = Text(site + "/index.html");
  // The open-ended text matches plain and refused cards alike, so 4 includes the 1 counted on the
  // next line.
  EXPECT_EQ(Count(index, "<article class=\"card"), 4u);
  EXPECT_EQ(Count(index, "<article class=\"card refused\""), 1u);
  EXPECT_NE(index.find("<div class=\"thumb report\"><p>LoadBSPFile: lump "), std::string::npos);
  // Both the index and the map's own page show the message, so each must escape it.
  for (const std::string& text : {index, Text(site + "/" + MapFolder(markup) + "/index.html")}) {
    EXPECT_EQ(text.find("<b id"), std::string::npos);
    EXPECT_EQ(text.find("<img src=x"), std::string::npos);
    EXPECT_EQ(text.find("<script>alert"), std::string::npos);
    // Text that already looks escaped is escaped again, so &amp; becomes &amp;amp;. The control
    // byte 0x01 and the invalid byte 0xFF each turn into the UTF-8 replacement character EF BF BD.
    EXPECT_NE(text.find("&lt;img src=x onerror=&apos;alert(1)&apos;&gt;&lt;b id=&apos;injected&apos;&gt;&amp;amp;"
                        "\xEF\xBF\xBD\xEF\xBF\xBD&lt;/b&gt;"),
              std::string::npos);
    EXPECT_EQ(text.find("\xFF"), std::string::npos);
    // The one script is the gallery's own, after the cards.
    EXPECT_EQ(Count(text, "<script"), text.find("<script src=\"gallery.js\">") == std::string::npos ? 0u : 1u);
  }
  EXPECT_NE(index.find("room &lt;b&gt;&amp;&quot;odd\xEF\xBF\xBD name.bsp"), std::string::npos);
}

TEST(GalleryProgram, RerunDrawsOnlyTheMapWhoseBytesChanged) {
  std::string dir = TemporaryFolder("gallery-rerun");
  std::string maps = MakeCollection(dir);
  std::string site = dir + "/site";
  ASSERT_EQ(Gallery(DemoColours() + maps + " " + site).status, 0);
  Manifest before = ReadSiteManifest(site);
  std::map<std::string, fs::file_time_type> times;
  for (const GalleryEntry& e : before.maps) {
    // The picture's write time is the evidence for redrawing: an unchanged map must keep the same
    // file untouched. The refused map has no picture and is passed over.
    if (!e.views.empty()) times[e.name] = fs::last_write_time(site + "/" + ViewImage(e, 0));
  }
  // The demo map is touched only; the room with its own colours is changed.
  fs::last_write_time(maps + "/demo.bsp", fs::file_time_type::clock::now());
  // Only the entity text grows by one light, a change that need not show in the picture but does
  // change the file's bytes.
  MapData changed = RoomWithEntities(std::string(DressedEntities) + "{\n\"classname\" \"light\"\n}\n");
  WriteFileBytes(maps + "/own/room.bsp", SerializeMap(changed));
  Outcome run = Gallery(DemoColours() + maps + " " + site);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("4 maps, 1 drawn, 3 unchanged"), std::string::npos) << run.output;
  Manifest after = ReadSiteManifest(site);
  for (const GalleryEntry& e : after.maps) {
    if (e.views.empty()) continue;
    bool redrawn = fs::last_write_time(site + "/" + ViewImage(e, 0)) != times[e.name];
    EXPECT_EQ(redrawn, e.name == "own/room.bsp") << e.name;
  }
  // A colour file changed beside a map draws that map again.
  std::vector<uint8_t> palette = ReadFileBytes(maps + "/own/palette.lmp");
  // Flipping all eight bits changes the byte whatever it held, so the palette is certain to
  // differ.
  palette[3] ^= 0xFF;
  WriteFileBytes(maps + "/own/palette.lmp", palette);
  run = Gallery(DemoColours() + maps + " " + site);
  EXPECT_NE(run.output.find("4 maps, 1 drawn, 3 unchanged"), std::string::npos) << run.output;
  // A map removed from the collection leaves the site with what it used.
  std::string gone = MapFolder(after.maps[1]);
  fs::remove_all(maps + "/own");
  run = Gallery(DemoColours() + maps + " " + site);
  EXPECT_NE(run.output.find("3 maps, 0 drawn, 3 unchanged"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(site + "/" + gone));
  EXPECT_EQ(Count(Text(site + "/index.html"), "<article class=\"card"), 3u);
  // Counts the colour folders left: the room's own set goes with its map, and the set shared by
  // the demo and the markup room stays.
  EXPECT_EQ(std::distance(fs::directory_iterator(site + "/fly"), fs::directory_iterator()), 1);
  EXPECT_FALSE(fs::exists(site + "/.gallery-work"));
}

TEST(GalleryProgram, MergedShardsEqualTheSiteDrawnAtOnce) {
  std::string dir = TemporaryFolder("gallery-shards");
  std::string maps = MakeCollection(dir);
  ASSERT_EQ(Gallery(DemoColours() + maps + " " + dir + "/whole").status, 0);
  std::string shards;
  size_t drawn = 0;
  for (int k = 1; k <= 3; ++k) {
    std::string shard = dir + "/shard-" + std::to_string(k);
    // Each shard gets the whole collection and picks its own part, so K runs from 1 to N over the
    // same arguments.
    Outcome run = Gallery("--shard " + std::to_string(k) + "/3 " + DemoColours() + maps + " " + shard);
    ASSERT_EQ(run.status, 0) << run.output;
    drawn += ReadSiteManifest(shard).maps.size();
    shards += " " + shard;
  }
  // The sum alone would allow one map twice and another missing; the comparison with the whole
  // site below rules that out.
  EXPECT_EQ(drawn, 4u);  // each map in one shard
  Outcome run = Gallery("--merge" + shards + " " + dir + "/merged");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("4 maps from 3 shards"), std::string::npos) << run.output;
  std::map<std::string, std::vector<uint8_t>> whole = Tree(dir + "/whole"), merged = Tree(dir + "/merged");
  // Equal counts together with each path of the whole site being found mean that the two sites
  // hold the same files and no extra ones.
  ASSERT_EQ(merged.size(), whole.size());
  for (const auto& [path, bytes] : whole) {
    // Must stop the test on a missing path, because the lookup on the next line would otherwise
    // insert an empty entry.
    ASSERT_EQ(merged.count(path), 1u) << path;
    EXPECT_EQ(merged[path], bytes) << path;
  }
  // A shard given twice holds its maps twice: refused, nothing written.
  run = Gallery("--merge" + shards + " " + dir + "/shard-1 " + dir + "/twice");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_FALSE(fs::exists(dir + "/twice"));
  // So is a shard drawn at another size.
  ASSERT_EQ(Gallery("--shard 1/3 --scale 2 " + DemoColours() + maps + " " + dir + "/larger").status, 0);
  run = Gallery("--merge " + dir + "/shard-2 " + dir + "/larger " + dir + "/mixed");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_EQ(run.output, "vantry-gallery: " + dir + "/larger was drawn at 640 x 400 (--scale 2), " + dir +
                            "/shard-2 at 320 x 200 (the classic frame); draw every shard at one size\n");
  EXPECT_FALSE(fs::exists(dir + "/mixed"));
}

// The gallery runs the programs beside it: a copy of it beside the real
// vantry-mapinfo and a vantry-render that first runs `before` (a shell
// command) when its arguments hold `name`. Returns the copy's path.
std::string GalleryWithRender(const std::string& dir, const std::string& name, const std::string& before) {
  std::string tools = dir + "/tools";
  fs::create_directories(tools);
  // A real copy makes the new tools folder the one beside the program; mapinfo needs no change and
  // is only linked.
  fs::copy_file(gallery, tools + "/vantry-gallery");
  fs::create_symlink(std::string(VANTRY_BINARY_DIR) + "/tools/mapinfo/vantry-mapinfo", tools + "/vantry-mapinfo");
  // The script looks for the name anywhere in the joined arguments. The name stands unquoted in a
  // case pattern, so it must be a plain word: "odd" is enough to single out the markup room. With
  // exec the real program replaces the shell, and its exit status reaches the gallery directly.
  WriteFileBytes(tools + "/vantry-render", TextBytes("#!/bin/sh\ncase \"$*\" in *" + name + "*) " + before +
                                                     " ;; esac\nexec " + render + " \"$@\"\n"));
  // The file was written as plain data; without the execute permission the gallery could not start
  // it.
  fs::permissions(tools + "/vantry-render", fs::perms::owner_all);
  return tools + "/vantry-gallery";
}

TEST(GalleryProgram, AProgramThatCrashesOnOneMapCostsThatMapItsPicturesOnly) {
  std::string dir = TemporaryFolder("gallery-crash");
  std::string maps = MakeCollection(dir);
  // $$ is the shell running the script, the very process the gallery started, so the gallery sees
  // a death by signal and not an exit status.
  std::string crashing = GalleryWithRender(dir, "demo.bsp", "kill -SEGV $$");
  Outcome run = Gallery(DemoColours() + maps + " " + dir + "/site", crashing);
  ASSERT_EQ(run.status, 0) << run.output;
  // The two with problems are the cut map and the demo. A crash in one map's drawing leaves the
  // run's own status at 0.
  EXPECT_NE(run.output.find("4 maps, 4 drawn, 0 unchanged, 2 refused or with problems"), std::string::npos)
      << run.output;
  Manifest manifest = ReadSiteManifest(dir + "/site");
  const GalleryEntry& demo = manifest.maps[0];
  ASSERT_EQ(demo.name, "demo.bsp");
  // The facts come from vantry-mapinfo, which still works here, so the map stays valid and only
  // its pictures and tour are lost.
  EXPECT_TRUE(demo.facts.valid);
  EXPECT_FALSE(demo.views[0].drawn);
  EXPECT_FALSE(demo.tour);
  ASSERT_FALSE(demo.problems.empty());
  EXPECT_NE(demo.problems[0].find("vantry-render killed by signal 11"), std::string::npos) << demo.problems[0];
  EXPECT_TRUE(manifest.maps[1].views[0].drawn);
  EXPECT_NE(Text(dir + "/site/index.html").find("<div class=\"thumb report\"><p>the tour (player start): vantry-render killed by signal 11"),
            std::string::npos);
  // The map with problems is drawn again on the next run.
  run = Gallery(DemoColours() + maps + " " + dir + "/site");
  EXPECT_NE(run.output.find("4 maps, 1 drawn, 3 unchanged, 1 refused"), std::string::npos) << run.output;
}

TEST(GalleryProgram, AnInterruptedRunKeepsTheMapsFinishedAndNoHalfDrawnOne) {
  std::string dir = TemporaryFolder("gallery-stop");
  std::string maps = MakeCollection(dir);
  // One program at a time, in the maps' order: the third map's first
  // picture stops the gallery as Ctrl+C or a shutdown would.
  std::string stopping = GalleryWithRender(dir, "odd", "kill -TERM $PPID; exit 1");
  std::string site = dir + "/site";
  // With more jobs the third map could begin before the first two are finished, and the count of 2
  // below would no longer be certain.
  Outcome run = Gallery("--jobs 1 " + DemoColours() + maps + " " + site, stopping);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("vantry-gallery: stopped by a signal; the 2 maps finished so far are in the site"),
            std::string::npos)
      << run.output;
  Manifest manifest = ReadSiteManifest(site);
  ASSERT_EQ(manifest.maps.size(), 2u);
  EXPECT_EQ(manifest.maps[1].name, "own/room.bsp");
  // The folders on disk must match the manifest exactly: a folder for the third map would be a
  // half-drawn one left behind.
  EXPECT_EQ(FolderListing(site + "/maps"), (std::vector<std::string>{manifest.maps[0].id, manifest.maps[1].id}));
  EXPECT_FALSE(fs::exists(site + "/.gallery-work"));
  EXPECT_EQ(Count(Text(site + "/index.html"), "<article class=\"card"), 2u);
  // The two maps saved by the stopped run are reused, and the markup room and the cut map make up
  // the 2 drawn.
  run = Gallery(DemoColours() + maps + " " + site);
  EXPECT_NE(run.output.find("4 maps, 2 drawn, 2 unchanged"), std::string::npos) << run.output;
}

// The first GIF frame's indices, and the image count.
std::vector<uint8_t> FirstGifFrame(const std::string& path, int* images) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  // A file that cannot be opened gives no indices and leaves *images as it was, as does one that
  // cannot be decoded, so the caller sets it to 0 first.
  if (gif == nullptr) return {};
  std::vector<uint8_t> indices;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
    const SavedImage& first = gif->SavedImages[0];
    // Copies the pixels out, because closing the file frees them.
    indices.assign(first.RasterBits, first.RasterBits + first.ImageDesc.Width * first.ImageDesc.Height);
    *images = gif->ImageCount;
  }
  DGifCloseFile(gif, &error);
  return indices;
}

TEST(GalleryProgram, DrawsAtTheSizeGivenAndEveryMapAgainAtAnother) {
  std::string dir = TemporaryFolder("gallery-sizes");
  std::string maps = MakeCollection(dir);
  std::string site = dir + "/site";
  std::string scratch = dir + "/frames";
  // The frame holds the scale, 0 when --size was given, then the width and height. The card is 320
  // wide in the frame's proportion: 320 * 207 / 333 = 198.9, so 199 high.
  struct Size {
    std::string options;
    GalleryFrame frame;
    std::string card;  // the thumbnail's size on the index
  } sizes[] = {{"--scale 2", {2, 640, 400}, "width=\"320\" height=\"200\""},
               {"--size 333x207", {0, 333, 207}, "width=\"320\" height=\"199\""}};
  // Both sizes are drawn into the same site, so the second pass also shows that a new size alone
  // makes every map be drawn again.
  for (const Size& size : sizes) {
    Outcome run = Gallery(size.options + " " + DemoColours() + maps + " " + site);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("4 maps, 4 drawn, 0 unchanged"), std::string::npos) << size.options << run.output;
    Manifest manifest = ReadSiteManifest(site);
    EXPECT_EQ(manifest.settings.frame, size.frame) << size.options;
    for (const GalleryEntry& e : manifest.maps) {
      // Checked before the refused map is skipped: a map without pictures records the size too.
      EXPECT_EQ(e.frame, size.frame) << e.name;
      if (!e.facts.valid) continue;
      std::string palette = e.name == "own/room.bsp" ? maps + "/own/palette.lmp" : demoDir + "/palette.lmp";
      std::string colourMap = e.name == "own/room.bsp" ? maps + "/own/colormap.lmp" : demoDir + "/colormap.lmp";
      for (size_t k = 0; k < e.views.size(); ++k) {
        std::vector<uint8_t> expected =
            RenderedView(maps + "/" + e.name, palette, colourMap, e.views[k], scratch, size.options);
        // Stops here if the reference frame is missing, since two empty vectors would otherwise
        // compare as equal pictures.
        ASSERT_EQ(expected.size(), static_cast<size_t>(size.frame.width) * size.frame.height);
        EXPECT_EQ(PngIndices(site + "/" + ViewImage(e, k)), expected) << size.options << " " << e.name << " " << k;
        if (k > 0) continue;
        int images = 0;
        EXPECT_EQ(FirstGifFrame(site + "/" + MapFolder(e) + "/tour.gif", &images), expected) << e.name;
        EXPECT_EQ(images, 64);
      }
    }
    // The index lays the thumbnails out at its cards' size and scales them.
    std::string index = Text(site + "/index.html");
    // Three pictures for four maps, as the refused card shows its report.
    EXPECT_EQ(Count(index, "<img class=\"frame fine\" src=\"maps/"), 3u) << index;
    EXPECT_EQ(Count(index, size.card), 3u) << size.options;
    // Drawn again at the same size: nothing changed.
    run = Gallery(size.options + " " + DemoColours() + maps + " " + site);
    EXPECT_NE(run.output.find("4 maps, 0 drawn, 4 unchanged"), std::string::npos) << size.options << run.output;
  }

  // Stopped on the way back to the classic frame: the maps drawn so far are
  // at the classic frame, the others at the size before, each page and card
  // at its own size; the next run draws the rest.
  std::string stopping = GalleryWithRender(dir, "odd", "kill -TERM $PPID; exit 1");
  Outcome run = Gallery("--jobs 1 " + DemoColours() + maps + " " + site, stopping);
  EXPECT_EQ(run.status, 1) << run.output;
  Manifest manifest = ReadSiteManifest(site);
  ASSERT_EQ(manifest.maps.size(), 4u);
  // The settings hold the size asked for last, even though the run was stopped; each map's own
  // frame tells what it was really drawn at.
  EXPECT_EQ(manifest.settings.frame, GalleryFrame{});
  std::vector<GalleryFrame> frames;
  for (const GalleryEntry& e : manifest.maps) frames.push_back(e.frame);
  // In manifest order the demo and the room with its own colours are done, while the markup room
  // and the cut map keep the size of the pass before.
  EXPECT_EQ(frames, (std::vector<GalleryFrame>{{}, {}, sizes[1].frame, sizes[1].frame}));
  std::string index = Text(site + "/index.html");
  EXPECT_EQ(Count(index, "<img class=\"frame\" src=\"maps/"), 2u) << index;
  // Only the markup room appears here: the cut map also keeps the old size but has no picture.
  EXPECT_EQ(Count(index, "<img class=\"frame fine\" src=\"maps/" + manifest.maps[2].id + "/view-1.png\" " +
                             sizes[1].card),
            1u)
      << index;
  EXPECT_NE(Text(site + "/" + MapFolder(manifest.maps[2]) + "/index.html").find("--size 333x207</code>"),
            std::string::npos);
  // A recorded frame that differs from the one asked for is enough to draw a map again, so the
  // markup room and the cut map are the 2 drawn.
  run = Gallery(DemoColours() + maps + " " + site);
  EXPECT_NE(run.output.find("4 maps, 2 drawn, 2 unchanged"), std::string::npos) << run.output;
  for (const GalleryEntry& e : ReadSiteManifest(site).maps) EXPECT_EQ(e.frame, GalleryFrame{}) << e.name;
}

TEST(GalleryProgram, UsageErrorsAndFoldersItMustNotWriteInto) {
  std::string dir = TemporaryFolder("gallery-usage");
  std::string maps = MakeCollection(dir);
  fs::create_directories(dir + "/papers");
  // A folder with someone's file and no gallery.json, to show that the gallery refuses it and
  // leaves the file alone.
  WriteFileBytes(dir + "/papers/letter.txt", TextBytes("mine"));
  fs::create_directories(dir + "/empty");
  fs::create_directories(dir + "/other");
  // A second file with the name demo.bsp in another folder, for the case of two maps that would
  // share one name in the gallery.
  fs::copy_file(maps + "/demo.bsp", dir + "/other/demo.bsp");
  // The output is compared as a beginning only, so a case may leave off a part that varies, such
  // as the version after "1." or the rest of the help text.
  struct Case {
    std::string arguments;
    int status;
    std::string output;
  } cases[] = {
      {"", 2, "vantry-gallery: wants one or more maps or folders and OUT_DIR (see --help)\n"},
      {maps, 2, "vantry-gallery: wants one or more maps or folders and OUT_DIR (see --help)\n"},
      {"--jobs 0 " + maps + " out", 2, "vantry-gallery: --jobs wants a whole number 1..1024, not '0'\n"},
      {"--shard 3/2 " + maps + " out", 2,
       "vantry-gallery: --shard wants K/N, whole numbers with 1 <= K <= N, not '3/2'\n"},
      {"--merge --palette p.lmp a b", 2, "vantry-gallery: --palette applies when drawing, not to --merge\n"},
      {"--merge --size 640x400 a b", 2, "vantry-gallery: --size applies when drawing, not to --merge\n"},
      // The sizes vantry-render takes, and its errors.
      {"--scale 13 " + maps + " out", 2, "vantry-gallery: --scale wants a whole number from 1 to 12, not '13'\n"},
      {"--size 1920x " + maps + " out", 2,
       "vantry-gallery: --size wants WxH, W from 64 to 7680 and H from 64 to 4320, not '1920x'\n"},
      {"--scale 2 --size 640x480 " + maps + " out", 2,
       "vantry-gallery: --scale and --size both choose the frame's size; give one of them\n"},
      {DemoColours() + maps + " " + dir + "/papers", 1,
       "vantry-gallery: " + dir + "/papers holds files but no gallery.json: give an empty or new folder, "
       "or a gallery's\n"},
      {DemoColours() + dir + "/empty " + dir + "/out", 1,
       "vantry-gallery: no map files (.bsp) found in the maps given\n"},
      {DemoColours() + dir + "/none " + dir + "/out", 1,
       "vantry-gallery: cannot read " + dir + "/none: No such file or directory\n"},
      // The same file twice is one map; two files of one name are refused.
      {DemoColours() + maps + "/demo.bsp " + maps + "/../maps/demo.bsp " + dir + "/other/demo.bsp " + dir + "/out",
       1, "vantry-gallery: two maps would both be named demo.bsp in the gallery: "},
      {"--merge " + dir + "/papers " + dir + "/out", 1, "vantry-gallery: cannot merge " + dir + "/papers: "},
      {"--version", 0, "vantry-gallery 1."},
      {"--help", 0, "Usage: vantry-gallery [options] MAPS... OUT_DIR\n"},
  };
  for (const Case& c : cases) {
    Outcome run = Gallery(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
    EXPECT_EQ(run.output.substr(0, c.output.size()), c.output) << c.arguments;
  }
  // Looked at after all the cases, so a file written by any of them into papers would show, as
  // would an out folder made before its input was refused.
  EXPECT_EQ(FolderListing(dir + "/papers"), std::vector<std::string>{"letter.txt"});
  EXPECT_FALSE(fs::exists(dir + "/out"));

  // One run at a time writes a site.
  fs::create_directories(dir + "/busy");
  // The test holds the lock on the folder itself through an open descriptor, in the place of a
  // second gallery at work.
  int held = open((dir + "/busy").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  Outcome run = Gallery(DemoColours() + maps + " " + dir + "/busy");
  // Closing the descriptor gives up the lock. It comes after the run, which must return with an
  // error while the lock is held and not wait for it.
  close(held);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "vantry-gallery: another vantry-gallery is writing " + dir + "/busy\n");
  // The refusal must come before anything is written, even a work folder.
  EXPECT_TRUE(FolderListing(dir + "/busy").empty());
}
