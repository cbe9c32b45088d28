#include "visibility/frame_work.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "common/fixed.h"
#include "common/stage_clock.h"
#include "view/clip.h"

namespace {
// Rows first .. end - 1 of the frame set to 0: one fill when they follow one
// another without gaps.
void ClearRows(const FrameView& frame, int32_t first, int32_t end) {
  uint8_t* pixels = frame.target.pixels + static_cast<ptrdiff_t>(first) * frame.target.pitch;
  if (frame.target.pitch == frame.width) {
    std::memset(pixels, 0, static_cast<size_t>(end - first) * static_cast<size_t>(frame.width));
    return;
  }
  for (int32_t r = first; r < end; ++r, pixels += frame.target.pitch) {
    std::memset(pixels, 0, static_cast<size_t>(frame.width));
  }
}

struct FlushJob {
  FrameWork* work;
  const FrameView* frame;
};

// The band handed out index-th (the dearest first), on thread `thread`: its
// clear, then its faces in order.
void FillBand(void* context, int32_t index, int32_t thread) {
  const FlushJob& job = *static_cast<const FlushJob*>(context);
  FrameWork& work = *job.work;
  const FrameView& frame = *job.frame;
  int32_t band = work.bandOrder[static_cast<size_t>(index)];
  int32_t first = band * work.bandRows;
  int32_t end = std::min(first + work.bandRows, frame.height);
  if (work.clearPending) ClearRows(frame, first, end);
  BandScratch* scratch = &work.scratch[static_cast<size_t>(thread)];
  for (uint32_t face : work.bins[static_cast<size_t>(band)]) {
    FillFaceRows(work.faces[face], work.edges.data(), first, end, frame, scratch);
  }
}

// The bands in the order they are handed out: those whose faces cover the
// most rows and columns first, so that the threads end close together. Any
// order fills the same pixels.
void OrderBands(FrameWork* work) {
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
  return std::clamp((frame.height + 15) / 16, int32_t{8}, int32_t{32});
}

void PrepareFrameWork(FrameWork* work, const FrameGeometry& frame, BandPool* pool) {
  work->pool = pool;
  work->bandRows = BandRowsFor(frame);
  work->bandCount = (frame.height + work->bandRows - 1) / work->bandRows;
  work->faces.clear();
  work->edges.clear();
  work->bins.assign(static_cast<size_t>(work->bandCount), {});
  work->bandOrder.assign(static_cast<size_t>(work->bandCount), 0);
  work->bandCosts.assign(static_cast<size_t>(work->bandCount), 0);
  work->clearPending = false;
  int32_t threads = pool != nullptr ? pool->Threads() : 1;
  work->scratch.resize(static_cast<size_t>(threads));
  // One thread fills a face over all its rows at once; a band has fewer.
  for (BandScratch& scratch : work->scratch) SizeScratch(&scratch, pool != nullptr ? work->bandRows : frame.height);
}

void BeginFrameWork(FrameWork* work, const FrameView& frame, bool clear) {
  if (!clear) return;
  if (work->pool != nullptr) {
    work->clearPending = true;  // each band clears its rows before its first face
    return;
  }
  ClearRows(frame, 0, frame.height);
}

int64_t FillFaceRows(const FaceWork& face, const PolygonEdge* edges, int32_t first, int32_t end,
                     const FrameView& frame, BandScratch* scratch) {
  first = std::max(first, face.rows.first);
  end = std::min(end, face.rows.end);
  if (first >= end) return 0;
  const bool timed = stage_detail::enabled;
  uint64_t start = timed ? StageClockNow() : 0;
  int32_t count = ScanEdgesInRows(edges + face.firstEdge, face.edgeCount, first, end, frame.width,
                                  &scratch->edges, scratch->spans.data());
  uint64_t scanned = timed ? StageClockNow() : 0;
  int64_t pixels = DrawSpans(frame.target, face.source, face.gradients, scratch->spans.data(), count,
                             &scratch->points);
  if (timed) {
    scratch->scanTicks += scanned - start;
    scratch->spanTicks += StageClockNow() - start;
  }
  scratch->pixels += pixels;
  return pixels;
}

void SubmitFace(FrameWork* work, const FrameView& frame, const Gradients& gradients,
                const SpanSource& source, int32_t n, ViewVertex* const* list) {
  const bool timed = stage_detail::enabled;
  uint64_t start = timed ? StageClockNow() : 0;
  BandScratch& own = work->scratch[0];
  if (work->pool == nullptr) {
    // All the face's rows in one pass, as FillFaceRows fills them.
    int32_t count = ScanPolygonSpans(n, list, frame.width, frame.height, &own.edges, own.spans.data());
    uint64_t scanned = timed ? StageClockNow() : 0;
    own.pixels += DrawSpans(frame.target, source, gradients, own.spans.data(), count, &own.points);
    if (timed) {
      own.scanTicks += scanned - start;
      own.spanTicks += StageClockNow() - start;
    }
    return;
  }
  size_t firstEdge = work->edges.size();
  work->edges.resize(firstEdge + static_cast<size_t>(n));
  FaceWork face{gradients, source, static_cast<int32_t>(firstEdge), 0, {}, 0};
  face.edgeCount = SetUpPolygonEdges(n, list, frame.height, work->edges.data() + firstEdge, &face.rows);
  int32_t left = list[0]->screenX, right = left;
  for (int32_t i = 1; i < n; ++i) {
    left = std::min(left, list[i]->screenX);
    right = std::max(right, list[i]->screenX);
  }
  face.columns = std::clamp((WrapSub(right, left) >> 16) + 1, int32_t{0}, frame.width);
  work->edges.resize(firstEdge + static_cast<size_t>(face.edgeCount));
  if (face.rows.first < face.rows.end) {
    uint32_t index = static_cast<uint32_t>(work->faces.size());
    work->faces.push_back(face);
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
  if (work->pool == nullptr || (work->faces.empty() && !work->clearPending)) return;
  StageScope timing(Stage::Bands);
  OrderBands(work);
  FlushJob job{work, &frame};
  work->pool->Run(work->bandCount, FillBand, &job);
  for (std::vector<uint32_t>& bin : work->bins) bin.clear();
  work->faces.clear();
  work->edges.clear();
  work->clearPending = false;
}

int64_t CollectFrameCounts(FrameWork* work) {
  int64_t pixels = 0;
  StageTimes& times = CurrentStageTimes();
  for (BandScratch& scratch : work->scratch) {
    pixels += scratch.pixels;
    times.ticks[static_cast<int>(Stage::Scan)] += scratch.scanTicks;
    times.ticks[static_cast<int>(Stage::Spans)] += scratch.spanTicks;
    scratch.pixels = 0;
    scratch.scanTicks = 0;
    scratch.spanTicks = 0;
  }
  return pixels;
}
