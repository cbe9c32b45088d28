// Drawing the maps of a gallery: for each map, vantry-mapinfo --json --plan
// for its facts and plan, then vantry-mapinfo --plan for the plan's PNG and
// vantry-render for each view and for the tour, each program a process of its own, --jobs of them at a time. A
// program that refuses or crashes on one map costs that map's pictures,
// nothing else. Choosing the views needs the map's leaves: that is done
// here, on the map the facts accepted.
#pragma once

#include <string>
#include <vector>

#include "common/progress_line.h"
#include "tools/gallery/gallery_entry.h"
#include "tools/gallery/site_folder.h"

struct MapToDraw {
  GalleryEntry entry;     // name, id, bytes, SHA-256, colour records and set filled in
  std::string mapFile;    // the copy's name in WORK/ID/map/, where the programs run
  std::string palette;    // relative to that folder; "" when the map has none
  std::string colourMap;
  bool finished = false;  // its folder is in place
};

struct DrawSetup {
  const SiteFolder* site = nullptr;
  GallerySettings settings;
  int jobs = 1;
  std::string mapinfo, render;  // the programs' paths
  ProgressLine* progress = nullptr;
  size_t total = 0;  // maps of the gallery, drawn or not
  size_t done = 0;   // of those, already done before drawing
};

// Where the time went: processor seconds of the programs by kind, and wall
// seconds of the work done here.
struct DrawTimes {
  double facts = 0, plans = 0, views = 0, tours = 0, here = 0;
  int factsRuns = 0, planRuns = 0, viewRuns = 0, tourRuns = 0;
};

// The most views a map gets.
inline constexpr size_t MaxViews = 4;

// The tour: a full turn on the spot, 1024/65536 of a turn a frame (eight
// presses of d), so that frame 64 would be frame 0 again; a GIF at 20
// frames a second.
inline constexpr int TourFrames = 64;
inline constexpr const char* TourKeys = "dddddddd";
inline constexpr int TourFps = 20;

// Draws every map and puts each map's folder in place as it is finished;
// the entries get what was drawn. False when a signal stopped the run: the
// running programs are ended, and only the maps finished are in place.
bool DrawMaps(std::vector<MapToDraw>* maps, const DrawSetup& setup, DrawTimes* times);

// Stops DrawMaps at its next wait (from a signal handler).
void InterruptDrawing();
bool DrawingInterrupted();
