/*
 * Carries a frame's faces from submission to pixels, in one of two ways depending on whether
 * PrepareFrameWork was given a pool. Without one, SubmitFace scans and fills a face on the spot.
 * With one, it stores the face's edges and lists the face in the bins of the bands it touches, and
 * FlushFrameWork hands the bands to the pool's threads. The order in a frame is BeginFrameWork,
 * the submissions, FlushFrameWork, then any RunOverRows, with CollectFrameCounts once the threads
 * are done. While bands are filled, the recorded faces and edges are shared for reading, and each
 * thread counts in its own BandScratch.
 */
#include "visibility/frame_work.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "common/fixed.h"
#include "common/stage_clock.h"
#include "texture/sky.h"
#include "view/clip.h"

namespace {
// Rows first .. end - 1 of the frame set to 0: one fill when they follow one
// another without gaps.
void ClearRows(const FrameView& frame, int32_t first, int32_t end) {
  uint8_t* pixels = frame.target.pixels + static_cast<ptrdiff_t>(first) * frame.target.pitch;
  // With a wider pitch the bytes between rows are not part of the frame, so the loop below clears
  // the rows one by one and leaves those bytes alone.
  if (frame.target.pitch == frame.width) {
    std::memset(pixels, 0, static_cast<size_t>(end - first) * static_cast<size_t>(frame.width));
    return;
  }
  for (int32_t r = first; r < end; ++r, pixels += frame.target.pitch) {
    std::memset(pixels, 0, static_cast<size_t>(frame.width));
  }
}

// The frame's depth of rows first .. end - 1 set to 0: nothing drawn yet,
// farther than any face.
void ClearDepthRows(const FrameView& frame, int32_t first, int32_t end) {
  if (frame.depth.values == nullptr) return;
  float* values = frame.depth.values + static_cast<ptrdiff_t>(first) * frame.depth.pitch;
  // The fill runs over whole pitches, so values between the end of one row and the start of the
  // next are zeroed too.
  std::fill(values, values + static_cast<ptrdiff_t>(end - first) * frame.depth.pitch, 0.0f);
}

struct FlushJob {
  FrameWork* work;
  const FrameView* frame;
};

// A face's spans drawn from its source.
int64_t DrawSourceSpans(const FrameView& frame, const FaceWork& face, const SpanRow* spans,
                        int32_t count, BandScratch* scratch) {
  if (face.source.kind == SpanSourceKind::Sky) {
    return DrawSkySpans(frame.target, face.source, face.gradients, spans, count);
  }
  return DrawSpans(frame.target, face.source, face.gradients, spans, count, &scratch->points);
}

// A brush model's spans: drawn in groups whose pixels the scratch can hold,
// each over what was there, which comes back wherever the frame holds a
// nearer pixel.
int64_t DrawTestedSpans(const FrameView& frame, const FaceWork& face, const SpanRow* spans,
                        int32_t count, BandScratch* scratch) {
  // At least a frame's width, so that a single span always fits and every round of the loop below
  // takes one or more.
  const size_t room = std::max<size_t>(65536, static_cast<size_t>(frame.width));
  if (scratch->saved.size() < room) scratch->saved.resize(room);
  int64_t pixels = 0;
  for (int32_t first = 0; first < count;) {
    int32_t end = first;
    size_t saved = 0;
    // Groups end at whole spans. With room for 65536 pixels and spans 640 wide, 102 spans (65280
    // pixels) go in one group and the next starts a new one.
    while (end < count && saved + static_cast<size_t>(spans[end].endX - spans[end].firstX) <= room) {
      const SpanRow& span = spans[end];
      const uint8_t* line = frame.target.pixels + static_cast<ptrdiff_t>(span.row) * frame.target.pitch;
      std::memcpy(scratch->saved.data() + saved, line + span.firstX, static_cast<size_t>(span.endX - span.firstX));
      saved += static_cast<size_t>(span.endX - span.firstX);
      ++end;
    }
    // The spans are drawn without looking at depth; KeepNearerPixels then needs the saved pixels
    // in the same span order to put back those that lose the test.
    pixels += DrawSourceSpans(frame, face, spans + first, end - first, scratch);
    KeepNearerPixels(frame.target.pixels, frame.target.pitch, frame.depth, face.depth.plane, spans + first,
                     end - first, scratch->saved.data());
    first = end;
  }
  return pixels;
}

// The face's count spans, listed in the storage's spans, drawn by its depth
// use; returns the pixels written.
int64_t DrawFaceSpans(const FrameView& frame, const FaceWork& face, int32_t count, BandScratch* scratch) {
  const SpanRow* spans = scratch->spans.data();
  if (face.depth.use == DepthUse::None) [[likely]] {
    return DrawSourceSpans(frame, face, spans, count, scratch);
  }
  if (face.depth.use == DepthUse::Write) {
    // World faces are written without a test: painter's order already settles which one shows, and
    // the last one written leaves its depth for the brush models to be tested against.
    int64_t pixels = DrawSourceSpans(frame, face, spans, count, scratch);
    WriteSpanDepths(frame.depth, face.depth.plane, spans, count);
    return pixels;
  }
  return DrawTestedSpans(frame, face, spans, count, scratch);
}

// The band handed out index-th (the dearest first), on thread `thread`: its
// clear, then its faces in order.
void FillBand(void* context, int32_t index, int32_t thread) {
  const FlushJob& job = *static_cast<const FlushJob*>(context);
  FrameWork& work = *job.work;
  const FrameView& frame = *job.frame;
  // index is a place in the hand-out order, not a band number; rows and bin must both come from
  // the band looked up here.
  int32_t band = work.bandOrder[static_cast<size_t>(index)];
  int32_t first = band * work.bandRows;
  int32_t end = std::min(first + work.bandRows, frame.height);
  if (work.clearPending) ClearRows(frame, first, end);
  if (work.depthClearPending) ClearDepthRows(frame, first, end);
  BandScratch* scratch = &work.scratch[static_cast<size_t>(thread)];
  for (uint32_t face : work.bins[static_cast<size_t>(band)]) {
    FillFaceRows(work.faces[face], work.edges.data(), first, end, frame, scratch);
  }
}

// The bands in the order they are handed out: those whose faces cover the
// most rows and columns first, so that the threads end close together. Any
// order fills the same pixels.
void OrderBands(FrameWork* work) {
  // The cost is the face's rows inside the band times its columns. For a face on rows 10 to 49 and
  // a band on rows 16 to 31, that is min(32, 50) - max(16, 10) = 16 rows.
  for (int32_t b = 0; b < work->bandCount; ++b) {
    int32_t first = b * work->bandRows;
    int32_t end = first + work->bandRows;
    int64_t cost = 0;
    for (uint32_t index : work->bins[static_cast<size_t>(b)]) {
      const FaceWork& face = work->faces[index];
      int64_t rows = std::min(end, face.rows.end) - std::max(first, face.rows.first);
      cost += rows * face.columns;
    }
    work->bandCosts[static_cast<size_t>(b)] = cost;
    work->bandOrder[static_cast<size_t>(b)] = b;
  }
  // Being stable, the sort leaves bands of equal cost in order from the top of the frame down.
  std::stable_sort(work->bandOrder.begin(), work->bandOrder.end(), [work](int32_t a, int32_t b) {
    return work->bandCosts[static_cast<size_t>(a)] > work->bandCosts[static_cast<size_t>(b)];
  });
}

void SizeScratch(BandScratch* scratch, int32_t rows) {
  SizeEdgeTable(&scratch->edges, rows);
  scratch->spans.resize(static_cast<size_t>(rows));
}
}  // namespace

