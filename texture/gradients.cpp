/*
 * Picks a face's mip level and builds the linear functions that map screen pixels to its texels.
 * The work is split by what it depends on: ComputeFaceTextureFrame uses only map data, so its
 * result can be reused across views, while SetupGradientsFromFrame brings that frame into view
 * space and must run again when the view, mip level or texture origin changes. ComputeGradients
 * then forms the nine values, which LoadGradients puts into named fields.
 */
#include "texture/gradients.h"

namespace {
// Dot product with a plane normal in the order y, x, z.
double DotYXZ(const float a[3], const float n[3]) {
  // The order of the sum decides how it rounds, so reordering the terms can change the last bits
  // of the gradients.
  return (static_cast<double>(a[1]) * n[1] + static_cast<double>(a[0]) * n[0]) +
         static_cast<double>(a[2]) * n[2];
}

// The texture axis p slid along N into the plane through the world origin
// parallel to the face, in world space.
void SlideAxisIntoPlane(float out[3], const float p[3], const float direction[3],
                        const MapPlane& plane, double directionDotNormal) {
  // Solves (p + t direction) . normal = 0. The direction is perpendicular to both texture axes, so
  // the slide leaves texture coordinates unchanged.
  double t = -DotYXZ(p, plane.normal) / directionDotNormal;
  for (int i = 0; i < 3; ++i) out[i] = p[i];
  if (t != 0) {
    for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(p[i] + direction[i] * t);
  }
}

// The point where the line from the world origin along N meets the face
// plane; its texture coordinates are (sOffset, tOffset).
void PlanePoint(float out[3], const MapPlane& plane, const float direction[3],
                double directionDotNormal) {
  // With normal (0, 0, 1) and distance 64, direction (0, 0, 1) gives k = 64 and direction (0, 0,
  // -1) gives k = -64: the point is (0, 0, 64) both times.
  float k = static_cast<float>(plane.distance / directionDotNormal);
  for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(static_cast<double>(k) * direction[i]);
}

// a.x b.y - a.y b.x from f32 components: exact products, one rounding.
double Cross2(float ax, float by, float ay, float bx) {
  return static_cast<double>(ax) * by - static_cast<double>(ay) * bx;
}
}  // namespace

// The order is base, x step, y step for u, then v, then q, and must match what ComputeGradients
// writes.
Gradients LoadGradients(const double values[9]) {
  Gradients g;
  g.uBase = values[0];
  g.uStepX = values[1];
  g.uStepY = values[2];
  g.vBase = values[3];
  g.vStepX = values[4];
  g.vStepY = values[5];
  g.qBase = values[6];
  g.qStepX = values[7];
  g.qStepY = values[8];
  return g;
}

