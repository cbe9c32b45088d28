#include "texture/surface_cache.h"

#include <new>

#include "common/fatal.h"
#include "common/fixed.h"
#include "common/stage_clock.h"
#include "map/face_extents.h"
#include "texture/surface_build.h"

namespace {
int64_t Charge(const TextureView& header) {
  return static_cast<int64_t>(header.width) * header.height + SurfaceHeaderCharge;
}

// Where the block of entry e, the newest in the ring, goes. Blocks follow one
// another in the order of the entries, so the arena's live bytes run from the
// oldest entry's block to arenaHead, possibly wrapping once round its end; a
// block that does not fit before the end starts again at the beginning.
uint8_t* PlaceBlock(SurfaceCache* cache, int32_t e, size_t bytes) {
  if (cache->arena.empty()) FatalError("The surface cache is used before it is reset");
  uint8_t* arena = cache->arena.data();
  const size_t arenaBytes = cache->arena.size();
  size_t at = cache->arenaHead;
  if (cache->tail == e) {
    at = 0;  // no other live block
  } else {
    size_t oldest =
        static_cast<size_t>(reinterpret_cast<uint8_t*>(cache->entries[cache->tail].block) - arena);
    size_t room;
    if (at > oldest) {
      if (arenaBytes - at < bytes) at = 0;
      room = at == 0 ? oldest : arenaBytes - at;
    } else {
      room = oldest - at;
    }
    // The arena's size makes this impossible; it is checked all the same.
    if (room < bytes) FatalError("The surface cache's arena is full");
  }
  cache->arenaHead = at + bytes;
  return arena + at;
}

// The unlit fall-back: the texture's own level, whose texel (0, 0) is at the
// texture origin.
FaceSurface TextureLevel(SurfaceCache* cache, const MapData& map, int32_t textureIndex, int32_t mip) {
  FaceSurface surface{};
  SelectTextureMip(map, &surface.view, textureIndex, mip);
  surface.lit = false;
  ++cache->counters.fallbacks;
  return surface;
}
}  // namespace

void ResetSurfaceCache(SurfaceCache* cache, int32_t faceCount, int64_t budget, int32_t maxExtent) {
  // Empty at program start; a later map (tests, tools) starts from scratch too.
  while (cache->head != cache->tail) EvictOldestSurface(cache);
  size_t arenaBytes = SurfaceArenaBytes(budget, maxExtent);
  if (cache->arena.size() != arenaBytes) {
    // Zero-filled, so every page is touched now.
    cache->arena = std::vector<uint8_t>();
    cache->arena.assign(arenaBytes, 0);
  }
  cache->budget = budget;
  cache->maxExtent = maxExtent;
  for (CacheEntry& entry : cache->entries) entry = CacheEntry{};
  cache->head = cache->tail = 0;
  cache->bytesInUse = 0;
  cache->arenaHead = 0;
  cache->counters = SurfaceCacheCounters{};
  cache->faceSlots.assign(static_cast<size_t>(faceCount), -1);
}

void FreeCacheEntry(SurfaceCache* cache, int32_t entry) {
  CacheEntry& e = cache->entries[entry];
  // A clear flag leaves the slot alone: it may point at a newer surface.
  if (e.inUse) cache->faceSlots[e.face] = -1;
  cache->bytesInUse -= Charge(e.block->header);
  e.block = nullptr;  // its bytes in the arena are free once the tail has passed them
  ++cache->counters.evictions;
}

void EvictOldestSurface(SurfaceCache* cache) {
  if (cache->head == cache->tail) return;
  // The current frame may still have to draw from it.
  if (cache->entries[cache->tail].usedInFrame == cache->frame && cache->beforeEvictingUsed != nullptr) {
    cache->beforeEvictingUsed(cache->hookContext);
  }
  FreeCacheEntry(cache, cache->tail);
  cache->tail = (cache->tail + 1) & (CacheEntryCount - 1);
}

int32_t AllocateSurface(SurfaceCache* cache, int32_t texelBytes) {
  if (((cache->head + 1) & (CacheEntryCount - 1)) == cache->tail) EvictOldestSurface(cache);
  int32_t e = cache->head;
  cache->head = (cache->head + 1) & (CacheEntryCount - 1);
  int64_t size = static_cast<int64_t>(texelBytes) + SurfaceHeaderCharge;
  while (cache->bytesInUse + size > cache->budget) EvictOldestSurface(cache);
  void* memory = PlaceBlock(cache, e, SurfaceBlockBytes(texelBytes));
  // The header matches the charge until the caller sets the real size.
  CacheEntry& entry = cache->entries[e];
  entry.block = new (memory) SurfaceBlock{{nullptr, texelBytes, 1}};
  entry.usedInFrame = cache->frame;
  cache->bytesInUse += size;
  if (cache->bytesInUse > cache->counters.peakBytesInUse) {
    cache->counters.peakBytesInUse = cache->bytesInUse;
  }
  return e;
}

FaceSurface GetSurface(SurfaceCache* cache, const MapData& map, const uint8_t* colourMap, int32_t face,
                       int32_t textureIndex, int32_t mip) {
  int32_t slot = cache->faceSlots[face];
  if (slot >= 0) {
    CacheEntry& entry = cache->entries[slot];
    if (entry.mipLevel == mip && entry.texture == textureIndex) {
      entry.usedInFrame = cache->frame;
      ++cache->counters.hits;
      return {entry.block->header, true, entry.uOrigin, entry.vOrigin};
    }
    // The face's surface is at another level or of another frame of its
    // sequence: keep it charged until evicted.
    entry.inUse = 0;
    cache->faceSlots[face] = -1;
  }
  FaceExtents extents = FaceExtentsOf(map, face);
  TextureView view;
  view.width = WrapSub(extents.uMax, extents.uMin) >> mip;
  view.height = WrapSub(extents.vMax, extents.vMin) >> mip;
  if (view.width > cache->maxExtent || view.height > cache->maxExtent || view.width < 1 ||
      view.height < 1) {
    return TextureLevel(cache, map, textureIndex, mip);
  }
  // The loader checks the light of the surfaces the classic frame builds; a
  // surface only a finer frame lights may read past the light data.
  int32_t lightOffset = map.faces[face].lightOffset;
  if (lightOffset != -1 && lightOffset + LightSampleCount(extents) > map.lightDataSize) {
    return TextureLevel(cache, map, textureIndex, mip);
  }
  StageScope timing(Stage::Surfaces);
  TextureView texture;
  SelectTextureMip(map, &texture, textureIndex, mip);
  int32_t e = AllocateSurface(cache, view.width * view.height);
  cache->faceSlots[face] = static_cast<int16_t>(e);
  CacheEntry& entry = cache->entries[e];
  view.texels = entry.block->Texels();
  entry.block->header = view;
  entry.face = face;
  entry.mipLevel = mip;
  entry.texture = textureIndex;
  entry.inUse = 1;
  entry.uOrigin = static_cast<float>(extents.uMin);
  entry.vOrigin = static_cast<float>(extents.vMin);
  BuildSurface(map, colourMap, view, texture, face, mip, extents);
  ++cache->counters.misses;
  cache->counters.texelsBuilt += static_cast<uint64_t>(view.width) * view.height;
  return {view, true, entry.uOrigin, entry.vOrigin};
}
