// Helpers shared by the test programs: fatal reports that unwind instead of
// ending the process, the shared maps, and small maps built in code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "map/map_data.h"
#include "platform/platform.h"
#include "shell/viewer_input.h"
#include "tests/support/room_fixture.h"

// Thrown by the fatal reporters while a FatalThrows is alive.
struct FatalExit {
  int status;
};

// Makes FatalError and FatalErrorAt throw FatalExit (after printing).
class FatalThrows {
 public:
  FatalThrows();
  ~FatalThrows();
};

// The folder of the shared maps (../shared/maps beside the project), or ""
// when it is absent.
std::string SharedMapsDir();

// The path of a shared map file; skips the calling test when it is absent.
// Use as: std::string path; SHARED_MAP_OR_SKIP("rooms.bsp", path);
#define SHARED_MAP_OR_SKIP(name, path)                                         \
  do {                                                                         \
    if (SharedMapsDir().empty()) GTEST_SKIP() << "../shared/maps not present"; \
    path = SharedMapsDir() + "/" + (name);                                     \
  } while (0)

// The shared reference frames folder (../shared/golden), or "".
std::string SharedGoldenDir();

std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// The bytes of a text.
std::vector<uint8_t> TextBytes(const std::string& text);
// The names in a folder, sorted.
std::vector<std::string> FolderListing(const std::string& folder);

// Loads map bytes through the loader's checks; returns the fatal status, or
// 0 when the map loaded. The report printed is captured into *output.
int LoadBytesCapturing(const std::vector<uint8_t>& bytes, std::string* output);

// A 64 x 64 test palette (greys) and an identity-like colour map written to
// folder as palette.lmp and colormap.lmp.
void WriteColourFiles(const std::string& folder);

// Runs the viewer's whole start-up sequence and frame loop on the headless
// display: keyGroups[k] waits at frame k's keyboard read, and the loop ends
// after `frames` frames as if capital Q had arrived. Returns the presented
// frames (fewer when a quit key comes first).
struct Flight {
  std::string map;
  std::string palette;
  std::string colourMap;
  int frames = 1;
  std::vector<std::string> keyGroups;
  float position[3] = {500, 240, 100};
  uint16_t angles[3] = {0, 0, 0};  // pitch, roll, yaw
  std::vector<HeldInput> held;  // held[k]: what TakeHeldInput gives at frame k
  int mouseSpeed = 24;
  ScreenshotWriter screenshotWriter = nullptr;
  std::string shotsFolder = ".";
};
std::vector<std::vector<uint8_t>> RunFlight(const Flight& flight);

// A flight over a shared map with the shared colour files.
Flight SharedFlight(const std::string& mapPath);

// Runs a shell command with its standard error merged into its output;
// returns its exit status (-1 when it did not exit normally).
int RunCommand(const std::string& command, std::string* output);

// A fresh empty folder for the calling test, in the build folder's
// test-scratch/.
std::string TemporaryFolder(const std::string& name);

// Special files in a scratch folder, for the file-handling tests: a FIFO, and
// character devices with /dev/null's and /dev/full's numbers (only as root;
// false when they cannot be made, and the caller skips).
void MakeFifo(const std::string& path);
bool MakeNullDevice(const std::string& path);
bool MakeFullDevice(const std::string& path);
