/*
 * Takes a map face from its edge list to a submitted, textured polygon. DrawFace gathers the
 * face's view vertices, from a per-frame store between BeginFrameFaces and EndFrameFaces and from
 * a small pool otherwise, and lets their clip codes reject it, clip it or pass it on. What
 * survives gets a mip level, a texel source and gradients, by one path for plain maps and another
 * for maps with extras, and goes to SubmitFace. ResetFaceDrawState has to run for a map before its
 * faces are drawn, since the tables indexed by face, vertex and edge reference take their sizes
 * from that map.
 */
#include "visibility/face_draw.h"

#include "texture/ripple.h"
#include "texture/sky.h"
#include "texture/surface_cache.h"
#include "visibility/render_frame.h"

void ResetFaceDrawState(FaceDrawState* state, const MapData& map) {
  for (int i = 0; i < FaceVertexPoolSize; ++i) state->clipVertexTable[i] = &state->vertexPool[i];
  // Fresh entries hold preparedIn 0, and BeginFrameFaces raises vertexFrame to 1 before the first
  // comparison, so no vertex passes for prepared in the first frame.
  state->frameVertices.assign(static_cast<size_t>(map.vertexCount), FrameVertex{});
  state->vertexFrame = 0;
  state->keepVertices = false;
  state->vertexOfRef.resize(static_cast<size_t>(map.edgeListLength));
  for (int32_t i = 0; i < map.edgeListLength; ++i) {
    // Resolved once per map, so that within a frame DrawFace finds a face's i-th vertex at entry
    // firstEdgeRef + i without going through the edge table.
    state->vertexOfRef[static_cast<size_t>(i)] = EdgeRefVertex(map, map.edgeList[i]);
  }
  state->textureFrames.assign(static_cast<size_t>(map.faceCount), FaceTextureFrame{});
  state->textureFrameReady.assign(static_cast<size_t>(map.faceCount), 0);
  state->mipPoints.assign(static_cast<size_t>(map.faceCount), FaceMipPoint{});
  for (int32_t face = 0; face < map.faceCount; ++face) {
    if (map.faces[face].edgeRefCount <= 0) continue;  // never drawn: its edge list is not checked
    const float* point = MipLevelPoint(map, face);
    FaceMipPoint& kept = state->mipPoints[static_cast<size_t>(face)];
    for (int i = 0; i < 3; ++i) kept.point[i] = point[i];
  }
  state->counters = FaceDrawCounters{};
}

void BeginFrameFaces(FaceDrawState* state) {
  // Raising the number makes all prepared vertices stale at once without touching the table. After
  // 4294967295 it comes to 0, which marks a vertex as not prepared, so the count restarts at 1.
  if (++state->vertexFrame == 0) {
    // The numbers went round: forget every frame so far.
    for (FrameVertex& v : state->frameVertices) v.preparedIn = 0;
    state->vertexFrame = 1;
  }
  state->keepVertices = true;
}

// The prepared vertices stay in place and go stale at the next BeginFrameFaces. Until then the
// view may change while vertexFrame does not, so DrawFace must not look at them.
void EndFrameFaces(FaceDrawState* state) { state->keepVertices = false; }

