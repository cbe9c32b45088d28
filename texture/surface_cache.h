// The surface cache: lit surfaces kept from frame to frame in a ring of
// 16384 entries (at most 16383 live) and a budget of 16 MB, evicted first
// in, first out. GetSurface is the only way in.
//
// Both capacities are sized so that the surfaces of one frame of a heavy map
// (tens of thousands of faces, a few thousand drawn) fit: a still camera
// then builds nothing after its first frame. The blocks live in one arena
// that the cache owns, used as a ring in the same first-in, first-out order
// as the entries, so building a surface allocates nothing from the heap and
// the cache's memory stays fixed however surface sizes vary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "texture/span.h"

inline constexpr int32_t CacheEntryCount = 16384;
inline constexpr int32_t CacheByteBudget = 16 * 1048576;
inline constexpr int32_t MaxSurfaceExtent = 256;
// Each block is charged its texels plus this, whatever its header takes.
inline constexpr int32_t SurfaceHeaderCharge = 12;

// A block of the arena: the surface's TextureView, then its width x height
// texels.
struct SurfaceBlock {
  TextureView header;
  uint8_t* Texels() { return reinterpret_cast<uint8_t*>(this + 1); }
};

// Bytes a block of texelBytes texels takes in the arena: the header and the
// texels, rounded up so that the next block's header stays aligned.
inline constexpr size_t SurfaceBlockBytes(int32_t texelBytes) {
  return (sizeof(SurfaceBlock) + static_cast<size_t>(texelBytes) + alignof(SurfaceBlock) - 1) &
         ~(alignof(SurfaceBlock) - 1);
}

// The arena holds every set of live blocks that the budget and the ring
// allow: their charges, what each block takes beyond its charge, and room
// for two of the largest blocks, which is what first-in, first-out use of a
// ring can leave unusable at its ends.
inline constexpr size_t SurfaceArenaBytes =
    static_cast<size_t>(CacheByteBudget) +
    static_cast<size_t>(CacheEntryCount) *
        (SurfaceBlockBytes(0) + alignof(SurfaceBlock) - SurfaceHeaderCharge) +
    2 * SurfaceBlockBytes(MaxSurfaceExtent * MaxSurfaceExtent);

struct CacheEntry {
  int32_t face;
  int32_t mipLevel;
  int32_t inUse;  // faceSlots[face] points here
  SurfaceBlock* block;
  float uOrigin;  // level-0 texture coordinates of the surface's first texel
  float vOrigin;
};

struct SurfaceCacheCounters {
  uint64_t hits = 0;
  uint64_t misses = 0;     // surfaces built
  uint64_t fallbacks = 0;  // faces drawn from their texture's own level
  uint64_t evictions = 0;
  uint64_t texelsBuilt = 0;
  int32_t peakBytesInUse = 0;  // the largest bytesInUse so far
};

struct SurfaceCache {
  std::vector<int16_t> faceSlots;  // per face: its entry, or -1
  CacheEntry entries[CacheEntryCount] = {};
  int32_t head = 0;  // the entry the next allocation takes
  int32_t tail = 0;  // the oldest live entry; empty when head == tail
  int32_t bytesInUse = 0;
  SurfaceCacheCounters counters;
  uint8_t* arena = nullptr;  // SurfaceArenaBytes, taken by the first reset
  size_t arenaHead = 0;      // where the next block goes, unless it must wrap
};

// Every face starts without a surface; faceSlots is sized for the loaded map.
// Surfaces left from an earlier map are released. The first call takes the
// arena and touches all of it.
void ResetSurfaceCache();

// Fills view with the face's lit surface at level mip (built on a miss), or
// with the texture's own level when the surface would be larger than 256 or
// smaller than 1 texel either way; sets surfaceFromCache accordingly and
// stores the level-0 texture coordinates of the view's texel (0, 0).
void GetSurface(TextureView* view, int32_t face, int32_t textureIndex, int32_t mip, float* uOrigin,
                float* vOrigin);

// Reserves the entry at head and a block for texelBytes texels; returns the entry.
int32_t AllocateSurface(int32_t texelBytes);

// Frees the oldest live entry, if any.
void EvictOldestSurface();

// Releases one entry's block and its charge.
void FreeCacheEntry(int32_t entry);

const SurfaceCache& SurfaceCacheState();
