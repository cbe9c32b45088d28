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
struct FrameVertex {
  ViewVertex vertex;
  uint32_t preparedIn;  // the frame number it was prepared in
};
struct FrameVertices {
  std::vector<FrameVertex> vertices;
  uint32_t frame = 0;
  bool active = false;
};
FrameVertices frameVertices;

// Kept for the map from the first frame on: each edge list entry's vertex
// (what EdgeRefVertex gives), and each face's texture frame (the
// view-independent part of its gradients), worked out the first time
// RenderFrame draws the face.
struct FaceFrames {
  std::vector<int32_t> vertexOfRef;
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
  const MapData& map = Map();
  FrameVertices& f = frameVertices;
  size_t count = static_cast<size_t>(map.vertexCount);
  if (f.vertices.size() != count) {
    f.vertices.assign(count, FrameVertex{});
    f.frame = 0;
  }
  size_t faces = static_cast<size_t>(map.faceCount);
  if (faceFrames.ready.size() != faces) {
    faceFrames.frames.assign(faces, FaceTextureFrame{});
    faceFrames.ready.assign(faces, 0);
    faceFrames.vertexOfRef.resize(static_cast<size_t>(map.edgeListLength));
    for (int32_t i = 0; i < map.edgeListLength; ++i) {
      faceFrames.vertexOfRef[static_cast<size_t>(i)] = EdgeRefVertex(map, map.edgeList[i]);
    }
  }
  if (++f.frame == 0) {
    // The numbers went round: forget every frame so far.
    for (FrameVertex& v : f.vertices) v.preparedIn = 0;
    f.frame = 1;
  }
  f.active = true;
}

void EndFrameFaces() { frameVertices.active = false; }

void ForgetFaceFrames() {
  faceFrames.vertexOfRef.clear();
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
    const int32_t* indices = faceFrames.vertexOfRef.data() + k;
    for (int32_t i = 0; i < n; ++i) {
      FrameVertex& prepared = f.vertices[static_cast<size_t>(indices[i])];
      ViewVertex* vertex = &prepared.vertex;
      if (prepared.preparedIn != f.frame) {
        PrepareVertex(vertex, map.vertices[indices[i]].point);
        prepared.preparedIn = f.frame;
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
  int32_t count = ScanPolygonSpans(n, list, spans);
  timing.EndOfPart(Stage::Scan);
  DrawSpans(spans, count);
}
