// Which leaves each empty leaf can see: a leaf sees another when some line
// from one to the other runs through open space only. Lines are followed
// through sequences of portals, clipped by separating planes, so the answer
// never hides a leaf that can be seen.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tools/mkmap/leaf_set.h"
#include "tools/mkmap/portals.h"

// The portals a leaf's flow tries at most; a map of rooms and doorways needs
// far fewer (a 48 x 48 grid of rooms at most 914), so only the leaves of
// large open spaces reach it.
inline constexpr int64_t MaxFlowSteps = 2048;

// Per leaf (index 0, the solid leaf, gets an empty set), on `threads`
// threads; progress (if set) is called on the calling thread as leaves are
// done. *atLimit counts the leaves whose flow reached MaxFlowSteps.
std::vector<LeafSet> ComputeLeafVisibility(const PortalGraph& graph, int32_t leafCount, int threads,
                                           const std::function<void(int64_t done, int64_t total)>& progress,
                                           int32_t* atLimit);
