// Helpers shared by the test programs: fatal reports that unwind instead of
// ending the process, the shared maps, and small maps built in code.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "map/map_data.h"
#include "shell/frame_options.h"
#include "platform/platform.h"
#include "shell/viewer_input.h"
#include "tests/support/room_fixture.h"
#include "view/view_state.h"

// The view of the classic 320 x 200 frame from position.
ViewState ClassicView(const float position[3], CameraAngles angles = {0, 0, 0});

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
// frames (fewer when a quit key comes first), width x height bytes each.
struct Flight {
  std::string map;
  std::string palette;
  std::string colourMap;
  int frames = 1;
  std::vector<std::string> keyGroups;
  float position[3] = {500, 240, 100};
  uint16_t angles[3] = {0, 0, 0};  // pitch, roll, yaw
  FrameChoice frame;               // the classic frame unless chosen
  int32_t threads = 1;
  bool classic = false;         // --classic
  std::vector<HeldInput> held;  // held[k]: what TakeHeldInput gives at frame k
  int mouseSpeed = 24;
  ScreenshotWriter screenshotWriter = nullptr;
  std::string shotsFolder = ".";
};
std::vector<std::vector<uint8_t>> RunFlight(const Flight& flight);

// A flight over a shared map with the shared colour files.
Flight SharedFlight(const std::string& mapPath);

// A fresh folder for the calling test (see TemporaryFolder) holding the
// room fixture as room.bsp and the test colour files.
std::string RoomFolder(const std::string& name);
// A flight over such a folder's room.bsp with its colour files.
Flight RoomFlight(const std::string& folder);

// Runs a shell command with its standard error merged into its output;
// returns its exit status (-1 when it did not exit normally).
int RunCommand(const std::string& command, std::string* output);

// What a program printed, its two streams apart, and its exit status (-1
// when it did not exit normally).
struct ProgramRun {
  int status;
  std::string out;
  std::string err;
};
// Runs a shell command with its standard output and error kept apart.
ProgramRun RunSplit(const std::string& command);

// A program of this build by its path in the build folder
// ("tools/bench/vantry-bench").
std::string BuiltProgram(const std::string& relativePath);

// text inside single quotes, for the shell.
std::string ShellQuote(const std::string& text);

// A fresh empty folder for the calling test, in the build folder's
// test-scratch/.
std::string TemporaryFolder(const std::string& name);

// Skips the calling test, visibly, unless the device could be made (device
// nodes can only be made as root), or when it runs as root, who reads and
// writes any file whatever its mode says.
#define DEVICE_OR_SKIP(made)                                                              \
  do {                                                                                  \
    if (!(made)) GTEST_SKIP() << "device nodes can only be made as root";                 \
  } while (0)
#define NOT_ROOT_OR_SKIP()                                                                \
  do {                                                                                  \
    if (geteuid() == 0) GTEST_SKIP() << "as root every file can be read, whatever its mode"; \
  } while (0)

// Special files in a scratch folder, for the file-handling tests: a FIFO, and
// character devices with /dev/null's and /dev/full's numbers (only as root;
// false when they cannot be made, and the caller skips).
void MakeFifo(const std::string& path);

// A reader on the FIFO at path from construction on, so that a program
// writing into it finds a reader; Received waits for the writers to finish
// and returns every byte that came through.
class FifoReader {
 public:
  explicit FifoReader(const std::string& path);
  ~FifoReader();
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;
  std::vector<uint8_t> Received();

 private:
  int read_ = -1;
  int hold_ = -1;  // a write end of its own, so the reader sees no end before the program opens it
  std::vector<uint8_t> bytes_;
  std::thread thread_;
};
bool MakeNullDevice(const std::string& path);
bool MakeFullDevice(const std::string& path);