int32_t BandRowsFor(const FrameGeometry& frame) {
  // Rounded up before clamping: 200 rows give 215 / 16 = 13, 768 rows give 48 and are held to 32,
  // and 100 rows give 7 and are raised to 8.
  return std::clamp((frame.height + 15) / 16, int32_t{8}, int32_t{32});
}

void PrepareFrameWork(FrameWork* work, const FrameGeometry& frame, BandPool* pool) {
  work->pool = pool;
  work->bandRows = BandRowsFor(frame);
  // Rounded up so that leftover rows get a band: 200 rows in bands of 13 make 16 bands, the last
  // with 5 rows. Users of a band therefore cut its end at the frame height.
  work->bandCount = (frame.height + work->bandRows - 1) / work->bandRows;
  work->faces.clear();
  work->edges.clear();
  work->bins.assign(static_cast<size_t>(work->bandCount), {});
  work->bandOrder.assign(static_cast<size_t>(work->bandCount), 0);
  work->bandCosts.assign(static_cast<size_t>(work->bandCount), 0);
  work->clearPending = false;
  work->depthClearPending = false;
  int32_t threads = pool != nullptr ? pool->Threads() : 1;
  // One entry exists even without a pool, because SubmitFace and RunOverRows use scratch[0] then.
  work->scratch.resize(static_cast<size_t>(threads));
  // One thread fills a face over all its rows at once; a band has fewer.
  for (BandScratch& scratch : work->scratch) SizeScratch(&scratch, pool != nullptr ? work->bandRows : frame.height);
}

