// One map of a gallery as its manifest (gallery.json) records it: what was
// drawn from which bytes, and what its card shows. The pages of the site
// are made from these records alone, so a site merged from shards equals
// the site drawn on one machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gallery/map_facts.h"

// The frame a map's pictures are drawn at, as vantry-render takes it:
// --scale N (scale N > 0; 1 is the classic frame) or --size WxH (scale 0).
struct GalleryFrame {
  int scale = 1;
  int width = 320, height = 200;
  bool operator==(const GalleryFrame&) const = default;
};

struct GalleryView {
  std::string label;     // "player start", "default start", "open space"
  std::string position;  // "X,Y,Z" as --position takes it
  std::string angles;    // "P,R,Y"
  bool drawn = false;    // view-K.png exists
};

struct ColourRecord {
  std::string from;    // "beside the map", "--palette", "installed"; "" when none was found
  std::string sha256;  // of the file's bytes
};

struct GalleryEntry {
  std::string name;  // in the gallery (bytes)
  std::string id;    // its folder maps/ID and its file fly/COLOURS/ID.bsp
  int64_t bytes = 0;
  std::string sha256;
  ColourRecord palette, colourMap;
  std::string colours;  // the folder under fly/ of its colour files
  GalleryFrame frame;   // its pictures' size

  MapFacts facts;       // valid, report, title, bounds, counts, classes
  std::vector<GalleryView> views;
  bool tour = false;    // tour.gif
  bool plan = false;    // plan.svg
  bool planPng = false; // plan.png
  bool factsFile = false;  // facts.json
  std::vector<std::string> problems;  // what could not be drawn, and why
  std::vector<std::string> notes;     // the programs' warnings
};

// What every map of a gallery is drawn with; a map drawn otherwise is drawn
// again.
struct GallerySettings {
  std::string program;  // "vantry-gallery 1.0.0"
  GalleryFrame frame;  // what this run draws at
  int tourFrames = 0;
  std::string tourKeys;
  int tourFps = 0;
  bool page = false;  // the web page is bundled: Fly links
  bool operator==(const GallerySettings&) const = default;
};

// The settings that change pictures, but for the frame, which each map
// records of its own (a run that was stopped keeps maps of the size before).
bool SameDrawing(const GallerySettings& a, const GallerySettings& b);

// vantry-render's arguments for the frame: none for the classic frame.
std::vector<std::string> FrameArguments(const GalleryFrame& frame);
// "640 x 400 (--scale 2)", "1366 x 768 (--size 1366x768)", "320 x 200 (the
// classic frame)".
std::string FrameText(const GalleryFrame& frame);
// The width and height a picture of the frame is laid out at on a card:
// within 320 x 200, in its own proportions (the browser scales the file).
void CardSize(const GalleryFrame& frame, int* width, int* height);

// Paths in the site, from its root.
std::string MapFolder(const GalleryEntry& entry);  // "maps/ID"
std::string ViewImage(const GalleryEntry& entry, size_t view);  // "maps/ID/view-1.png"
std::string SiteMapFile(const GalleryEntry& entry);  // "fly/COLOURS/ID.bsp"
// The page's address for a view: "fly/COLOURS/index.html?map=ID.bsp#position=...&angles=...",
// with "&size=N" or "&size=WxH" after the map at frames other than the classic.
std::string FlyAddress(const GalleryEntry& entry, const GalleryView& view);
