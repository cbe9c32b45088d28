// The inner loops of span drawing: one run of pixels stepped in 16.16 from
// a lit surface or from a texture's mip level. Internal to span drawing;
// inline so that each run is filled without a call.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/fixed.h"

#if defined(__SSE2__)
// Per source: the last column and row, and the row stride, as the offset
// computation below wants them.
struct LitLanes {
  __m128i lastTexel;   // 16-bit lanes: last column, last row, repeated
  __m128i multiplier;  // 16-bit lanes: 1, width, repeated
};

inline LitLanes MakeLitLanes(int32_t width, int32_t height) {
  int32_t last = static_cast<int32_t>((static_cast<uint32_t>(height - 1) << 16) |
                                      static_cast<uint16_t>(width - 1));
  int32_t multiplier = static_cast<int32_t>((static_cast<uint32_t>(width) << 16) | 1u);
  return {_mm_set1_epi32(last), _mm_set1_epi32(multiplier)};
}

// Texel offsets of 4 x Registers pixels of a lit surface, four per register
// as 32-bit lanes. u and v step together, interleaved, with 32-bit wrap-around;
// each column and row is clamped to the surface, and the offset is column +
// row x width. Whole texels (at most 32767 either way in 16.16) and a lit
// surface's size (at most 256 x 18 texels either way) fit 16 bits, and the
// offsets 32.
template <int Registers>
[[gnu::always_inline]] inline void LitOffsets(const LitLanes& lanes, int32_t u, int32_t v,
                                              int32_t uStep, int32_t vStep, __m128i offsets[4]) {
  const __m128i start = _mm_unpacklo_epi32(_mm_cvtsi32_si128(u), _mm_cvtsi32_si128(v));
  const __m128i step = _mm_unpacklo_epi32(_mm_cvtsi32_si128(uStep), _mm_cvtsi32_si128(vStep));
  // {u, v, u + uStep, v + vStep}, then two pixels further per register.
  __m128i pair = _mm_add_epi32(_mm_unpacklo_epi64(start, start), _mm_slli_si128(step, 8));
  const __m128i twoSteps = _mm_unpacklo_epi64(_mm_add_epi32(step, step), _mm_add_epi32(step, step));
  const __m128i zero = _mm_setzero_si128();
#pragma GCC unroll 4
  for (int j = 0; j < Registers; ++j) {
    __m128i next = _mm_add_epi32(pair, twoSteps);
    // Whole texels (>> 16) always fit 16 bits, so the saturating pack is exact.
    __m128i texels = _mm_packs_epi32(_mm_srai_epi32(pair, 16), _mm_srai_epi32(next, 16));
    texels = _mm_min_epi16(_mm_max_epi16(texels, zero), lanes.lastTexel);
    offsets[j] = _mm_madd_epi16(texels, lanes.multiplier);
    pair = _mm_add_epi32(next, twoSteps);
  }
}

// Pixel i of a run from its offset: the low 16 bits of the lane, for a
// surface of at most 65536 texels, or (Wide) the whole lane from memory.
#define VANTRY_LIT_TEXEL(i)                                                                    \
  destination[i] = Wide ? t[wide[i]]                                                          \
                        : t[static_cast<uint16_t>(_mm_extract_epi16(offsets[(i) >> 2], 2 * ((i) & 3)))]
#endif

// What a run reads: the span source and the masks of a texture's level;
// for a liquid also the ripple's table, phase and mip level.
struct RunSource {
  const uint8_t* texels;
  int32_t width;
  int32_t height;
  int32_t uMask;
  int32_t vMask;
#if defined(__SSE2__)
  LitLanes lit;
#endif
  const int32_t* ripple;
  int32_t ripplePhase;
  int32_t level;
};

