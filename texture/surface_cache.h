// The surface cache: lit surfaces kept from frame to frame in a ring of
// 16384 entries (at most 16383 live) and a byte budget (16 MB for the
// classic frame, more for finer frames), evicted first in, first out.
// GetSurface is the only way in.
//
// Both capacities are sized so that the surfaces of one frame of a heavy map
// (tens of thousands of faces, a few thousand drawn) fit: a still camera
// then builds nothing after its first frame. The blocks live in one arena
// that the cache owns, used as a ring in the same first-in, first-out order
// as the entries, so building a surface allocates nothing from the heap and
// the cache's memory stays fixed however surface sizes vary.
//
// A frame may draw its faces after it has fetched their surfaces (spans are
// recorded first and filled by bands of rows): the cache knows which entries
// the current frame has used, and before it evicts one of them it calls the
// owner's hook, which draws what was recorded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/map_data.h"
#include "texture/span.h"

inline constexpr int32_t CacheEntryCount = 16384;
inline constexpr int32_t CacheByteBudget = 16 * 1048576;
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
inline constexpr size_t SurfaceBlockBytes(int64_t texelBytes) {
  return (sizeof(SurfaceBlock) + static_cast<size_t>(texelBytes) + alignof(SurfaceBlock) - 1) &
         ~(alignof(SurfaceBlock) - 1);
}

// The arena that holds every set of live blocks that a budget and the ring
// allow: their charges, what each block takes beyond its charge, and room
// for two of the largest blocks, which is what first-in, first-out use of a
// ring can leave unusable at its ends.
inline constexpr size_t SurfaceArenaBytes(int64_t budget, int32_t maxExtent) {
  return static_cast<size_t>(budget) +
         static_cast<size_t>(CacheEntryCount) *
             (SurfaceBlockBytes(0) + alignof(SurfaceBlock) - SurfaceHeaderCharge) +
         2 * SurfaceBlockBytes(static_cast<int64_t>(maxExtent) * maxExtent);
}

struct CacheEntry {
  int32_t face;
  int32_t mipLevel;
  int32_t texture;  // the texture it was built from (a face of a sequence shows several)
  int32_t inUse;  // faceSlots[face] points here
  uint32_t usedInFrame;  // the last frame that fetched it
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
  int64_t peakBytesInUse = 0;  // the largest bytesInUse so far
};

struct SurfaceCache {
  std::vector<int16_t> faceSlots;  // per face: its entry, or -1
  std::vector<CacheEntry> entries = std::vector<CacheEntry>(CacheEntryCount);
  int32_t head = 0;  // the entry the next allocation takes
  int32_t tail = 0;  // the oldest live entry; empty when head == tail
  int64_t bytesInUse = 0;
  int64_t budget = CacheByteBudget;
  int32_t maxExtent = ClassicSurfaceExtent;  // the largest surface either way
  SurfaceCacheCounters counters;
  std::vector<uint8_t> arena;  // SurfaceArenaBytes of the budget and extent
  size_t arenaHead = 0;        // where the next block goes, unless it must wrap
  uint32_t frame = 0;          // the frame under way, as the owner numbers them
  // Called before an entry that the current frame used is evicted.
  void (*beforeEvictingUsed)(void* context) = nullptr;
  void* hookContext = nullptr;
};

// Every face starts without a surface; faceSlots is sized for faceCount.
// Surfaces left from before are released. A budget or extent other than the
// arena's takes a new arena, touched page by page now so that the process's
// memory does not grow later as the cache fills.
void ResetSurfaceCache(SurfaceCache* cache, int32_t faceCount, int64_t budget = CacheByteBudget,
                       int32_t maxExtent = ClassicSurfaceExtent);

// The surface a face is drawn from: its lit surface, or its texture's own
// level (lit false) when the surface would be larger than maxExtent or
// smaller than 1 texel either way, or when its light samples run past the
// light data. (uOrigin, vOrigin): the level-0 texture coordinates of the
// view's texel (0, 0).
struct FaceSurface {
  TextureView view;
  bool lit;
  float uOrigin;
  float vOrigin;
};

// Finds the face's surface at level mip of texture textureIndex, building
// it on a miss, and marks it used by the cache's current frame.
FaceSurface GetSurface(SurfaceCache* cache, const MapData& map, const uint8_t* colourMap, int32_t face,
                       int32_t textureIndex, int32_t mip);

// Reserves the entry at head and a block for texelBytes texels; returns the entry.
int32_t AllocateSurface(SurfaceCache* cache, int32_t texelBytes);

// Frees the oldest live entry, if any.
void EvictOldestSurface(SurfaceCache* cache);

// Releases one entry's block and its charge.
void FreeCacheEntry(SurfaceCache* cache, int32_t entry);
