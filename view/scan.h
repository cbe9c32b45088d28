// Polygon scan conversion: turns a projected polygon into one span per
// covered screen row. Edges are stepped in 16.16 with a sub-pixel correction
// to the first row; a pixel belongs to the polygon when its centre does,
// under a top-left rule, and only polygons listed clockwise on the screen
// are drawn.
#pragma once

#include <cstdint>

#include "view/projection.h"

inline constexpr int32_t ScanRows = 200;
inline constexpr int32_t ScanColumns = 320;

// Receives the pixels firstX .. endX - 1 of one row (firstX < endX).
using SpanFunction = void (*)(int32_t row, int32_t firstX, int32_t endX);

// The pixels firstX .. endX - 1 of one row.
struct SpanRow {
  int32_t row;
  int32_t firstX;
  int32_t endX;
};

// Scans the polygon of n vertices; calls drawSpan once per row that has a
// non-empty span, rows in increasing order. Rows outside the screen are
// never written or drawn, and spans are limited to the screen's columns.
void ScanPolygon(int32_t n, ViewVertex* const* list, SpanFunction drawSpan);

// The same spans, stored in rows' order into spans (room for ScanRows);
// returns how many there are. Spans of one polygon never share a pixel, so
// they may be drawn together.
int32_t ScanPolygonSpans(int32_t n, ViewVertex* const* list, SpanRow* spans);

struct EdgeTableRow {
  int32_t risingX;   // x of the rising edge at the row's centre, 16.16
  int32_t fallingX;  // x of the falling edge
};

// Writes the rows that the edge from b to a covers into the rising or
// falling column of the edge table.
void WalkEdge(const ViewVertex* a, const ViewVertex* b);

// Row r of the edge table (0 <= r < ScanRows).
EdgeTableRow EdgeTableAt(int32_t r);
