// A frame's faces as the walk submits them, in painter's order, and their
// filling. Each face is recorded by value: its outline's edges, its
// gradients and its texel source. The frame's rows are cut into bands of a
// height that depends on the frame alone; a face is listed in every band it
// covers, and each band is filled by one thread, face by face in the order
// of its list, with that thread's own working storage. Since no two bands
// share a pixel and every band sees its faces in painter's order, the frame
// does not depend on how many threads filled it or which band went where.
//
// With one thread each face is filled over all its rows as it is submitted,
// without recording: the same filling, in the same order.
#pragma once

#include <cstdint>
#include <vector>

#include "texture/depth.h"
#include "texture/gradients.h"
#include "texture/span.h"
#include "view/frame_geometry.h"
#include "view/scan.h"
#include "visibility/band_pool.h"
#include "visibility/frame_view.h"

// What a face does with the frame's depth (texture/depth.h): nothing (the
// frame keeps none), write it (the world's faces), or be drawn only where it
// is at least as near and write it there (a brush model's).
enum class DepthUse : uint8_t { None, Write, Test };

struct FaceDepth {
  DepthPlane plane;
  DepthUse use = DepthUse::None;
};

// One face's part of a frame: where its spans are and what they read.
// gradients are a sky face's directions (texture/sky.h).
struct FaceWork {
  Gradients gradients;
  SpanSource source;
  FaceDepth depth;
  int32_t firstEdge;  // its edges in FrameWork::edges
  int32_t edgeCount;
  PolygonRows rows;
  int32_t columns;  // how many columns its outline spans: what a row of it may cost
};

// A filling thread's working storage and its counts, summed after a frame.
struct BandScratch {
  EdgeTable edges;
  std::vector<SpanRow> spans;
  SpanScratch points;
  std::vector<uint8_t> saved;  // the pixels under a brush model's spans, while they are tested
  int64_t pixels = 0;
  uint64_t scanTicks = 0;  // stage clock ticks in scan conversion, when timed
  uint64_t spanTicks = 0;  // in scan conversion and span filling
};

struct FrameWork {
  int32_t bandRows = 0;
  int32_t bandCount = 0;
  std::vector<FaceWork> faces;
  std::vector<PolygonEdge> edges;
  std::vector<std::vector<uint32_t>> bins;  // per band: its faces in painter's order
  std::vector<int32_t> bandOrder;           // the bands, dearest first, as they are handed out
  std::vector<int64_t> bandCosts;
  bool clearPending = false;                // bands still to be cleared to 0 before drawing
  bool depthClearPending = false;           // and their depth
  std::vector<BandScratch> scratch;         // per thread; [0] the submitting thread's
  BandPool* pool = nullptr;                 // null: one thread, faces filled as submitted
};

// The band height of a frame: 8 to 32 rows, about a sixteenth of its height.
int32_t BandRowsFor(const FrameGeometry& frame);

// Sizes the work for frames of this geometry, filled by the pool's threads
// (or by the submitting thread alone when pool is null).
void PrepareFrameWork(FrameWork* work, const FrameGeometry& frame, BandPool* pool);

// Begins a frame: with clear, every pixel is set to 0 before any face is drawn.
void BeginFrameWork(FrameWork* work, const FrameView& frame, bool clear);

// Adds a face whose polygon's n screen vertices are in list, drawn from
// source with gradients and using the frame's depth as `depth` says:
// filled at once with one thread, recorded otherwise.
void SubmitFace(FrameWork* work, const FrameView& frame, const Gradients& gradients,
                const SpanSource& source, const FaceDepth& depth, int32_t n, ViewVertex* const* list);

// Fills everything recorded so far (and the pending clear), then forgets it.
void FlushFrameWork(FrameWork* work, const FrameView& frame);

// Calls job(context, first, end, scratch) for row ranges that together
// cover the frame once, the bands' on their threads; after the frame's
// faces are filled (FlushFrameWork).
using RowsJob = void (*)(void* context, int32_t first, int32_t end, BandScratch* scratch);
void RunOverRows(FrameWork* work, const FrameView& frame, RowsJob job, void* context);

// Fills the face over rows first .. end - 1 with a thread's storage; returns
// the pixels written.
int64_t FillFaceRows(const FaceWork& face, const PolygonEdge* edges, int32_t first, int32_t end,
                     const FrameView& frame, BandScratch* scratch);

// Moves the counts of every thread's storage out: pixels written, and the
// stage ticks into the stage clock.
int64_t CollectFrameCounts(FrameWork* work);
