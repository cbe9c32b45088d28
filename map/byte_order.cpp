/*
 * Swaps the multi-byte fields of the loaded map in place when the host is not little-endian.
 * NormaliseByteOrder walks the record tables of the shared map and hands each field to Convert,
 * which picks the 16-bit, 32-bit or float routine from the field's type. A byte swap is its own
 * inverse, so the same walk serves both directions, and on a big-endian host a second walk undoes
 * the first.
 */
#include "map/byte_order.h"

#include <bit>
#include <cstring>
#include <type_traits>

#include "map/loader_internal.h"

namespace {
constexpr bool HostIsLittle = std::endian::native == std::endian::little;

uint16_t Swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
uint32_t Swap32(uint32_t v) {
  // Each byte moves to its mirrored place: 0x11223344 becomes 0x44332211.
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

template <typename T>
void Convert(T& field) {
  // For two-byte fields overloading keeps the signedness. Whatever is neither two bytes wide nor a
  // float goes through the int32_t routine.
  if constexpr (sizeof(T) == 2) {
    field = FileToHost16(field);
  } else if constexpr (std::is_same_v<T, float>) {
    field = FileToHostFloat(field);
  } else {
    field = FileToHost32(field);
  }
}

// Arrays go element by element; an array of arrays loses one dimension per call until the scalar
// version takes over.
template <typename T, size_t N>
void Convert(T (&fields)[N]) {
  for (T& field : fields) Convert(field);
}
}  // namespace

int16_t FileToHost16(int16_t value) {
  if (HostIsLittle) return value;
  return static_cast<int16_t>(Swap16(static_cast<uint16_t>(value)));
}

uint16_t FileToHost16(uint16_t value) { return HostIsLittle ? value : Swap16(value); }

int32_t FileToHost32(int32_t value) {
  if (HostIsLittle) return value;
  return static_cast<int32_t>(Swap32(static_cast<uint32_t>(value)));
}

// The swap needs the bit pattern, which memcpy fetches; a numeric cast to uint32_t would convert
// the value instead.
float FileToHostFloat(float value) {
  if (HostIsLittle) return value;
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  bits = Swap32(bits);
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void NormaliseByteOrder(bool toFileOrder) {
  MapData& map = MutableMap();
  for (int32_t i = 0; i < map.modelCount; ++i) {
    MapModel& m = map.models[i];
    Convert(m.bounds);
    Convert(m.rootNode);
    Convert(m.otherRoots);
    Convert(m.extra);
  }
  for (int32_t i = 0; i < map.vertexCount; ++i) Convert(map.vertices[i].point);
  for (int32_t i = 0; i < map.planeCount; ++i) {
    MapPlane& p = map.planes[i];
    Convert(p.normal);
    Convert(p.distance);
    Convert(p.type);
  }
  for (int32_t i = 0; i < map.surfaceInfoCount; ++i) {
    SurfaceInfo& s = map.surfaceInfos[i];
    Convert(s.sAxis);
    Convert(s.sOffset);
    Convert(s.tAxis);
    Convert(s.tOffset);
    Convert(s.textureIndex);
    Convert(s.flags);
  }
  for (int32_t i = 0; i < map.faceCount; ++i) {
    MapFace& f = map.faces[i];
    Convert(f.planeIndex);
    Convert(f.side);
    Convert(f.firstEdgeRef);
    Convert(f.edgeRefCount);
    Convert(f.surfaceInfoIndex);
    Convert(f.lightOffset);
  }
  for (int32_t i = 0; i < map.nodeCount; ++i) {
    MapNode& n = map.nodes[i];
    Convert(n.planeIndex);
    Convert(n.children);
    Convert(n.boxMin);
    Convert(n.boxMax);
    Convert(n.firstFace);
    Convert(n.faceCount);
  }
  for (int32_t i = 0; i < map.leafCount; ++i) {
    MapLeaf& l = map.leaves[i];
    Convert(l.contents);
    Convert(l.visibilityOffset);
    Convert(l.boxMin);
    Convert(l.boxMax);
    Convert(l.firstFaceListEntry);
    Convert(l.faceListEntryCount);
  }
  for (int32_t i = 0; i < map.auxNodeCount; ++i) {
    Convert(map.auxNodes[i].planeIndex);
    Convert(map.auxNodes[i].children);
  }
  // A lump too short for its count is refused by validation afterwards.
  if (map.textureDataSize >= 4) {
    // The count bounds the loop in the order the data is in before conversion.
    uint8_t* bytes = map.textureData.data();
    int32_t stored;
    std::memcpy(&stored, bytes, sizeof stored);
    int32_t converted = FileToHost32(stored);
    // The loop needs the count in host order, which is the converted value after loading but the
    // stored one on the way back. On a big-endian host a file count of 3 reads as 50331648 until
    // it is swapped.
    int32_t count = toFileOrder ? stored : converted;
    std::memcpy(bytes, &converted, sizeof converted);
    // The directory may claim more entries than the lump holds; validation
    // refuses such maps afterwards, so convert only what is there.
    int32_t room = (map.textureDataSize - 4) / 4;
    // A lump of 22 bytes has room for (22 - 4) / 4 = 4 offsets, and its last two bytes stay
    // untouched. A negative count passes this test and the loop then does nothing.
    if (count > room) count = room;
    for (int32_t i = 0; i < count; ++i) {
      int32_t offset;
      // The directory lives in a byte buffer, so memcpy reads each word without assuming
      // alignment.
      std::memcpy(&offset, bytes + 4 + 4 * i, sizeof offset);
      offset = FileToHost32(offset);
      std::memcpy(bytes + 4 + 4 * i, &offset, sizeof offset);
    }
  }
  for (int32_t i = 0; i < map.faceListLength; ++i) Convert(map.faceList[i]);
  for (int32_t i = 0; i < map.edgeListLength; ++i) Convert(map.edgeList[i]);
  for (int32_t i = 0; i < map.edgeCount; ++i) Convert(map.edges[i].vertexIndex);
}
