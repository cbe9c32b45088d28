#include "texture/surface_cache.h"

#include <cstdlib>
#include <new>

#include "common/fatal.h"
#include "common/stage_clock.h"
#include "common/fixed.h"
#include "map/face_extents.h"
#include "map/map_data.h"
#include "texture/surface_build.h"

namespace {
SurfaceCache cache;

int32_t Charge(const TextureView& header) { return header.width * header.height + SurfaceHeaderCharge; }

// Where the block of entry e, the newest in the ring, goes. Blocks follow one
// another in the order of the entries, so the arena's live bytes run from the
// oldest entry's block to arenaHead, possibly wrapping once round its end; a
// block that does not fit before the end starts again at the beginning.
uint8_t* PlaceBlock(int32_t e, size_t bytes) {
  if (cache.arena == nullptr) FatalError("The surface cache is used before it is reset");
  size_t at = cache.arenaHead;
  if (cache.tail == e) {
    at = 0;  // no other live block
  } else {
    size_t oldest = static_cast<size_t>(reinterpret_cast<uint8_t*>(cache.entries[cache.tail].block) -
                                        cache.arena);
    size_t room;
    if (at > oldest) {
      if (SurfaceArenaBytes - at < bytes) at = 0;
      room = at == 0 ? oldest : SurfaceArenaBytes - at;
    } else {
      room = oldest - at;
    }
    // The arena's size makes this impossible; it is checked all the same.
    if (room < bytes) FatalError("The surface cache's arena is full");
  }
  cache.arenaHead = at + bytes;
  return cache.arena + at;
}
}  // namespace

const SurfaceCache& SurfaceCacheState() { return cache; }

void ResetSurfaceCache() {
  if (cache.arena == nullptr) {
    // Taken once and touched page by page now, with the ring of entries, so
    // that the process's memory does not grow later as the cache fills.
    cache.arena = static_cast<uint8_t*>(std::malloc(SurfaceArenaBytes));
    if (cache.arena == nullptr) FatalError("Out of memory for the surface cache");
    for (size_t i = 0; i < SurfaceArenaBytes; i += 4096) static_cast<volatile uint8_t*>(cache.arena)[i] = 0;
    for (CacheEntry& entry : cache.entries) entry = CacheEntry{};
  }
  // Empty at program start; a later map (tests, tools) starts from scratch too.
  while (cache.head != cache.tail) EvictOldestSurface();
  cache.head = cache.tail = 0;
  cache.arenaHead = 0;
  cache.counters = SurfaceCacheCounters{};
  cache.faceSlots.assign(static_cast<size_t>(Map().faceCount), -1);
}

void FreeCacheEntry(int32_t entry) {
  CacheEntry& e = cache.entries[entry];
  // A clear flag leaves the slot alone: it may point at a newer surface.
  if (e.inUse) cache.faceSlots[e.face] = -1;
  cache.bytesInUse -= Charge(e.block->header);
  e.block = nullptr;  // its bytes in the arena are free once the tail has passed them
  ++cache.counters.evictions;
}

void EvictOldestSurface() {
  if (cache.head == cache.tail) return;
  FreeCacheEntry(cache.tail);
  cache.tail = (cache.tail + 1) & (CacheEntryCount - 1);
}

int32_t AllocateSurface(int32_t texelBytes) {
  if (((cache.head + 1) & (CacheEntryCount - 1)) == cache.tail) EvictOldestSurface();
  int32_t e = cache.head;
  cache.head = (cache.head + 1) & (CacheEntryCount - 1);
  int32_t size = texelBytes + SurfaceHeaderCharge;
  while (cache.bytesInUse + size > CacheByteBudget) EvictOldestSurface();
  void* memory = PlaceBlock(e, SurfaceBlockBytes(texelBytes));
  // The header matches the charge until the caller sets the real size.
  cache.entries[e].block = new (memory) SurfaceBlock{{nullptr, texelBytes, 1}};
  cache.bytesInUse += size;
  if (cache.bytesInUse > cache.counters.peakBytesInUse) cache.counters.peakBytesInUse = cache.bytesInUse;
  return e;
}

void GetSurface(TextureView* view, int32_t face, int32_t textureIndex, int32_t mip, float* uOrigin,
                float* vOrigin) {
  SetSurfaceFromCache(true);
  int32_t slot = cache.faceSlots[face];
  if (slot >= 0) {
    CacheEntry& entry = cache.entries[slot];
    if (entry.mipLevel == mip) {
      *view = entry.block->header;
      *uOrigin = entry.uOrigin;
      *vOrigin = entry.vOrigin;
      ++cache.counters.hits;
      return;
    }
    // The face's surface is at another level: keep it charged until evicted.
    entry.inUse = 0;
    cache.faceSlots[face] = -1;
  }
  FaceExtents extents = ComputeFaceExtents(face);
  view->width = WrapSub(extents.uMax, extents.uMin) >> mip;
  view->height = WrapSub(extents.vMax, extents.vMin) >> mip;
  if (view->width > MaxSurfaceExtent || view->height > MaxSurfaceExtent || view->width < 1 ||
      view->height < 1) {
    // Drawn unlit from the texture's own level; its texel (0, 0) is at the
    // texture origin.
    SetSurfaceFromCache(false);
    SelectTextureMip(view, textureIndex, mip);
    *uOrigin = 0;
    *vOrigin = 0;
    ++cache.counters.fallbacks;
    return;
  }
  StageScope timing(Stage::Surfaces);
  TextureView texture;
  SelectTextureMip(&texture, textureIndex, mip);
  int32_t e = AllocateSurface(view->width * view->height);
  cache.faceSlots[face] = static_cast<int16_t>(e);
  CacheEntry& entry = cache.entries[e];
  view->texels = entry.block->Texels();
  entry.block->header = *view;
  entry.face = face;
  entry.mipLevel = mip;
  entry.inUse = 1;
  entry.uOrigin = static_cast<float>(extents.uMin);
  entry.vOrigin = static_cast<float>(extents.vMin);
  *uOrigin = entry.uOrigin;
  *vOrigin = entry.vOrigin;
  BuildSurface(*view, texture, face, mip, extents);
  ++cache.counters.misses;
  cache.counters.texelsBuilt += static_cast<uint64_t>(view->width) * view->height;
}
