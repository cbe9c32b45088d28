#include "visibility/face_draw.h"

#include "texture/ripple.h"
#include "texture/sky.h"
#include "texture/surface_cache.h"
#include "visibility/render_frame.h"

void ResetFaceDrawState(FaceDrawState* state, const MapData& map) {
  for (int i = 0; i < FaceVertexPoolSize; ++i) state->clipVertexTable[i] = &state->vertexPool[i];
  state->frameVertices.assign(static_cast<size_t>(map.vertexCount), FrameVertex{});
  state->vertexFrame = 0;
  state->keepVertices = false;
  state->vertexOfRef.resize(static_cast<size_t>(map.edgeListLength));
  for (int32_t i = 0; i < map.edgeListLength; ++i) {
    state->vertexOfRef[static_cast<size_t>(i)] = EdgeRefVertex(map, map.edgeList[i]);
  }
  state->textureFrames.assign(static_cast<size_t>(map.faceCount), FaceTextureFrame{});
  state->textureFrameReady.assign(static_cast<size_t>(map.faceCount), 0);
  state->counters = FaceDrawCounters{};
}

void BeginFrameFaces(FaceDrawState* state) {
  if (++state->vertexFrame == 0) {
    // The numbers went round: forget every frame so far.
    for (FrameVertex& v : state->frameVertices) v.preparedIn = 0;
    state->vertexFrame = 1;
  }
  state->keepVertices = true;
}

void EndFrameFaces(FaceDrawState* state) { state->keepVertices = false; }

void DrawFace(Renderer* renderer, const FrameView& frame, int32_t face) {
  const MapData& map = *renderer->map;
  const ViewState& view = *frame.view;
  FaceDrawState& s = renderer->faces;
  const MapFace& f = map.faces[face];
  ++s.counters.submitted;
  int32_t k = f.firstEdgeRef;
  int32_t n = f.edgeRefCount;
  uint32_t unionCodes = 0;
  uint32_t commonCodes = 255;
  ViewVertex* frameList[FaceVertexPoolSize];
  ViewVertex* const* vertices = s.clipVertexTable;
  if (s.keepVertices) {
    const int32_t* indices = s.vertexOfRef.data() + k;
    for (int32_t i = 0; i < n; ++i) {
      FrameVertex& prepared = s.frameVertices[static_cast<size_t>(indices[i])];
      ViewVertex* vertex = &prepared.vertex;
      if (prepared.preparedIn != s.vertexFrame) {
        PrepareVertex(view, vertex, map.vertices[indices[i]].point);
        prepared.preparedIn = s.vertexFrame;
      }
      frameList[i] = vertex;
      unionCodes |= vertex->clipCode;
      commonCodes &= vertex->clipCode;
    }
    vertices = frameList;
  } else {
    for (int32_t i = 0; i < n; ++i) {
      ViewVertex* slot = &s.vertexPool[i];
      PrepareVertex(view, slot, map.vertices[EdgeRefVertex(map, map.edgeList[k + i])].point);
      unionCodes |= slot->clipCode;
      commonCodes &= slot->clipCode;
    }
  }
  if (commonCodes != 0) {
    ++s.counters.rejected;
    return;
  }
  ViewVertex* const* list = vertices;
  if (unionCodes != 0) {
    ++s.counters.clipped;
    n = ClipPolygon(view, &s.clip, n, vertices, unionCodes, &list);
  }
  if (n == 0) return;
  FaceDepth depth;
  if (renderer->depthUse != DepthUse::None) {
    depth = {FaceDepthPlane(map.planes[f.planeIndex], view, renderer->frame), renderer->depthUse};
  }
  const MapExtras* extras = renderer->extras.get();
  FaceLook look = extras != nullptr ? extras->looks[static_cast<size_t>(face)] : FaceLook::Lit;
  if (look == FaceLook::Sky) {
    // The sky's texels at the view rays' directions, whatever the face's texture mapping.
    SpanSource source{SpanSourceKind::Sky, nullptr, SkyLayerSize, SkyLayerSize, {0, 0}};
    source.texels = reinterpret_cast<const uint8_t*>(extras->skies[static_cast<size_t>(extras->prepared[face])].get());
    SkyDrift drift = SkyDriftAt(frame.number);
    source.motion[0] = drift.near;
    source.motion[1] = drift.far;
    ++s.counters.drawn;
    SubmitFace(&renderer->work, frame, frame.skyDirections, source, depth, n, list);
    return;
  }
  int32_t surfaceInfo = f.surfaceInfoIndex;
  int32_t mip = ChooseMipLevel(map, view, renderer->frame.mipFactor, face);
  int32_t texture = map.surfaceInfos[surfaceInfo].textureIndex;
  FaceSurface surface;
  SpanSource source;
  if (look == FaceLook::Liquid) {
    // The liquid's own level, as shown: its texel (0, 0) is at the texture origin.
    const LiquidLevels& liquid = extras->liquids[static_cast<size_t>(extras->prepared[face])];
    surface = {liquid.levels[mip], false, 0, 0};
    source = MakeSpanSource(SpanSourceKind::Liquid, surface.view);
    source.motion[0] = RipplePhaseAt(frame.number);
    source.motion[1] = mip;
  } else {
    if (extras != nullptr) texture = FaceTextureAt(*extras, face, texture, frame.number);
    surface = GetSurface(&renderer->cache, map, renderer->colourMap, face, texture, mip);
    source = MakeSpanSource(surface.lit ? SpanSourceKind::LitSurface : SpanSourceKind::TextureLevel,
                            surface.view);
  }
  Gradients gradients;
  if (s.keepVertices) {
    FaceTextureFrame& textureFrame = s.textureFrames[static_cast<size_t>(face)];
    if (!s.textureFrameReady[static_cast<size_t>(face)]) {
      ComputeFaceTextureFrame(map, &textureFrame, face, surfaceInfo);
      s.textureFrameReady[static_cast<size_t>(face)] = 1;
    }
    gradients = SetupGradientsFromFrame(map, view, textureFrame, surfaceInfo, mip, surface.uOrigin,
                                        surface.vOrigin);
  } else {
    gradients = SetupGradients(map, view, face, surfaceInfo, mip, surface.uOrigin, surface.vOrigin);
  }
  ++s.counters.drawn;
  SubmitFace(&renderer->work, frame, gradients, source, depth, n, list);
}
