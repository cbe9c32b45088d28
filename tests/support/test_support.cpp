/*
 * Runs the viewer, the map loader and other programs for the tests, and returns what they produced
 * as plain values. RunFlight drives the real loop through the headless display's onShow hook,
 * recording each frame before it queues that frame's input. Fatal reports become exceptions while
 * a FatalThrows lives, through one handler shared by the whole process. Scratch files sit in
 * folders named after the running test, so TemporaryFolder, and RoomFolder and RunSplit which
 * build on it, work only while a test is running.
 */
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/fatal.h"
#include "map/loader.h"
#include "map/map_writer.h"
#include "platform/headless.h"
#include "shell/startup.h"

#ifndef VANTRY_SOURCE_DIR
#error "VANTRY_SOURCE_DIR must name the project's root"
#endif

namespace {
// Leaves by throwing, so control never returns to the reporter that called it.
[[noreturn]] void ThrowFatal(int status) { throw FatalExit{status}; }

std::string SharedDir(const char* name) {
  std::filesystem::path dir = std::filesystem::path(VANTRY_SOURCE_DIR) / ".." / "shared" / name;
  std::error_code ec;
  // The error-code form reports a missing folder as false instead of throwing, which lets callers
  // skip their test.
  if (!std::filesystem::is_directory(dir, ec)) return "";
  return std::filesystem::canonical(dir, ec).string();
}

}  // namespace

ViewState ClassicView(const float position[3], CameraAngles angles) {
  ViewState view;
  SetupView(&view, ClassicFrame(), position, angles);
  return view;
}

FatalThrows::FatalThrows() { SetFatalExitHandler(ThrowFatal); }
// Clears the handler instead of putting an earlier one back, so these objects do not nest: when an
// inner one ends, such as the one in LoadBytesCapturing, an outer one stops working too.
FatalThrows::~FatalThrows() { SetFatalExitHandler(nullptr); }

std::string SharedMapsDir() { return SharedDir("maps"); }
std::string SharedGoldenDir() { return SharedDir("golden"); }

std::vector<uint8_t> TextBytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<std::string> FolderListing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename());
  }
  // A directory iterator gives names in no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  // A file that cannot be opened gives an empty vector, just as an empty file does. The
  // stream-buffer iterator below keeps whitespace bytes, which formatted reading would skip.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

int LoadBytesCapturing(const std::vector<uint8_t>& bytes, std::string* output) {
  FatalThrows throws;
  // Only one capture of standard output can be active at a time, so callers must not hold their
  // own. Catching FatalExit lets both outcomes reach the call that ends the capture.
  testing::internal::CaptureStdout();
  int status = 0;
  try {
    LoadBSPBytes("fixture.bsp", bytes.data(), static_cast<int32_t>(bytes.size()));
  } catch (const FatalExit& exit) {
    status = exit.status;
  }
  std::string text = testing::internal::GetCapturedStdout();
  if (output != nullptr) *output = text;
  return status;
}


void WriteColourFiles(const std::string& folder) {
  std::vector<uint8_t> palette(768);
  for (int i = 0; i < 256; ++i) {
    // Equal red, green and blue make entry i the grey of level i.
    for (int c = 0; c < 3; ++c) palette[3 * i + c] = static_cast<uint8_t>(i);
  }
  WriteFileBytes(folder + "/palette.lmp", palette);
  // Row r darkens colour j towards 0: j * (63 - r) / 63.
  std::vector<uint8_t> colourMap(16384);
  for (int r = 0; r < 64; ++r) {
    // Row 0 leaves colours as they are and row 63 makes them all 0; in row 21 colour 90 becomes 90
    // * 42 / 63 = 60.
    for (int j = 0; j < 256; ++j) colourMap[r * 256 + j] = static_cast<uint8_t>(j * (63 - r) / 63);
  }
  WriteFileBytes(folder + "/colormap.lmp", colourMap);
}

