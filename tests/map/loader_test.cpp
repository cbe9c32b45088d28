#include "map/loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "map/map_writer.h"
#include "tests/support/test_support.h"

namespace {
// Sets the length of one lump in serialized map bytes.
void SetLumpLength(std::vector<uint8_t>& bytes, int lump, int32_t length) {
  std::memcpy(bytes.data() + 4 + 8 * lump + 4, &length, 4);
}

void SetLumpOffset(std::vector<uint8_t>& bytes, int lump, int32_t offset) {
  std::memcpy(bytes.data() + 4 + 8 * lump, &offset, 4);
}
}  // namespace

TEST(LoadBSPFile, MissingFileIsReportedWithTheSystemText) {
  FatalThrows throws;
  testing::internal::CaptureStdout();
  int status = 0;
  try {
    LoadBSPFile("/nonexistent/map.bsp");
  } catch (const FatalExit& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "************ ERROR ************\n"
            "Error opening /nonexistent/map.bsp: No such file or directory\n");
}

TEST(LoadBSPFile, OnlyARegularFileIsOpenedAndNothingBlocks) {
  std::string dir = TemporaryFolder("special");
  MakeFifo(dir + "/fifo");  // no writer: a plain open would wait for ever
  std::vector<std::pair<std::string, std::string>> cases = {
      {dir, "is a folder, not a file"},
      {dir + "/fifo", "is a FIFO, not a regular file"},
  };
  FatalThrows throws;
  for (const auto& [path, reason] : cases) {
    testing::internal::CaptureStdout();
    EXPECT_THROW(LoadBSPFile(path.c_str()), FatalExit);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "************ ERROR ************\nError opening " + path + ": " + reason + "\n");
  }
}

TEST(LoadBSPFile, ADeviceIsNoMapFile) {
  std::string dir = TemporaryFolder("device");
  DEVICE_OR_SKIP(MakeNullDevice(dir + "/null"));
  FatalThrows throws;
  testing::internal::CaptureStdout();
  EXPECT_THROW(LoadBSPFile((dir + "/null").c_str()), FatalExit);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "************ ERROR ************\nError opening " + dir + "/null: is a device, not a regular file\n");
}

TEST(LoadBSPFile, AFileBeyondTheFormatsOffsetsIsRefusedNamingIt) {
  std::string path = TemporaryFolder("big") + "/big.bsp";
  WriteFileBytes(path, RoomFixtureBytes());
  std::filesystem::resize_file(path, 2147483647);  // sparse: nothing is written
  FatalThrows throws;
  testing::internal::CaptureStdout();
  EXPECT_THROW(LoadBSPFile(path.c_str()), FatalExit);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "************ ERROR ************\nFile too large: " + path +
                " is 2147483647 bytes, more than the 2147483646 a map may have\n");
}

TEST(LoadBSPFile, ValidFixtureLoadsWithItsCounts) {
  std::string output;
  ASSERT_EQ(LoadBytesCapturing(RoomFixtureBytes(), &output), 0) << output;
  EXPECT_EQ(output, "");
  const MapData& map = Map();
  EXPECT_EQ(map.planeCount, 6);
  EXPECT_EQ(map.nodeCount, 6);
  EXPECT_EQ(map.leafCount, 2);
  EXPECT_EQ(map.faceCount, 6);
  EXPECT_EQ(map.edgeCount, 25);
  EXPECT_EQ(map.edgeListLength, 24);
  EXPECT_EQ(map.vertexCount, 8);
  EXPECT_EQ(map.visibilityDataSize, 1);
  EXPECT_EQ(map.modelCount, 1);
}

TEST(LoadBSPFile, OddLumpSizeIsFatal) {
  std::vector<uint8_t> bytes = RoomFixtureBytes();
  SetLumpLength(bytes, LumpFaces, 30);
  std::string output;
  EXPECT_EQ(LoadBytesCapturing(bytes, &output), 1);
  EXPECT_EQ(output, "************ ERROR ************\nLoadBSPFile: odd lump size\n");
}

TEST(LoadBSPFile, OtherVersionWarnsAndLoads) {
  std::vector<uint8_t> bytes = SerializeMap(RoomFixture(), 28);
  std::string output;
  EXPECT_EQ(LoadBytesCapturing(bytes, &output), 0);
  EXPECT_EQ(output, "******* WARNING ********\nfixture.bsp is version 28, not 29");
  EXPECT_EQ(Map().faceCount, 6);
}

TEST(LoadBSPFile, EmptyLumpsGiveZeroCounts) {
  MapData map = RoomFixture();
  map.auxNodes.clear();
  map.lump0Bytes.clear();
  std::string output;
  ASSERT_EQ(LoadBytesCapturing(SerializeMap(map), &output), 0) << output;
  EXPECT_EQ(Map().auxNodeCount, 0);
  EXPECT_EQ(Map().lump0Size, 0);
}

