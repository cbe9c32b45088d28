// The inner loops of span drawing: one run of pixels stepped in 16.16 from
// a lit surface or from a texture's mip level. Internal to span drawing;
// inline so that each run is filled without a call.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/fixed.h"

// What a run reads: the current TextureView and its row table.
struct RunSource {
  const uint8_t* texels;
  const int32_t* rows;  // rows[r] = r x width, r from -1 to height
  int32_t width;
  int32_t height;
  int32_t uMask;
  int32_t vMask;
};

#if defined(__SSE2__)
// Texel offsets of sixteen pixels of a lit surface, eight per register:
// the 16.16 coordinates step with wrap-around as 32-bit values, and each
// row and column is clamped to the surface. A lit surface has at most 256 x
// 256 texels, so every offset fits 16 bits.
inline void LitOffsets16(const RunSource& s, int32_t u, int32_t v, int32_t uStep, int32_t vStep,
                         __m128i* low, __m128i* high) {
  // {start, start + step, start + 2 step, start + 3 step}, wrapping.
  auto lanes = [](int32_t start, int32_t step) {
    __m128i steps = _mm_set1_epi32(step);
    __m128i ramp = _mm_add_epi32(_mm_add_epi32(_mm_slli_si128(steps, 4), _mm_slli_si128(steps, 8)),
                                 _mm_slli_si128(steps, 12));
    return _mm_add_epi32(_mm_set1_epi32(start), ramp);
  };
  const __m128i u4 = _mm_set1_epi32(WrapMul(4, uStep));
  const __m128i v4 = _mm_set1_epi32(WrapMul(4, vStep));
  const __m128i ua = lanes(u, uStep);
  const __m128i va = lanes(v, vStep);
  const __m128i ub = _mm_add_epi32(ua, u4);
  const __m128i vb = _mm_add_epi32(va, v4);
  const __m128i uc = _mm_add_epi32(ub, u4);
  const __m128i vc = _mm_add_epi32(vb, v4);
  const __m128i ud = _mm_add_epi32(uc, u4);
  const __m128i vd = _mm_add_epi32(vc, v4);
  const __m128i zero = _mm_setzero_si128();
  const __m128i lastColumn = _mm_set1_epi16(static_cast<int16_t>(s.width - 1));
  const __m128i lastRow = _mm_set1_epi16(static_cast<int16_t>(s.height - 1));
  const __m128i width = _mm_set1_epi16(static_cast<int16_t>(s.width));
  // Whole texels (>> 16) always fit 16 bits, so the saturating pack is exact.
  auto offsets = [&](__m128i u0, __m128i u1, __m128i v0, __m128i v1) {
    __m128i columns = _mm_packs_epi32(_mm_srai_epi32(u0, 16), _mm_srai_epi32(u1, 16));
    __m128i rows = _mm_packs_epi32(_mm_srai_epi32(v0, 16), _mm_srai_epi32(v1, 16));
    columns = _mm_min_epi16(_mm_max_epi16(columns, zero), lastColumn);
    rows = _mm_min_epi16(_mm_max_epi16(rows, zero), lastRow);
    return _mm_add_epi16(_mm_mullo_epi16(rows, width), columns);
  };
  *low = offsets(ua, ub, va, vb);
  *high = offsets(uc, ud, vc, vd);
}

#define VANTRY_LIT_TEXEL(i, offsets, lane) \
  destination[i] = t[static_cast<uint16_t>(_mm_extract_epi16(offsets, lane))]
#endif

// A run on a lit surface. Its texels are read without wrapping; a row or
// column outside the surface reads the nearest edge row or column.
inline void LitRun(int32_t count, uint8_t* destination, const RunSource& s, int32_t u, int32_t v,
                   int32_t uStep, int32_t vStep) {
#if defined(__SSE2__)
  __m128i low, high;
  LitOffsets16(s, u, v, uStep, vStep, &low, &high);
  const uint8_t* t = s.texels;
  // Pixel i is written when count > i, from the last one down.
  switch (count) {
    case 16: VANTRY_LIT_TEXEL(15, high, 7); [[fallthrough]];
    case 15: VANTRY_LIT_TEXEL(14, high, 6); [[fallthrough]];
    case 14: VANTRY_LIT_TEXEL(13, high, 5); [[fallthrough]];
    case 13: VANTRY_LIT_TEXEL(12, high, 4); [[fallthrough]];
    case 12: VANTRY_LIT_TEXEL(11, high, 3); [[fallthrough]];
    case 11: VANTRY_LIT_TEXEL(10, high, 2); [[fallthrough]];
    case 10: VANTRY_LIT_TEXEL(9, high, 1); [[fallthrough]];
    case 9: VANTRY_LIT_TEXEL(8, high, 0); [[fallthrough]];
    case 8: VANTRY_LIT_TEXEL(7, low, 7); [[fallthrough]];
    case 7: VANTRY_LIT_TEXEL(6, low, 6); [[fallthrough]];
    case 6: VANTRY_LIT_TEXEL(5, low, 5); [[fallthrough]];
    case 5: VANTRY_LIT_TEXEL(4, low, 4); [[fallthrough]];
    case 4: VANTRY_LIT_TEXEL(3, low, 3); [[fallthrough]];
    case 3: VANTRY_LIT_TEXEL(2, low, 2); [[fallthrough]];
    case 2: VANTRY_LIT_TEXEL(1, low, 1); [[fallthrough]];
    case 1: VANTRY_LIT_TEXEL(0, low, 0); break;
    default: break;
  }
#else
  const int32_t lastColumn = s.width - 1;
  const int32_t lastRow = s.height - 1;
  for (int32_t i = 0; i < count; ++i) {
    int32_t column = u >> 16;
    int32_t row = v >> 16;
    column = column < 0 ? 0 : (column > lastColumn ? lastColumn : column);
    row = row < 0 ? 0 : (row > lastRow ? lastRow : row);
    destination[i] = s.texels[row * s.width + column];
    u = WrapAdd(u, uStep);
    v = WrapAdd(v, vStep);
  }
#endif
}

// A run on a texture's own mip level: column and row wrap with the masks.
inline void TextureRun(int32_t count, uint8_t* destination, const RunSource& s, int32_t u,
                       int32_t v, int32_t uStep, int32_t vStep) {
  for (int32_t i = 0; i < count; ++i) {
    destination[i] = s.texels[s.rows[(v >> 16) & s.vMask] + ((u >> 16) & s.uMask)];
    u = WrapAdd(u, uStep);
    v = WrapAdd(v, vStep);
  }
}
