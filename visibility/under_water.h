// The view from inside a liquid: each row of the frame sways sideways by a
// sine of its height on the screen and of the frame number, two turns of
// the sine down the frame, at most 1/160 of the frame's width either way
// (2 pixels in the classic frame); the edge columns fill what moves in.
#pragma once

#include <cstdint>

#include "map/map_data.h"
#include "visibility/frame_view.h"

// True when the leaf holds water, slime or lava.
bool LeafIsLiquid(const MapData& map, int32_t leaf);

// How far row `row` of a frame of width x height moves at frame `number`:
// pixel x shows what was at x + the result.
int32_t SwayOfRow(int32_t row, int32_t width, int32_t height, uint32_t number);

// Sways rows first .. end - 1 of the frame; line holds a row.
void SwayRows(const FrameView& frame, int32_t first, int32_t end, uint8_t* line);
