// The micro-benchmarks' map, built in code so that they run anywhere: a
// closed cube room of 256 units with one 64 x 64 texture and varied light
// samples on its six faces, loaded through the viewer's own loader, plus a
// darkening colour map.
#pragma once

#include <cstdint>

// The room's faces: 0 x = 0, 1 x = 256, 2 y = 0, 3 y = 256, 4 floor, 5 ceiling.
inline constexpr int32_t RoomFaceCount = 6;
inline constexpr int32_t RoomFarWall = 3;

// Loads the room as the current map and fills the colour map (once per process).
void LoadBenchRoom();