void BeginFrameWork(FrameWork* work, const FrameView& frame, bool clear) {
  if (work->pool != nullptr) {
    // Each band clears its rows before its first face.
    work->clearPending = clear;
    work->depthClearPending = frame.depth.values != nullptr;
    return;
  }
  if (clear) ClearRows(frame, 0, frame.height);
  ClearDepthRows(frame, 0, frame.height);
}

int64_t FillFaceRows(const FaceWork& face, const PolygonEdge* edges, int32_t first, int32_t end,
                     const FrameView& frame, BandScratch* scratch) {
  // Cuts the face to the rows asked for, so that a face listed in several bands draws just its
  // part in each; other bands' rows belong to other threads.
  first = std::max(first, face.rows.first);
  end = std::min(end, face.rows.end);
  if (first >= end) return 0;
  const bool timed = stage_detail::enabled;
  uint64_t start = timed ? StageClockNow() : 0;
  int32_t count = ScanEdgesInRows(edges + face.firstEdge, face.edgeCount, first, end, frame.width,
                                  &scratch->edges, scratch->spans.data());
  uint64_t scanned = timed ? StageClockNow() : 0;
  int64_t pixels = DrawFaceSpans(frame, face, count, scratch);
  if (timed) {
    // spanTicks is measured from the start and so includes the scan, which scanTicks holds on its
    // own.
    scratch->scanTicks += scanned - start;
    scratch->spanTicks += StageClockNow() - start;
  }
  scratch->pixels += pixels;
  return pixels;
}

void SubmitFace(FrameWork* work, const FrameView& frame, const Gradients& gradients,
                const SpanSource& source, const FaceDepth& depth, int32_t n, ViewVertex* const* list) {
  const bool timed = stage_detail::enabled;
  uint64_t start = timed ? StageClockNow() : 0;
  BandScratch& own = work->scratch[0];
  if (work->pool == nullptr) {
    // All the face's rows in one pass, filled as FillFaceRows fills them;
    // a plain face without the record.
    int32_t count = ScanPolygonSpans(n, list, frame.width, frame.height, &own.edges, own.spans.data());
    uint64_t scanned = timed ? StageClockNow() : 0;
    if (depth.use == DepthUse::None && source.kind != SpanSourceKind::Sky) [[likely]] {
      own.pixels += DrawSpans(frame.target, source, gradients, own.spans.data(), count, &own.points);
    } else {
      // DrawFaceSpans reads the gradients, source and depth of the record, so the edge, row and
      // column fields can stay empty.
      own.pixels += DrawFaceSpans(frame, FaceWork{gradients, source, depth, 0, 0, {}, 0}, count, &own);
    }
    if (timed) {
      own.scanTicks += scanned - start;
      own.spanTicks += StageClockNow() - start;
    }
    return;
  }
  // Room for one edge per vertex is taken first and cut back below to the number SetUpPolygonEdges
  // made. The face keeps an index, not a pointer, because the vector may move as later faces grow
  // it.
  size_t firstEdge = work->edges.size();
  work->edges.resize(firstEdge + static_cast<size_t>(n));
  FaceWork face{gradients, source, depth, static_cast<int32_t>(firstEdge), 0, {}, 0};
  face.edgeCount = SetUpPolygonEdges(n, list, frame.height, work->edges.data() + firstEdge, &face.rows);
  int32_t left = list[0]->screenX, right = left;
  for (int32_t i = 1; i < n; ++i) {
    left = std::min(left, list[i]->screenX);
    right = std::max(right, list[i]->screenX);
  }
  // Screen x has 16 fraction bits: a difference of 163840 is 2.5 pixels, so it shifts to 2 and
  // counts as 3 columns. The result feeds the band costs alone; a negative difference becomes 0.
  face.columns = std::clamp((WrapSub(right, left) >> 16) + 1, int32_t{0}, frame.width);
  work->edges.resize(firstEdge + static_cast<size_t>(face.edgeCount));
  if (face.rows.first < face.rows.end) {
    uint32_t index = static_cast<uint32_t>(work->faces.size());
    // The record copies the source but not the texels it points at, so those must stay in place
    // and unchanged until FlushFrameWork.
    work->faces.push_back(face);
    // The end row is exclusive, hence the - 1: rows 10 to 25 have end 26, and in bands of 13 they
    // fall in bands 0 and 1, not 2.
    int32_t lastBand = (face.rows.end - 1) / work->bandRows;
    for (int32_t b = face.rows.first / work->bandRows; b <= lastBand; ++b) {
      work->bins[static_cast<size_t>(b)].push_back(index);
    }
  }
  if (timed) {
    uint64_t ticks = StageClockNow() - start;
    own.scanTicks += ticks;
    own.spanTicks += ticks;
  }
}

