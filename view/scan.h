// Polygon scan conversion: turns a projected polygon into one span per
// covered screen row. Edges are stepped in 16.16 with a sub-pixel correction
// to the first row; a pixel belongs to the polygon when its centre does,
// under a top-left rule, and only polygons listed clockwise on the screen
// are drawn.
//
// It is done in two steps, so that the rows of one polygon can be scanned in
// separate bands (by separate threads) with the same result as in one pass:
// SetUpPolygonEdges works out each edge's slope and its x at its first row
// once; ScanEdgesInRows then writes the edge table and reads the spans for
// any range of rows.
#pragma once

#include <cstdint>
#include <vector>

#include "view/projection.h"

// The pixels firstX .. endX - 1 of one row.
struct SpanRow {
  int32_t row;
  int32_t firstX;
  int32_t endX;
};

// An edge that is not level, from its upper end down.
struct PolygonEdge {
  int32_t top;      // the first row it covers: the 16.16 ceiling of its upper end
  int32_t bottom;   // the row after its last: the ceiling of its lower end
  int32_t x;        // 16.16 x at the centre of row top
  int32_t slope;    // change of x per row, 16.16
  int32_t falling;  // 1: its x bounds spans on the right (falling), 0: on the left
};

// The rows of a polygon that may hold spans, within the frame's rows.
struct PolygonRows {
  int32_t first;
  int32_t end;  // first == end: none
};

// The edges of the polygon of n vertices into edges (room for n); returns
// how many are not level. *rows gets the rows from the ceiling of the
// highest vertex to the row before the ceiling of the lowest, limited to the
// frame's rows 0 .. frameRows - 1.
int32_t SetUpPolygonEdges(int32_t n, ViewVertex* const* list, int32_t frameRows, PolygonEdge* edges,
                          PolygonRows* rows);

// Two columns of x values, one per row of a range, with room for a whole
// vector past the last row.
struct EdgeTable {
  std::vector<int32_t> rising;
  std::vector<int32_t> falling;
};

// An edge table for up to `rows` rows at a time.
void SizeEdgeTable(EdgeTable* table, int32_t rows);

// Writes the edges' x values for rows first .. end - 1 (at most the table's
// rows) into the table, entry r - first for row r, and reads the spans of
// those rows, limited to columns 0 .. frameColumns - 1, into spans (room for
// end - first); returns how many there are, rows in increasing order. Every
// row of a polygon's PolygonRows is written by one rising and one falling
// edge at least, so nothing is read that this call did not write.
int32_t ScanEdgesInRows(const PolygonEdge* edges, int32_t edgeCount, int32_t first, int32_t end,
                        int32_t frameColumns, EdgeTable* table, SpanRow* spans);

// Both steps over all the frame's rows in one pass, each edge written as it
// is set up: the spans of SetUpPolygonEdges and ScanEdgesInRows over the
// polygon's rows. The table must hold frameRows rows and spans have room
// for them.
int32_t ScanPolygonSpans(int32_t n, ViewVertex* const* list, int32_t frameColumns,
                         int32_t frameRows, EdgeTable* table, SpanRow* spans);
