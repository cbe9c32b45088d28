#include "fuzz/map_mutator.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "map/map_data.h"

namespace {
struct Lump {
  int32_t offset;
  int32_t length;
};

// The byte ranges of each record that hold floats (vertices, plane normals
// and distances, texture axes and offsets, model boxes).
struct FloatFields {
  int32_t lump;
  int32_t bytes;  // from the record's start
};
const FloatFields floatFields[] = {
    {LumpVertices, 12}, {LumpPlanes, 16}, {LumpSurfaceInfos, 32}, {LumpModels, 36}};

// Header arithmetic wraps as the file's 32-bit fields do, never overflowing.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

int32_t FloatBytes(int32_t lump) {
  for (const FloatFields& f : floatFields) {
    if (f.lump == lump) return f.bytes;
  }
  return 0;
}

class Mutation {
 public:
  Mutation(uint8_t* data, size_t size, size_t maxSize, unsigned seed)
      : data_(data), size_(size), maxSize_(maxSize), random_(seed) {
    for (int32_t i = 0; i < LumpCount; ++i) std::memcpy(&lumps_[i], data + 4 + 8 * i, sizeof(Lump));
  }

  // False when the mutation found nothing to work on.
  bool Run() {
    switch (Pick(10)) {
      case 0: case 1: case 2: case 3: case 4: return EditField();
      case 5: case 6: return AppendRecords();
      case 7: return DropRecords();
      case 8: return EditExtent();
      default: return EditFloat();
    }
  }

  size_t Size() const { return size_; }

 private:
  uint32_t Pick(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(random_() % n); }

  bool Inside(const Lump& l) const {
    return l.offset >= 0 && l.length >= 0 && static_cast<size_t>(l.offset) + l.length <= size_;
  }

  int32_t Records(int32_t lump) const {
    const Lump& l = lumps_[lump];
    return Inside(l) ? l.length / LumpRecordSizes[lump] : 0;
  }

  // A lump that holds at least one whole record (bytes count as 4-byte
  // records: the texture directory and heads are words), or -1.
  int32_t PickLump(bool floats) {
    std::vector<int32_t> candidates;
    for (int32_t i = 0; i < LumpCount; ++i) {
      int32_t unit = LumpRecordSizes[i] == 1 ? 4 : LumpRecordSizes[i];
      if (Inside(lumps_[i]) && lumps_[i].length >= unit && (!floats || FloatBytes(i) > 0)) {
        candidates.push_back(i);
      }
    }
    return candidates.empty() ? -1 : candidates[Pick(static_cast<uint32_t>(candidates.size()))];
  }

  void WriteHeader() {
    for (int32_t i = 0; i < LumpCount; ++i) std::memcpy(data_ + 4 + 8 * i, &lumps_[i], sizeof(Lump));
  }

  // A value near a boundary of something the field may refer to.
  int64_t Interesting(int64_t current, int width) {
    switch (Pick(8)) {
      case 0: return current + 1 + Pick(3);
      case 1: return current - 1 - Pick(3);
      case 2: return 0;
      case 3: return -1;
      case 4: {  // the record count of some table, or one past it
        int32_t n = Records(static_cast<int32_t>(Pick(LumpCount)));
        return n + static_cast<int64_t>(Pick(3)) - 1;
      }
      case 5: return width == 2 ? (Pick(2) ? 32767 : -32768) : (Pick(2) ? INT32_MAX : INT32_MIN);
      case 6: return width == 2 ? 65535 : -static_cast<int64_t>(Pick(64)) - 1;
      default: return static_cast<int64_t>(random_());
    }
  }

  // An integer field of a record: two or four bytes at an even offset.
  bool EditField() {
    int32_t lump = PickLump(false);
    if (lump < 0) return false;
    const Lump& l = lumps_[lump];
    int32_t unit = LumpRecordSizes[lump] == 1 ? 4 : LumpRecordSizes[lump];
    int32_t record = static_cast<int32_t>(Pick(static_cast<uint32_t>(l.length / unit)));
    int width = unit % 4 == 0 && Pick(2) == 0 ? 4 : 2;
    int32_t field = static_cast<int32_t>(Pick(static_cast<uint32_t>(unit / width))) * width;
    uint8_t* at = data_ + l.offset + record * unit + field;
    if (width == 4) {
      int32_t v;
      std::memcpy(&v, at, 4);
      v = static_cast<int32_t>(static_cast<uint32_t>(Interesting(v, 4)));
      std::memcpy(at, &v, 4);
    } else {
      int16_t v;
      std::memcpy(&v, at, 2);
      v = static_cast<int16_t>(static_cast<uint16_t>(Interesting(v, 2)));
      std::memcpy(at, &v, 2);
    }
    return true;
  }