// The results wait in locals, so out may be the same array as a or b.
void CrossVectors(float out[3], const float a[3], const float b[3]) {
  float x = static_cast<float>(static_cast<double>(a[1]) * b[2] - static_cast<double>(a[2]) * b[1]);
  float y = static_cast<float>(static_cast<double>(a[2]) * b[0] - static_cast<double>(a[0]) * b[2]);
  float z = static_cast<float>(static_cast<double>(a[0]) * b[1] - static_cast<double>(a[1]) * b[0]);
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

const float* MipLevelPoint(const MapData& map, int32_t face) {
  // The sign tells only which way the edge is walked: -7 and 7 both mean edge 7.
  int32_t e = map.edgeList[map.faces[face].firstEdgeRef];
  if (e < 0) e = -e;
  // The edge's first vertex as stored, also when the face walks it backwards.
  return map.vertices[map.edges[e].vertexIndex[0]].point;
}

int32_t ChooseMipLevelAt(const ViewState& view, double mipFactor, const float point[3]) {
  // Measures in squared units of 256, so the limits 1, 4 and 16 stand for 256, 512 and 1024. At
  // distance 600, s is about 5.5 and the level 2; a mipFactor of 2 brings it to about 1.4 and
  // level 1.
  double s = DistanceSquaredToViewer(view, point) * (1.0 / 65536);
  if (mipFactor != 1) s = s / (mipFactor * mipFactor);
  if (s < 1) return 0;
  if (s < 4) return 1;
  if (s < 16) return 2;
  return 3;
}

int32_t ChooseMipLevel(const MapData& map, const ViewState& view, double mipFactor, int32_t face) {
  return ChooseMipLevelAt(view, mipFactor, MipLevelPoint(map, face));
}

void ComputeFaceTextureFrame(const MapData& map, FaceTextureFrame* frame, int32_t face,
                             int32_t surfaceInfo) {
  const MapPlane& plane = map.planes[map.faces[face].planeIndex];
  const SurfaceInfo& info = map.surfaceInfos[surfaceInfo];
  float normal[3];
  // Needs no normalising, since its length and sign cancel in the divisions by normalDotPlane.
  CrossVectors(normal, info.sAxis, info.tAxis);
  double normalDotPlane = DotYXZ(normal, plane.normal);
  SlideAxisIntoPlane(frame->s, info.sAxis, normal, plane, normalDotPlane);
  SlideAxisIntoPlane(frame->t, info.tAxis, normal, plane, normalDotPlane);
  PlanePoint(frame->origin, plane, normal, normalDotPlane);
}

Gradients SetupGradients(const MapData& map, const ViewState& view, int32_t face,
                         int32_t surfaceInfo, int32_t mip, float uOrigin, float vOrigin) {
  FaceTextureFrame frame;
  ComputeFaceTextureFrame(map, &frame, face, surfaceInfo);
  return SetupGradientsFromFrame(map, view, frame, surfaceInfo, mip, uOrigin, vOrigin);
}

Gradients SetupGradientsFromFrame(const MapData& map, const ViewState& view,
                                  const FaceTextureFrame& frame, int32_t surfaceInfo, int32_t mip,
                                  float uOrigin, float vOrigin) {
  const SurfaceInfo& info = map.surfaceInfos[surfaceInfo];
  float s[3], t[3], o[3];
  RotateToView(view, s, frame.s);
  RotateToView(view, t, frame.t);
  // A position, unlike s and t, which are steps and have no place of their own.
  TransformPoint(view, o, frame.origin);
  // The frame's origin lies at (sOffset, tOffset), so the way to texel (0, 0) is the difference:
  // uOrigin 48 with sOffset 16 moves 32 steps along s.
  float du = static_cast<float>(static_cast<double>(uOrigin) - info.sOffset);
  float dv = static_cast<float>(static_cast<double>(vOrigin) - info.tOffset);
  for (int i = 0; i < 3; ++i) {
    o[i] = static_cast<float>((static_cast<double>(du) * s[i] + static_cast<double>(dv) * t[i]) + o[i]);
  }
  double g[9];
  ComputeGradients(g, o, s, t, mip, view.centreX, view.centreY);
  return LoadGradients(g);
}

void ComputeGradients(double g[9], const float o[3], const float s[3], const float t[3], int32_t mip,
                      double centreX, double centreY) {
  // 1, 0.5, 0.25 and 0.125 for levels 0 to 3. Only the u and v values take it, because scaling q
  // as well would cancel in the division.
  float scale = static_cast<float>((8 >> mip) * 0.125);
  // Solves o + u s + v t = z ray for a pixel's ray: u is ray . (o x t) over ray . (t x s), and v
  // has s x o on top. The y steps have their sign turned because screen rows count downwards.
  g[0] = Cross2(o[0], t[1], o[1], t[0]);
  g[1] = Cross2(o[1], t[2], o[2], t[1]);
  g[2] = Cross2(o[0], t[2], o[2], t[0]);
  g[3] = Cross2(o[1], s[0], o[0], s[1]);
  g[4] = Cross2(o[2], s[1], o[1], s[2]);
  g[5] = Cross2(o[2], s[0], o[0], s[2]);
  g[6] = Cross2(t[0], s[1], t[1], s[0]);
  g[7] = Cross2(t[1], s[2], t[2], s[1]);
  g[8] = Cross2(t[0], s[2], t[2], s[0]);
  // Move the screen origin from the centre to pixel (0, 0).
  g[0] = g[0] - (g[1] * centreX + g[2] * centreY);
  // The value at the centre must not change: with an x step of 2 and centreX 160, the base drops
  // by 320 and regains it at x = 160.
  g[3] = g[3] - (g[4] * centreX + g[5] * centreY);
  g[6] = g[6] - (g[7] * centreX + g[8] * centreY);
  // Level-0 texels to texels of level mip.
  for (int i = 0; i < 6; ++i) g[i] *= scale;
}