int RunCommand(const std::string& command, std::string* output) {
  // The added redirection binds only to the last command in the text, so a list of commands needs
  // braces around it to have all its errors merged.
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  // The output is read to its end first, since a program with a full pipe would wait for a reader
  // and never exit.
  int status = pclose(pipe);
  if (output != nullptr) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ProgramRun RunSplit(const std::string& command) {
  // The folder is emptied on each call, so both streams are copied into the result and no caller
  // should keep files under this name.
  std::string dir = TemporaryFolder("streams");
  ProgramRun run;
  // Braces keep the streams apart from the merge RunCommand adds.
  run.status = RunCommand("{ " + command + " >" + ShellQuote(dir + "/out") + " 2>" + ShellQuote(dir + "/err") + "; }",
                          nullptr);
  std::vector<uint8_t> out = ReadFileBytes(dir + "/out");
  std::vector<uint8_t> err = ReadFileBytes(dir + "/err");
  run.out.assign(out.begin(), out.end());
  run.err.assign(err.begin(), err.end());
  return run;
}

std::string BuiltProgram(const std::string& relativePath) {
  return std::string(VANTRY_BINARY_DIR) + "/" + relativePath;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  // A quote cannot be escaped inside single quotes, so the text is closed, an escaped quote added
  // and the text reopened: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string TemporaryFolder(const std::string& name) {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  // Inside the build folder: test runs of other build folders (another clone,
  // the sanitized build) never share or remove each other's files.
  std::filesystem::path dir = std::filesystem::path(VANTRY_BINARY_DIR) / "test-scratch" /
                              (std::string(info->test_suite_name()) + "." + info->name() + "." + name);
  // Asking twice for the same name within a test deletes the first folder's contents. A slash in a
  // parameterized test's name makes a further folder level, which create_directories also creates.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

std::vector<std::vector<uint8_t>> RunFlight(const Flight& flight) {
  std::vector<std::vector<uint8_t>> frames;
  // Clears what an earlier run left, so the notices, caption and counts read afterwards belong to
  // this flight.
  ResetHeadless();
  Headless().onShow = [&](int frame) {
    frames.push_back(ShownPixels());
    if (frame < static_cast<int>(flight.keyGroups.size())) QueueKeys(flight.keyGroups[frame]);
    // Set on every frame, so that keys are released once the held list runs out.
    Headless().input = frame < static_cast<int>(flight.held.size()) ? flight.held[frame] : HeldInput{};
    // Queued after the frame's own keys, which are therefore read first. With frames below 1 this
    // never matches, and only a quit key in keyGroups would end the loop.
    if (frame == flight.frames - 1) QueueKeys("Q");
  };
  RunOptions options;
  options.mapPath = flight.map.c_str();
  options.palettePath = flight.palette.c_str();
  options.colourMapPath = flight.colourMap.c_str();
  for (int k = 0; k < 3; ++k) options.start.position[k] = flight.position[k];
  options.start.angles = {flight.angles[0], flight.angles[1], flight.angles[2]};
  options.render.frame = flight.frame;
  options.render.threads = flight.threads;
  options.render.classic = flight.classic;
  options.mouseSpeed = flight.mouseSpeed;
  options.screenshotWriter = flight.screenshotWriter;
  options.shotsFolder = flight.shotsFolder;
  RunVantry(options);
  // The hook refers to this call's frames and flight, so it must not outlive them.
  Headless().onShow = nullptr;
  return frames;
}

std::string RoomFolder(const std::string& name) {
  std::string folder = TemporaryFolder(name);
  WriteFileBytes(folder + "/room.bsp", RoomFixtureBytes());
  WriteColourFiles(folder);
  return folder;
}

Flight RoomFlight(const std::string& folder) {
  // The position stays at Flight's default, whose x of 500 lies outside the 256-unit room, so
  // callers set their own.
  Flight flight;
  flight.map = folder + "/room.bsp";
  flight.palette = folder + "/palette.lmp";
  flight.colourMap = folder + "/colormap.lmp";
  return flight;
}

Flight SharedFlight(const std::string& mapPath) {
  Flight flight;
  flight.map = mapPath;
  std::string dir = std::filesystem::path(mapPath).parent_path().string();
  flight.palette = dir + "/palette.lmp";
  flight.colourMap = dir + "/colormap.lmp";
  return flight;
}

// A failed assertion returns from this helper only; the calling test carries on.
void MakeFifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path; }

FifoReader::FifoReader(const std::string& path) {
  // The order avoids a deadlock: a blocking open of either end would wait for the other. The
  // non-blocking read end opens at once, and the write end then finds a reader. Close-on-exec
  // keeps started programs from inheriting the write end, which would hold back the end of the
  // stream.
  read_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  hold_ = read_ >= 0 ? open(path.c_str(), O_WRONLY | O_CLOEXEC) : -1;
  EXPECT_GE(hold_, 0) << "cannot open both ends of " << path;
  if (hold_ < 0) return;
  // Blocking again, so the thread's read waits for data instead of failing when the FIFO is empty.
  fcntl(read_, F_SETFL, fcntl(read_, F_GETFL) & ~O_NONBLOCK);
  thread_ = std::thread([this] {
    uint8_t buffer[4096];
    for (ssize_t n; (n = read(read_, buffer, sizeof buffer)) > 0;) bytes_.insert(bytes_.end(), buffer, buffer + n);
  });
}

std::vector<uint8_t> FifoReader::Received() {
  // Must come before the join: the thread's read reports the end only when every write end is
  // closed, this one included. A second call finds nothing to close or join and returns the same
  // bytes.
  if (hold_ >= 0) close(hold_);
  hold_ = -1;
  if (thread_.joinable()) thread_.join();
  return bytes_;
}

FifoReader::~FifoReader() {
  // Joins the thread, since destroying a joinable one ends the process, and only then is the
  // descriptor it reads from closed. This waits for any program still writing.
  Received();
  if (read_ >= 0) close(read_);
}

bool MakeNullDevice(const std::string& path) {
  // Also false when the path already exists or the system refuses device nodes even to root.
  return geteuid() == 0 && mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

bool MakeFullDevice(const std::string& path) {
  return geteuid() == 0 && mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
}