void FlushFrameWork(FrameWork* work, const FrameView& frame) {
  // Without a pool the faces are already filled. With one, a frame without faces still has to run
  // while a clear is pending, or it would keep its old pixels.
  if (work->pool == nullptr || (work->faces.empty() && !work->clearPending && !work->depthClearPending)) {
    return;
  }
  StageScope timing(Stage::Bands);
  OrderBands(work);
  FlushJob job{work, &frame};
  // job lives on this stack and the lists are emptied right after, so this relies on Run returning
  // only when all bands are finished.
  work->pool->Run(work->bandCount, FillBand, &job);
  for (std::vector<uint32_t>& bin : work->bins) bin.clear();
  work->faces.clear();
  work->edges.clear();
  // The clears belong to the first flush of a frame; if they stayed set, a second flush would wipe
  // the faces already drawn.
  work->clearPending = false;
  work->depthClearPending = false;
}

namespace {
// Carries a RowsJob and its own context through the single context pointer the pool passes on.
struct RowsRun {
  FrameWork* work;
  const FrameView* frame;
  RowsJob job;
  void* context;
};

void RunBandRows(void* context, int32_t band, int32_t thread) {
  const RowsRun& run = *static_cast<const RowsRun*>(context);
  int32_t first = band * run.work->bandRows;
  int32_t end = std::min(first + run.work->bandRows, run.frame->height);
  run.job(run.context, first, end, &run.work->scratch[static_cast<size_t>(thread)]);
}
}  // namespace

void RunOverRows(FrameWork* work, const FrameView& frame, RowsJob job, void* context) {
  if (work->pool == nullptr) {
    // One call covers the frame here, while with a pool there is one per band, so a job must not
    // count on how many calls it gets or on their order.
    job(context, 0, frame.height, &work->scratch[0]);
    return;
  }
  RowsRun run{work, &frame, job, context};
  work->pool->Run(work->bandCount, RunBandRows, &run);
}

int64_t CollectFrameCounts(FrameWork* work) {
  int64_t pixels = 0;
  StageTimes& times = CurrentStageTimes();
  for (BandScratch& scratch : work->scratch) {
    pixels += scratch.pixels;
    times.ticks[static_cast<int>(Stage::Scan)] += scratch.scanTicks;
    times.ticks[static_cast<int>(Stage::Spans)] += scratch.spanTicks;
    // Zeroed as they are read, so the next call reports just what was added since. It must not run
    // while threads are still filling bands, as they add to the same fields.
    scratch.pixels = 0;
    scratch.scanTicks = 0;
    scratch.spanTicks = 0;
  }
  return pixels;
}