// A run on a lit surface. Its texels are read without wrapping; a row or
// column outside the surface reads the nearest edge row or column. Wide: the
// surface has more than 65536 texels.
template <bool Wide>
[[gnu::always_inline]] inline void LitRun(int32_t count, uint8_t* destination, const RunSource& s,
                                          int32_t u, int32_t v, int32_t uStep, int32_t vStep) {
#if defined(__SSE2__)
  __m128i offsets[4];
  alignas(16) int32_t wide[16];
  const uint8_t* t = s.texels;
  if (count == 16) {
    LitOffsets<4>(s.lit, u, v, uStep, vStep, offsets);
    if (Wide) {
      for (int j = 0; j < 4; ++j) _mm_store_si128(reinterpret_cast<__m128i*>(wide + 4 * j), offsets[j]);
    }
    VANTRY_LIT_TEXEL(0);
    VANTRY_LIT_TEXEL(1);
    VANTRY_LIT_TEXEL(2);
    VANTRY_LIT_TEXEL(3);
    VANTRY_LIT_TEXEL(4);
    VANTRY_LIT_TEXEL(5);
    VANTRY_LIT_TEXEL(6);
    VANTRY_LIT_TEXEL(7);
    VANTRY_LIT_TEXEL(8);
    VANTRY_LIT_TEXEL(9);
    VANTRY_LIT_TEXEL(10);
    VANTRY_LIT_TEXEL(11);
    VANTRY_LIT_TEXEL(12);
    VANTRY_LIT_TEXEL(13);
    VANTRY_LIT_TEXEL(14);
    VANTRY_LIT_TEXEL(15);
    return;
  }
  if (count <= 8) {
    LitOffsets<2>(s.lit, u, v, uStep, vStep, offsets);
    offsets[2] = offsets[3] = _mm_setzero_si128();  // never read: the switch below stops before
    if (Wide) {
      for (int j = 0; j < 2; ++j) _mm_store_si128(reinterpret_cast<__m128i*>(wide + 4 * j), offsets[j]);
    }
  } else {
    LitOffsets<4>(s.lit, u, v, uStep, vStep, offsets);
    if (Wide) {
      for (int j = 0; j < 4; ++j) _mm_store_si128(reinterpret_cast<__m128i*>(wide + 4 * j), offsets[j]);
    }
  }
  // Pixel i is written when count > i, from the last one down.
  switch (count) {
    case 16: VANTRY_LIT_TEXEL(15); [[fallthrough]];
    case 15: VANTRY_LIT_TEXEL(14); [[fallthrough]];
    case 14: VANTRY_LIT_TEXEL(13); [[fallthrough]];
    case 13: VANTRY_LIT_TEXEL(12); [[fallthrough]];
    case 12: VANTRY_LIT_TEXEL(11); [[fallthrough]];
    case 11: VANTRY_LIT_TEXEL(10); [[fallthrough]];
    case 10: VANTRY_LIT_TEXEL(9); [[fallthrough]];
    case 9: VANTRY_LIT_TEXEL(8); [[fallthrough]];
    case 8: VANTRY_LIT_TEXEL(7); [[fallthrough]];
    case 7: VANTRY_LIT_TEXEL(6); [[fallthrough]];
    case 6: VANTRY_LIT_TEXEL(5); [[fallthrough]];
    case 5: VANTRY_LIT_TEXEL(4); [[fallthrough]];
    case 4: VANTRY_LIT_TEXEL(3); [[fallthrough]];
    case 3: VANTRY_LIT_TEXEL(2); [[fallthrough]];
    case 2: VANTRY_LIT_TEXEL(1); [[fallthrough]];
    case 1: VANTRY_LIT_TEXEL(0); break;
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

// A run on a texture's own mip level: column and row wrap with the masks
// (exactly for sizes that are powers of two), so both stay inside the level.
inline void TextureRun(int32_t count, uint8_t* destination, const RunSource& s, int32_t u,
                       int32_t v, int32_t uStep, int32_t vStep) {
  for (int32_t i = 0; i < count; ++i) {
    destination[i] = s.texels[((v >> 16) & s.vMask) * s.width + ((u >> 16) & s.uMask)];
    u = WrapAdd(u, uStep);
    v = WrapAdd(v, vStep);
  }
}

// A run on a liquid's level: each coordinate is moved by the ripple, a sine
// of the other coordinate's texel (two steps of the table per level-0
// texel) and of the phase, 4 level-0 texels at most either way; then column
// and row wrap with the masks.
inline void LiquidRun(int32_t count, uint8_t* destination, const RunSource& s, int32_t u,
                      int32_t v, int32_t uStep, int32_t vStep) {
  const int32_t perTexel = 2 << s.level;
  for (int32_t i = 0; i < count; ++i) {
    int32_t du = s.ripple[((v >> 16) * perTexel + s.ripplePhase) & 255] >> s.level;
    int32_t dv = s.ripple[((u >> 16) * perTexel + s.ripplePhase) & 255] >> s.level;
    int32_t column = (WrapAdd(u, du) >> 16) & s.uMask;
    int32_t row = (WrapAdd(v, dv) >> 16) & s.vMask;
    destination[i] = s.texels[row * s.width + column];
    u = WrapAdd(u, uStep);
    v = WrapAdd(v, vStep);
  }
}