namespace {
// The point the face's mip level is chosen from, as kept for the map.
const float* MipPointOf(const Renderer* renderer, int32_t face) {
  return renderer->faces.mipPoints[static_cast<size_t>(face)].point;
}
const FaceDepth NoDepth{};

// Submits a face drawn at level mip from source, whose texel (0, 0) has the
// level-0 texture coordinates (uOrigin, vOrigin), with its gradients for
// the frame's view.
[[gnu::always_inline]] inline void SubmitTexturedFace(Renderer* renderer, const FrameView& frame, int32_t face, int32_t mip,
                        const SpanSource& source, float uOrigin, float vOrigin, const FaceDepth& depth,
                        int32_t n, ViewVertex* const* list) {
  const MapData& map = *renderer->map;
  const ViewState& view = *frame.view;
  FaceDrawState& s = renderer->faces;
  int32_t surfaceInfo = map.faces[face].surfaceInfoIndex;
  Gradients gradients;
  if (s.keepVertices) {
    FaceTextureFrame& textureFrame = s.textureFrames[static_cast<size_t>(face)];
    // The kept part depends on neither view nor mip level, so it stays good across frames until
    // the state is reset for a map; view, level and origin enter in SetupGradientsFromFrame.
    if (!s.textureFrameReady[static_cast<size_t>(face)]) {
      ComputeFaceTextureFrame(map, &textureFrame, face, surfaceInfo);
      s.textureFrameReady[static_cast<size_t>(face)] = 1;
    }
    gradients = SetupGradientsFromFrame(map, view, textureFrame, surfaceInfo, mip, uOrigin, vOrigin);
  } else {
    gradients = SetupGradients(map, view, face, surfaceInfo, mip, uOrigin, vOrigin);
  }
  ++s.counters.drawn;
  SubmitFace(&renderer->work, frame, gradients, source, depth, n, list);
}

// A face drawn from its surface at level mip of texture `texture`.
[[gnu::always_inline]] inline void SubmitLitFace(Renderer* renderer, const FrameView& frame, int32_t face, int32_t texture, int32_t mip,
                   const FaceDepth& depth, int32_t n, ViewVertex* const* list) {
  FaceSurface surface = GetSurface(&renderer->cache, *renderer->map, renderer->colourMap, face, texture, mip);
  SpanSource source = MakeSpanSource(
      surface.lit ? SpanSourceKind::LitSurface : SpanSourceKind::TextureLevel, surface.view);
  SubmitTexturedFace(renderer, frame, face, mip, source, surface.uOrigin, surface.vOrigin, depth, n, list);
}

// A face of a map with extras: sky, a liquid, a frame of a texture
// sequence, or a plain lit face, each using the frame's depth as the
// renderer says.
[[gnu::noinline]] void DrawFaceWithExtras(Renderer* renderer, const FrameView& frame, int32_t face, int32_t n,
                        ViewVertex* const* list) {
  const MapData& map = *renderer->map;
  const MapExtras& extras = *renderer->extras;
  const MapFace& f = map.faces[face];
  FaceDepth depth;
  // Without frame depth the default stays, with use None, and the plane is neither worked out nor
  // read.
  if (renderer->depthUse != DepthUse::None) {
    depth = {FaceDepthPlane(map.planes[f.planeIndex], *frame.view, renderer->frame), renderer->depthUse};
  }
  const size_t index = static_cast<size_t>(face);
  switch (extras.looks[index]) {
    case FaceLook::Sky: {
      // The sky at the view rays' directions, whatever the face's texture mapping.
      SkyDrift drift = SkyDriftAt(frame.number);
      SpanSource source{SpanSourceKind::Sky,
                        reinterpret_cast<const uint8_t*>(extras.skies[static_cast<size_t>(extras.prepared[index])].get()),
                        SkyLayerSize, SkyLayerSize, {drift.near, drift.far}};
      // A sky face bypasses SubmitTexturedFace, so it is counted as drawn here.
      ++renderer->faces.counters.drawn;
      SubmitFace(&renderer->work, frame, frame.skyDirections, source, depth, n, list);
      return;
    }
    case FaceLook::Liquid: {
      // The liquid's own level as shown, its texel (0, 0) at the texture origin.
      int32_t mip = ChooseMipLevelAt(*frame.view, renderer->frame.mipFactor, MipPointOf(renderer, face));
      const TextureView& level = extras.liquids[static_cast<size_t>(extras.prepared[index])].levels[mip];
      SpanSource source{SpanSourceKind::Liquid, level.texels, level.width, level.height,
                        {RipplePhaseAt(frame.number), mip}};
      SubmitTexturedFace(renderer, frame, face, mip, source, 0, 0, depth, n, list);
      return;
    }
    case FaceLook::Lit:
      break;
  }
  int32_t mip = ChooseMipLevelAt(*frame.view, renderer->frame.mipFactor, MipPointOf(renderer, face));
  // The frame number picks the texture of a sequence, so the surface is asked for by the texture
  // shown now and not by the one the face's surface info names.
  int32_t texture = FaceTextureAt(extras, face, map.surfaceInfos[f.surfaceInfoIndex].textureIndex, frame.number);
  SubmitLitFace(renderer, frame, face, texture, mip, depth, n, list);
}
}  // namespace

void DrawFace(Renderer* renderer, const FrameView& frame, int32_t face) {
  const MapData& map = *renderer->map;
  const ViewState& view = *frame.view;
  FaceDrawState& s = renderer->faces;
  const MapFace& f = map.faces[face];
  ++s.counters.submitted;
  int32_t k = f.firstEdgeRef;
  int32_t n = f.edgeRefCount;
  // unionCodes gathers the sides some vertex is outside of, commonCodes the sides they all are.
  // Codes 1, 3, 1 give union 3 and common 1: rejected. Codes 1, 2, 0 give union 3 and common 0:
  // clipped. A face without vertices keeps common at 255 and is rejected too.
  uint32_t unionCodes = 0;
  uint32_t commonCodes = 255;
  ViewVertex* frameList[FaceVertexPoolSize];
  ViewVertex* const* vertices = s.clipVertexTable;
  if (s.keepVertices) {
    const int32_t* indices = s.vertexOfRef.data() + k;
    for (int32_t i = 0; i < n; ++i) {
      FrameVertex& prepared = s.frameVertices[static_cast<size_t>(indices[i])];
      ViewVertex* vertex = &prepared.vertex;
      // The first face to reach a vertex in this frame transforms it; later ones find the number
      // equal and read the stored clip code.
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
  // Stays on the unclipped vertices unless ClipPolygon points it at its own output, in which case
  // n becomes the clipped count.
  ViewVertex* const* list = vertices;
  if (unionCodes != 0) {
    ++s.counters.clipped;
    n = ClipPolygon(view, &s.clip, n, vertices, unionCodes, &list);
  }
  // Clipping can leave nothing even when no single side rejected the face. SubmitFace reads
  // list[0], so an empty polygon has to stop here.
  if (n == 0) return;
  if (renderer->extras != nullptr) {
    DrawFaceWithExtras(renderer, frame, face, n, list);
    return;
  }
  int32_t mip = ChooseMipLevelAt(view, renderer->frame.mipFactor, MipPointOf(renderer, face));
  SubmitLitFace(renderer, frame, face, map.surfaceInfos[f.surfaceInfoIndex].textureIndex, mip, NoDepth, n,
                list);
}
