#include "visibility/face_draw.h"

#include <algorithm>
#include <vector>

#include "common/stage_clock.h"
#include "map/map_data.h"
#include "texture/gradients.h"
#include "texture/span.h"
#include "texture/surface_cache.h"
#include "view/clip.h"
#include "view/scan.h"

namespace {
ViewVertex faceVertexPool[FaceVertexPoolSize];
ViewVertex* clipVertexTable[FaceVertexPoolSize];
FaceDrawCounters counters;

// The vertices prepared in the frame under way, by map vertex. The faces of
// a frame share most of their vertices, and what PrepareVertex makes of one
// depends only on its position and the view, so each is prepared once per
// frame and the faces point at it. Used between BeginFrameFaces and
// EndFrameFaces only; a face drawn on its own uses the vertex pool.
struct FrameVertices {
  std::vector<ViewVertex> vertices;
  std::vector<uint32_t> preparedIn;  // the frame number each was prepared in
  uint32_t frame = 0;
  bool active = false;
};
FrameVertices frameVertices;

// Each face's texture frame (the view-independent part of its gradients),
// worked out the first time RenderFrame draws the face and kept for the map.
struct FaceFrames {
  std::vector<FaceTextureFrame> frames;
  std::vector<uint8_t> ready;
};
FaceFrames faceFrames;
}  // namespace

void InitClipVertexTable() {
  for (int i = 0; i < FaceVertexPoolSize; ++i) clipVertexTable[i] = &faceVertexPool[i];
}

ViewVertex* const* ClipVertexTable() { return clipVertexTable; }

FaceDrawCounters& FaceCounters() { return counters; }

void BeginFrameFaces() {
  FrameVertices& f = frameVertices;
  size_t count = static_cast<size_t>(Map().vertexCount);
  if (f.vertices.size() != count) {
    f.vertices.assign(count, ViewVertex{});
    f.preparedIn.assign(count, 0);
    f.frame = 0;
  }
  size_t faces = static_cast<size_t>(Map().faceCount);
  if (faceFrames.ready.size() != faces) {
    faceFrames.frames.assign(faces, FaceTextureFrame{});
    faceFrames.ready.assign(faces, 0);
  }
  if (++f.frame == 0) {
    // The numbers went round: forget every frame so far.
    std::fill(f.preparedIn.begin(), f.preparedIn.end(), 0);
    f.frame = 1;
  }
  f.active = true;
}

void EndFrameFaces() { frameVertices.active = false; }

void ForgetFaceFrames() {
  faceFrames.frames.clear();
  faceFrames.ready.clear();
}

void DrawFace(int32_t face) {
  const MapData& map = Map();
  const MapFace& f = map.faces[face];
  ++counters.submitted;
  int32_t k = f.firstEdgeRef;
  int32_t n = f.edgeRefCount;
  uint32_t unionCodes = 0;
  uint32_t commonCodes = 255;
  ViewVertex* frameList[FaceVertexPoolSize];
  ViewVertex* const* vertices = clipVertexTable;
  if (frameVertices.active) {
    FrameVertices& f = frameVertices;
    for (int32_t i = 0; i < n; ++i) {
      int32_t index = EdgeRefVertex(map, map.edgeList[k + i]);
      ViewVertex* vertex = &f.vertices[static_cast<size_t>(index)];
      if (f.preparedIn[static_cast<size_t>(index)] != f.frame) {
        PrepareVertex(vertex, map.vertices[index].point);
        f.preparedIn[static_cast<size_t>(index)] = f.frame;
      }
      frameList[i] = vertex;
      unionCodes |= vertex->clipCode;
      commonCodes &= vertex->clipCode;
    }
    vertices = frameList;
  } else {
    for (int32_t i = 0; i < n; ++i) {
      ViewVertex* slot = &faceVertexPool[i];
      PrepareVertex(slot, map.vertices[EdgeRefVertex(map, map.edgeList[k + i])].point);
      unionCodes |= slot->clipCode;
      commonCodes &= slot->clipCode;
    }
  }
  if (commonCodes != 0) {
    ++counters.rejected;
    return;
  }
  ViewVertex* const* list = vertices;
  if (unionCodes != 0) {
    ++counters.clipped;
    n = ClipPolygon(n, vertices, unionCodes, &list);
  }
  if (n == 0) return;
  int32_t surfaceInfo = f.surfaceInfoIndex;
  int32_t mip = ChooseMipLevel(face);
  TextureView view;
  float uOrigin = 0;
  float vOrigin = 0;
  GetSurface(&view, face, map.surfaceInfos[surfaceInfo].textureIndex, mip, &uOrigin, &vOrigin);
  SetTextureView(view);
  if (frameVertices.active) {
    if (!faceFrames.ready[static_cast<size_t>(face)]) {
      ComputeFaceTextureFrame(&faceFrames.frames[static_cast<size_t>(face)], face, surfaceInfo);
      faceFrames.ready[static_cast<size_t>(face)] = 1;
    }
    SetupGradientsFromFrame(faceFrames.frames[static_cast<size_t>(face)], surfaceInfo, mip, uOrigin,
                            vOrigin);
  } else {
    SetupGradients(face, surfaceInfo, mip, uOrigin, vOrigin);
  }
  ++counters.drawn;
  StageScope timing(Stage::Spans);
  SpanRow spans[ScanRows];
  DrawSpans(spans, ScanPolygonSpans(n, list, spans));
}