  bool EditFloat() {
    int32_t lump = PickLump(true);
    if (lump < 0) return false;
    const Lump& l = lumps_[lump];
    int32_t unit = LumpRecordSizes[lump];
    int32_t record = static_cast<int32_t>(Pick(static_cast<uint32_t>(l.length / unit)));
    int32_t field = static_cast<int32_t>(Pick(static_cast<uint32_t>(FloatBytes(lump) / 4))) * 4;
    uint8_t* at = data_ + l.offset + record * unit + field;
    float v;
    std::memcpy(&v, at, 4);
    const float special[] = {std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::max(),
                             -std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::denorm_min(),
                             -0.0f, 1e30f, -1e30f, 65536.5f};
    switch (Pick(4)) {
      case 0: v = v * 2 + 1; break;
      case 1: v = -v; break;
      default: v = special[Pick(sizeof special / sizeof special[0])]; break;
    }
    std::memcpy(at, &v, 4);
    return true;
  }

  // One to three records at the end of a lump: copies of its last record,
  // with an interesting first word; later lumps move along.
  bool AppendRecords() {
    int32_t lump = PickLump(false);
    if (lump < 0) return false;
    Lump& l = lumps_[lump];
    int32_t unit = LumpRecordSizes[lump] == 1 ? 4 : LumpRecordSizes[lump];
    size_t count = 1 + Pick(3);
    size_t added = count * static_cast<size_t>(unit);
    if (size_ + added > maxSize_ || static_cast<int64_t>(l.length) + added > INT32_MAX) return false;
    size_t end = static_cast<size_t>(l.offset) + l.length;
    std::vector<uint8_t> records;
    for (size_t k = 0; k < count; ++k) {
      records.insert(records.end(), data_ + end - unit, data_ + end);
      uint8_t* at = records.data() + records.size() - unit;
      if (unit >= 4) {
        int32_t first;
        std::memcpy(&first, at, 4);
        first = static_cast<int32_t>(static_cast<uint32_t>(Interesting(first, 4)));
        std::memcpy(at, &first, 4);
      } else {
        int16_t first;
        std::memcpy(&first, at, 2);
        first = static_cast<int16_t>(static_cast<uint16_t>(Interesting(first, 2)));
        std::memcpy(at, &first, 2);
      }
    }
    std::memmove(data_ + end + added, data_ + end, size_ - end);
    std::memcpy(data_ + end, records.data(), added);
    size_ += added;
    for (int32_t i = 0; i < LumpCount; ++i) {
      if (i != lump && lumps_[i].offset >= 0 && static_cast<size_t>(lumps_[i].offset) >= end) {
        lumps_[i].offset = Wrap(static_cast<int64_t>(lumps_[i].offset) + static_cast<int64_t>(added));
      }
    }
    l.length += static_cast<int32_t>(added);
    WriteHeader();
    return true;
  }

  bool DropRecords() {
    int32_t lump = PickLump(false);
    if (lump < 0) return false;
    int32_t unit = LumpRecordSizes[lump] == 1 ? 4 : LumpRecordSizes[lump];
    int32_t records = lumps_[lump].length / unit;
    lumps_[lump].length -= unit * static_cast<int32_t>(1 + Pick(static_cast<uint32_t>(records)));
    if (lumps_[lump].length < 0) lumps_[lump].length = 0;
    WriteHeader();
    return true;
  }

  // A lump's offset or length moved by a record, or past the file's end.
  bool EditExtent() {
    int32_t lump = static_cast<int32_t>(Pick(LumpCount));
    Lump& l = lumps_[lump];
    int32_t unit = LumpRecordSizes[lump];
    int64_t length = l.length, offset = l.offset;
    switch (Pick(4)) {
      case 0: length += unit; break;
      case 1: length -= unit; break;
      case 2: offset += Pick(2) ? unit : -unit; break;
      default: length = static_cast<int64_t>(size_) - offset + static_cast<int64_t>(Pick(3)) - 1; break;
    }
    l.length = Wrap(length);
    l.offset = Wrap(offset);
    WriteHeader();
    return true;
  }

  uint8_t* data_;
  size_t size_;
  size_t maxSize_;
  std::minstd_rand random_;
  Lump lumps_[LumpCount];
};
}  // namespace

size_t MutateMap(uint8_t* data, size_t size, size_t maxSize, unsigned seed,
                 size_t (*byteMutate)(uint8_t* data, size_t size, size_t maxSize)) {
  // One in five mutations is libFuzzer's own, and so is any on an input
  // without a whole header.
  if (size < sizeof(MapHeader) || seed % 5 == 0) return byteMutate(data, size, maxSize);
  Mutation mutation(data, size, maxSize, seed / 5);
  if (!mutation.Run()) return byteMutate(data, size, maxSize);
  return mutation.Size();
}
