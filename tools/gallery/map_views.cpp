#include "tools/gallery/map_views.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "map/map_data.h"
#include "visibility/leaf_visibility.h"

namespace {
constexpr int32_t ContentsEmpty = -1;

struct Candidate {
  int32_t leaf;
  bool empty;     // open air, not water or other liquids
  double volume;  // of its box
};

// The yaw (in 1/65536 of a turn; 0 looks along +y, 16384 along +x) of the
// sixteen compass directions nearest to (x, y). Plain arithmetic on fixed
// values, so that every machine chooses the same.
uint16_t CompassYaw(double x, double y) {
  static const double sines[5] = {0, 0.38268343236508977, 0.7071067811865476, 0.9238795325112867, 1};
  int best = 0;
  double bestDot = -1e300;
  for (int k = 0; k < 16; ++k) {
    int quarter = k / 4, step = k % 4;
    // Direction k: (sin, cos) of k * 22.5 degrees, clockwise from +y.
    double s = sines[step], c = sines[4 - step];
    double dx = 0, dy = 0;
    switch (quarter) {
      case 0: dx = s, dy = c; break;
      case 1: dx = c, dy = -s; break;
      case 2: dx = -s, dy = -c; break;
      default: dx = -c, dy = s; break;
    }
    double dot = dx * x + dy * y;
    if (dot > bestDot) {
      bestDot = dot;
      best = k;
    }
  }
  return static_cast<uint16_t>(best * 4096);
}

std::vector<Candidate> OpenLeaves(const MapData& map) {
  std::vector<Candidate> leaves;
  for (int32_t i = 1; i < map.leafCount; ++i) {
    const MapLeaf& leaf = map.leaves[i];
    if (leaf.contents == -2) continue;  // solid
    double volume = 1;
    for (int a = 0; a < 3; ++a) volume *= std::max(0, leaf.boxMax[a] - leaf.boxMin[a]);
    if (volume > 0) leaves.push_back({i, leaf.contents == ContentsEmpty, volume});
  }
  std::stable_sort(leaves.begin(), leaves.end(), [](const Candidate& a, const Candidate& b) {
    return a.empty != b.empty ? a.empty : a.volume > b.volume;
  });
  return leaves;
}

// The first spot of the leaf's box that lies in open space in a leaf not
// yet taken: near each corner in turn (from firstCorner on, so that views
// of several leaves face several ways), looking across to the opposite
// one, then the middle.
bool SpotInLeaf(const MapLeaf& leaf, size_t firstCorner, const std::set<int32_t>& takenLeaves, ViewSpot* spot) {
  double centre[3], half[3];
  for (int a = 0; a < 3; ++a) {
    centre[a] = (static_cast<double>(leaf.boxMin[a]) + leaf.boxMax[a]) / 2;
    half[a] = (static_cast<double>(leaf.boxMax[a]) - leaf.boxMin[a]) / 2;
  }
  // At eye height above the box's floor, or its middle when it is low.
  double z = leaf.boxMin[2] + std::min(half[2], 64.0);
  static const int corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  static const double fractions[3] = {0.7, 0.45, 0.2};
  auto tryAt = [&](double x, double y, double lookX, double lookY) {
    ViewSpot s{{static_cast<float>(std::round(x)), static_cast<float>(std::round(y)),
                static_cast<float>(std::round(z))},
               {0, 0, CompassYaw(lookX, lookY)}};
    if (!InOpenSpace(Map(), s.position) || takenLeaves.count(FindViewLeaf(Map(), s.position)) > 0) return false;
    *spot = s;
    return true;
  };
  for (size_t k = 0; k < 4; ++k) {
    const int* corner = corners[(firstCorner + k) % 4];
    for (double f : fractions) {
      if (tryAt(centre[0] + corner[0] * f * half[0], centre[1] + corner[1] * f * half[1],
                -corner[0] * half[0], -corner[1] * half[1])) {
        return true;
      }
    }
  }
  return tryAt(centre[0], centre[1], half[0] >= half[1] ? 1 : 0, half[0] >= half[1] ? 0 : 1);
}
}  // namespace

std::vector<ViewSpot> AutomaticViews(size_t count, const std::vector<ViewSpot>& taken) {
  const MapData& map = Map();
  std::set<int32_t> takenLeaves;
  for (const ViewSpot& spot : taken) takenLeaves.insert(FindViewLeaf(map, spot.position));
  std::vector<ViewSpot> views;
  for (const Candidate& candidate : OpenLeaves(map)) {
    if (views.size() >= count) break;
    ViewSpot spot;
    if (!SpotInLeaf(map.leaves[candidate.leaf], views.size(), takenLeaves, &spot)) continue;
    takenLeaves.insert(FindViewLeaf(map, spot.position));
    views.push_back(spot);
  }
  return views;
}

std::string PositionText(const ViewSpot& spot) {
  auto whole = [](float v) { return std::to_string(static_cast<long long>(v)); };
  return whole(spot.position[0]) + "," + whole(spot.position[1]) + "," + whole(spot.position[2]);
}

std::string AnglesText(const ViewSpot& spot) {
  return std::to_string(spot.angles[0]) + "," + std::to_string(spot.angles[1]) + "," +
         std::to_string(spot.angles[2]);
}
