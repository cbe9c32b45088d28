// Views of a map chosen from the map itself: from its largest open leaves,
// each seen across from near one of its corners. Every view lies in open
// space, in a leaf of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ViewSpot {
  float position[3];    // whole numbers, so that the text form is exact
  uint16_t angles[3];   // pitch, roll, yaw
};

// Up to count views of the loaded map (Map()), none in the leaf of a view
// already taken.
std::vector<ViewSpot> AutomaticViews(size_t count, const std::vector<ViewSpot>& taken);

// "X,Y,Z" and "P,R,Y" as --position and --angles take them.
std::string PositionText(const ViewSpot& spot);
std::string AnglesText(const ViewSpot& spot);
