// A map file cut short anywhere is refused with one clear line and status 1,
// never a crash: each shared map (and the room fixture) is cut at 200 evenly
// spaced lengths from 0 to its full length. A cut that keeps every lump whole
// may load; here every map's last lump ends the file, so only the full
// length does.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "map/map_data.h"
#include "tests/support/test_support.h"

namespace {
constexpr int Cuts = 200;
const char* const Banner = "************ ERROR ************\n";

// The end of the furthest lump the header lists.
int64_t LumpsEnd(const std::vector<uint8_t>& bytes) {
  MapHeader header;
  std::memcpy(&header, bytes.data(), sizeof header);
  int64_t end = 0;
  for (const LumpEntry& lump : header.lumps) {
    end = std::max(end, static_cast<int64_t>(lump.offset) + lump.length);
  }
  return end;
}

LumpEntry HeaderLump(const std::vector<uint8_t>& bytes, int lump) {
  MapHeader header;
  std::memcpy(&header, bytes.data(), sizeof header);
  return header.lumps[lump];
}

void CheckEveryCut(const std::vector<uint8_t>& full) {
  ASSERT_GE(full.size(), sizeof(MapHeader));
  const int64_t lumpsEnd = LumpsEnd(full);
  std::string output;
  ASSERT_EQ(LoadBytesCapturing(full, &output), 0) << output;
  const int32_t faces = Map().faceCount;
  const int32_t nodes = Map().nodeCount;
  int refused = 0;
  for (int i = 0; i < Cuts; ++i) {
    size_t length = full.size() * static_cast<size_t>(i) / (Cuts - 1);
    SCOPED_TRACE("cut at " + std::to_string(length) + " of " + std::to_string(full.size()));
    std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
    int status = LoadBytesCapturing(cut, &output);
    if (length >= sizeof(MapHeader) && static_cast<int64_t>(length) >= lumpsEnd) {
      EXPECT_EQ(status, 0) << output;
      EXPECT_EQ(output, "");
      EXPECT_EQ(Map().faceCount, faces);
      EXPECT_EQ(Map().nodeCount, nodes);
      continue;
    }
    ++refused;
    EXPECT_EQ(status, 1);
    ASSERT_EQ(output.rfind(Banner, 0), 0u) << output;
    std::string line = output.substr(std::strlen(Banner));
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line: " << output;
    line.pop_back();
    if (length < sizeof(MapHeader)) {
      EXPECT_EQ(line, "LoadBSPFile: fixture.bsp is " + std::to_string(length) +
                          " bytes, shorter than the 124-byte header");
      continue;
    }
    int lump = -1;
    char name[32] = {};
    long long offset = -1, bytes = -1, fileBytes = -1;
    int used = 0;
    int fields = std::sscanf(line.c_str(),
                             "LoadBSPFile: lump %d (%31[a-z ]) at %lld, %lld bytes, runs past the "
                             "end of the file (%lld bytes)%n",
                             &lump, name, &offset, &bytes, &fileBytes, &used);
    ASSERT_EQ(fields, 5) << line;
    EXPECT_EQ(static_cast<size_t>(used), line.size()) << line;
    // The lump named really is one that the cut runs through.
    ASSERT_GE(lump, 0);
    ASSERT_LT(lump, LumpCount);
    EXPECT_STREQ(name, LumpName(lump));
    LumpEntry entry = HeaderLump(full, lump);
    EXPECT_EQ(offset, entry.offset);
    EXPECT_EQ(bytes, entry.length);
    EXPECT_EQ(fileBytes, static_cast<long long>(length));
    EXPECT_GT(static_cast<int64_t>(entry.offset) + entry.length, static_cast<int64_t>(length));
  }
  EXPECT_EQ(refused, Cuts - 1);
}

class Truncation : public testing::TestWithParam<const char*> {};

TEST_P(Truncation, EveryCutIsRefusedWithOneLine) {
  std::string path;
  SHARED_MAP_OR_SKIP(GetParam(), path);
  CheckEveryCut(ReadFileBytes(path));
}

INSTANTIATE_TEST_SUITE_P(SharedMaps, Truncation, testing::Values("tiny.bsp", "box.bsp", "rooms.bsp"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

TEST(Truncation, EveryCutOfTheRoomFixtureIsRefusedWithOneLine) {
  CheckEveryCut(RoomFixtureBytes());
}

// Bytes after the last lump are not part of any lump: a file with trailing
// bytes loads, and cutting them off again loads too.
TEST(Truncation, CutsThatKeepEveryLumpWholeLoad) {
  std::vector<uint8_t> bytes = RoomFixtureBytes();
  const size_t whole = bytes.size();
  bytes.resize(whole + 1000, 0xAB);
  std::string output;
  for (size_t length : {whole + 1000, whole + 999, whole + 1, whole}) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_EQ(LoadBytesCapturing(cut, &output), 0) << length << ": " << output;
    EXPECT_EQ(Map().faceCount, 6);
  }
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(whole - 1));
  EXPECT_EQ(LoadBytesCapturing(cut, &output), 1);
}
}  // namespace
