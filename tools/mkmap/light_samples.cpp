// Computes each face's grid of light samples. A sample point that falls
// outside its face (the extents are rounded outwards) is moved onto the face,
// a unit inside its edges, and every point is lifted one unit off the wall
// into open space, so that shadow rays start in the open.
#include "tools/mkmap/light_samples.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <cmath>

namespace {
// The world axis and direction of a unit texture axis.
void AxisOf(const float axis[3], int* index, double* sign) {
  for (int a = 0; a < 3; ++a) {
    if (axis[a] != 0) {
      *index = a;
      *sign = axis[a];
      return;
    }
  }
}

// True when the light's position is on the face's open side and within its
// reach of the face's rectangle.
bool LightReaches(const LayoutLight& light, const LitFace& rect, const int32_t min[2], const int32_t max[2]) {
  double offset = light.position[rect.axis] - rect.position;
  if (rect.side == 1) offset = -offset;
  if (offset <= 0) return false;
  double squared = offset * offset;
  int axes[2] = {FaceAxisU(rect.axis), FaceAxisV(rect.axis)};
  for (int i = 0; i < 2; ++i) {
    double x = light.position[axes[i]];
    double gap = x < min[i] ? min[i] - x : (x > max[i] ? x - max[i] : 0);
    squared += gap * gap;
  }
  return squared < light.intensity * light.intensity;
}

uint8_t SampleLevel(const Layout& layout, const CellGrid& grid, const std::vector<const LayoutLight*>& lights,
                    const LitFace& rect, const double point[3]) {
  double normal = rect.side == 0 ? 1 : -1;
  double total = 0;
  for (const LayoutLight* light : lights) {
    double d[3];
    double squared = 0;
    for (int a = 0; a < 3; ++a) {
      d[a] = light->position[a] - point[a];
      squared += d[a] * d[a];
    }
    double distance = std::sqrt(squared);
    if (distance >= light->intensity) continue;
    double cosine = distance > 0 ? normal * d[rect.axis] / distance : 1;
    if (cosine <= 0) continue;
    if (!SegmentOpen(grid, point, light->position)) continue;
    total += (light->intensity - distance) * cosine;
  }
  double level = std::max(static_cast<double>(layout.ambient), std::round(total));
  return static_cast<uint8_t>(std::min(255.0, level));
}
}  // namespace

LitFace WorldLitFace(const CellGrid& grid, const FaceRect& rect, bool lit) {
  LitFace face{rect.axis, rect.position, rect.side, {0, 0}, {0, 0}, lit};
  FaceWorldRect(grid, rect, face.min, face.max);
  return face;
}

FaceLight ComputeFaceLight(const Layout& layout, const CellGrid& grid, const std::vector<LitFace>& rects,
                           const std::vector<LightExtents>& extents, const std::vector<SurfaceInfo>& infos,
                           bool traceLights, int threads,
                           const std::function<void(int64_t done, int64_t total)>& progress) {
  // Each face's block is padded to 4 bytes; the offsets follow from the
  // sizes alone, so the faces can be lit in any order.
  FaceLight light;
  size_t size = 0;
  for (size_t f = 0; f < extents.size(); ++f) {
    if (!rects[f].lit) {
      light.offsets.push_back(-1);
      continue;
    }
    const LightExtents& e = extents[f];
    light.offsets.push_back(static_cast<int32_t>(size));
    size += (static_cast<size_t>(SampleColumns(e)) * SampleRows(e) + 3) / 4 * 4;
  }
  light.data.assign(size, 0);
  std::atomic<size_t> nextFace{0};
  std::atomic<int64_t> done{0};
  auto work = [&](bool reports) {
    for (size_t f = nextFace++; f < rects.size(); f = nextFace++) {
      const LitFace& rect = rects[f];
      const LightExtents& e = extents[f];
      int32_t columns = SampleColumns(e), rows = SampleRows(e);
      uint8_t* out = rect.lit ? light.data.data() + light.offsets[f] : nullptr;
      if (!rect.lit) {
        // No samples to make.
      } else if (!traceLights) {
        std::fill(out, out + static_cast<size_t>(columns) * rows, FlatLightLevel);
      } else {
        const int32_t* min = rect.min;
        const int32_t* max = rect.max;
        std::vector<const LayoutLight*> lights;
        for (const LayoutLight& l : layout.lights) {
          if (LightReaches(l, rect, min, max)) lights.push_back(&l);
        }
        int sIndex = 0, tIndex = 0;
        double sSign = 1, tSign = 1;
        AxisOf(infos[f].sAxis, &sIndex, &sSign);
        AxisOf(infos[f].tAxis, &tIndex, &tSign);
        int axes[2] = {FaceAxisU(rect.axis), FaceAxisV(rect.axis)};
        for (int32_t row = 0; row < rows; ++row) {
          for (int32_t column = 0; column < columns; ++column) {
            double point[3];
            point[rect.axis] = rect.position + (rect.side == 0 ? 1.0 : -1.0);
            point[sIndex] = (e.uMin + 16.0 * column) * sSign;
            point[tIndex] = (e.vMin + 16.0 * row) * tSign;
            for (int i = 0; i < 2; ++i) {
              double inset = std::min(1.0, 0.5 * (max[i] - min[i]));
              point[axes[i]] = std::clamp(point[axes[i]], min[i] + inset, max[i] - inset);
            }
            *out++ = SampleLevel(layout, grid, lights, rect, point);
          }
        }
      }
      int64_t finished = ++done;
      if (reports && progress && finished % 64 == 0) progress(finished, static_cast<int64_t>(rects.size()));
    }
  };
  std::vector<std::thread> helpers;
  for (int t = 1; t < threads && static_cast<size_t>(t) < rects.size(); ++t) helpers.emplace_back(work, false);
  work(true);
  for (std::thread& helper : helpers) helper.join();
  return light;
}