TEST(LoadBSPFile, FileExtentsAreCheckedBeforeAnythingIsRead) {
  struct Case {
    const char* name;
    void (*change)(std::vector<uint8_t>&);
    const char* message;
  } cases[] = {
      {"shorter than the header", [](std::vector<uint8_t>& b) { b.resize(100); },
       "LoadBSPFile: fixture.bsp is 100 bytes, shorter than the 124-byte header"},
      {"negative offset", [](std::vector<uint8_t>& b) { SetLumpOffset(b, LumpEdges, -4); },
       "LoadBSPFile: lump 12 (edges) has a negative offset or length (-4, 100)"},
      {"negative length", [](std::vector<uint8_t>& b) { SetLumpLength(b, LumpPlanes, -40); },
       "LoadBSPFile: lump 1 (planes) has a negative offset or length"},
      {"past the end", [](std::vector<uint8_t>& b) { SetLumpOffset(b, LumpModels, 0x7FFFFFF0); },
       "LoadBSPFile: lump 14 (models) at 2147483632, 64 bytes, runs past the end of the file"},
      {"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); },
       "LoadBSPFile: lump 14 (models)"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = RoomFixtureBytes();
    c.change(bytes);
    std::string output;
    EXPECT_EQ(LoadBytesCapturing(bytes, &output), 1) << c.name;
    EXPECT_NE(output.find(c.message), std::string::npos) << c.name << ": " << output;
  }
}

TEST(LoadBSPFile, SharedMapsLoadWithTheirCountsAndTheirLumpsUnchanged) {
  struct Case {
    const char* file;
    int32_t planes, nodes, leaves, faces, vertices, edges, edgeList, faceList, surfaceInfos;
  } cases[] = {
      {"tiny.bsp", 17, 6, 2, 24, 30, 53, 104, 24, 4},
      {"box.bsp", 105, 49, 27, 176, 244, 427, 852, 237, 16},
      {"rooms.bsp", 733, 419, 215, 1203, 1631, 2861, 5720, 1939, 39},
  };
  std::string dir;
  SHARED_MAP_OR_SKIP("", dir);
  for (const Case& c : cases) {
    std::string path = dir + c.file;
    FatalThrows throws;
    testing::internal::CaptureStdout();
    LoadBSPFile(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const MapData& map = Map();
    EXPECT_EQ(map.planeCount, c.planes) << c.file;
    EXPECT_EQ(map.nodeCount, c.nodes) << c.file;
    EXPECT_EQ(map.leafCount, c.leaves) << c.file;
    EXPECT_EQ(map.faceCount, c.faces) << c.file;
    EXPECT_EQ(map.vertexCount, c.vertices) << c.file;
    EXPECT_EQ(map.edgeCount, c.edges) << c.file;
    EXPECT_EQ(map.edgeListLength, c.edgeList) << c.file;
    EXPECT_EQ(map.faceListLength, c.faceList) << c.file;
    EXPECT_EQ(map.surfaceInfoCount, c.surfaceInfos) << c.file;
    EXPECT_EQ(map.modelCount, 1) << c.file;
    // On a little-endian host the loaded arrays are the file's lumps byte for byte.
    std::vector<uint8_t> file = ReadFileBytes(path);
    MapHeader header;
    std::memcpy(&header, file.data(), sizeof header);
    auto same = [&](int lump, const void* data) {
      const LumpEntry& e = header.lumps[lump];
      return e.length == 0 || std::memcmp(file.data() + e.offset, data, e.length) == 0;
    };
    EXPECT_TRUE(same(LumpPlanes, map.planes.data())) << c.file;
    EXPECT_TRUE(same(LumpNodes, map.nodes.data())) << c.file;
    EXPECT_TRUE(same(LumpLeaves, map.leaves.data())) << c.file;
    EXPECT_TRUE(same(LumpFaces, map.faces.data())) << c.file;
    EXPECT_TRUE(same(LumpSurfaceInfos, map.surfaceInfos.data())) << c.file;
    EXPECT_TRUE(same(LumpTextures, map.textureData.data())) << c.file;
    EXPECT_TRUE(same(LumpLight, map.lightData.data())) << c.file;
    EXPECT_TRUE(same(LumpVisibility, map.visibilityData.data())) << c.file;
    EXPECT_TRUE(same(LumpEdgeList, map.edgeList.data())) << c.file;
    EXPECT_TRUE(same(LumpModels, map.models.data())) << c.file;
    EXPECT_TRUE(same(LumpEntities, map.lump0Bytes.data())) << c.file;
  }
}
