#include "visibility/face_draw.h"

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
}  // namespace

void InitClipVertexTable() {
  for (int i = 0; i < FaceVertexPoolSize; ++i) clipVertexTable[i] = &faceVertexPool[i];
}

ViewVertex* const* ClipVertexTable() { return clipVertexTable; }

FaceDrawCounters& FaceCounters() { return counters; }

void DrawFace(int32_t face) {
  const MapData& map = Map();
  const MapFace& f = map.faces[face];
  ++counters.submitted;
  int32_t k = f.firstEdgeRef;
  int32_t n = f.edgeRefCount;
  uint32_t unionCodes = 0;
  uint32_t commonCodes = 255;
  for (int32_t i = 0; i < n; ++i) {
    ViewVertex* slot = &faceVertexPool[i];
    PrepareVertex(slot, map.vertices[EdgeRefVertex(map, map.edgeList[k + i])].point);
    unionCodes |= slot->clipCode;
    commonCodes &= slot->clipCode;
  }
  if (commonCodes != 0) {
    ++counters.rejected;
    return;
  }
  ViewVertex* const* list = clipVertexTable;
  if (unionCodes != 0) {
    ++counters.clipped;
    n = ClipPolygon(n, clipVertexTable, unionCodes, &list);
  }
  if (n == 0) return;
  int32_t surfaceInfo = f.surfaceInfoIndex;
  int32_t mip = ChooseMipLevel(face);
  TextureView view;
  float uOrigin = 0;
  float vOrigin = 0;
  GetSurface(&view, face, map.surfaceInfos[surfaceInfo].textureIndex, mip, &uOrigin, &vOrigin);
  SetTextureView(view);
  SetupGradients(face, surfaceInfo, mip, uOrigin, vOrigin);
  ++counters.drawn;
  StageScope timing(Stage::Spans);
  SpanRow spans[ScanRows];
  DrawSpans(spans, ScanPolygonSpans(n, list, spans));
}
