// The SDL window under the tests' own Xvfb: what it shows, read back from
// the X server with xwd; the 4:3 letterboxing at several window sizes; the
// key codes that real X key presses give; mode switches in any order; the
// one-line report when no display can be reached; and the vantry program
// ending when its X server goes away.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/fatal.h"
#include "platform/platform.h"
#include "tests/window/x_server.h"
#include "tests/window/xwd_image.h"

namespace {
constexpr int XScreenWidth = 1600;
constexpr int XScreenHeight = 1200;
constexpr uint32_t Black = 0;

// The X windows titled exactly "vantry".
std::vector<std::string> VantryWindows() {
  int status = 0;  // 1 when none is found
  std::istringstream lines(RunCommand("xdotool search --name '^vantry$' 2>/dev/null", status));
  std::vector<std::string> ids;
  for (std::string id; std::getline(lines, id);) ids.push_back(id);
  return ids;
}

struct Geometry {
  int x = -1, y = -1, width = -1, height = -1;
};

Geometry WindowGeometry(const std::string& id) {
  std::istringstream lines(Tool("xdotool getwindowgeometry --shell " + id));
  Geometry g;
  for (std::string line; std::getline(lines, line);) {
    size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string key = line.substr(0, equals);
    int value = std::atoi(line.c_str() + equals + 1);
    if (key == "X") g.x = value;
    if (key == "Y") g.y = value;
    if (key == "WIDTH") g.width = value;
    if (key == "HEIGHT") g.height = value;
  }
  return g;
}

// The whole X screen as the server holds it.
RgbImage Screenshot() {
  std::string path = "window_test_" + std::to_string(getpid()) + ".xwd";
  Tool("xwd -root -silent -out " + path);
  RgbImage image;
  std::string error;
  EXPECT_TRUE(ReadXwd(path, image, error)) << error;
  std::remove(path.c_str());
  return image;
}

// The module's one SDL window; SDL numbers windows from 1 in creation order.
SDL_Window* TheSdlWindow() {
  for (Uint32 id = 1; id < 1000; ++id) {
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
  }
  return nullptr;
}

// 6-bit colour-table entries; never all zero, so no entry looks like the bars.
void EntryFor(int index, int seed, uint8_t rgb[3]) {
  rgb[0] = static_cast<uint8_t>((index + seed) & 63);
  rgb[1] = static_cast<uint8_t>((63 - index - seed) & 63);
  rgb[2] = static_cast<uint8_t>((index * 29 + seed) & 63);
}

uint32_t ShownColour(int index, int seed) {
  uint8_t rgb[3];
  EntryFor(index, seed, rgb);
  uint32_t colour = 0;
  for (uint8_t v : rgb) colour = colour << 8 | static_cast<uint32_t>((v << 2) | (v >> 4));
  return colour;
}

void UploadColourTable(int seed) {
  WritePortByte(DacIndexPort, 0);
  for (int i = 0; i < 256; ++i) {
    uint8_t rgb[3];
    EntryFor(i, seed, rgb);
    for (uint8_t v : rgb) WritePortByte(DacDataPort, v);
  }
}

// A 320 x 200 frame of 64 blocks of 40 x 25 pixels, indices 1 to 64.
constexpr int ScreenWidth = 320, ScreenHeight = 200;
constexpr int BlockWidth = 40, BlockHeight = 25;
int PatternIndex(int x, int y) { return 1 + x / BlockWidth + 8 * (y / BlockHeight); }

std::vector<uint8_t> Pattern() {
  std::vector<uint8_t> pixels(ScreenWidth * ScreenHeight);
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x)
      pixels[y * ScreenWidth + x] = static_cast<uint8_t>(PatternIndex(x, y));
  }
  return pixels;
}

const std::vector<uint8_t> pattern = Pattern();

// The pattern shown at the proportions aspectWidth : aspectHeight.
void ShowPattern(int aspectWidth = 4, int aspectHeight = 3) {
  ShowFrame({pattern.data(), ScreenWidth, ScreenHeight, ScreenWidth, aspectWidth, aspectHeight});
}

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    unsetenv("SDL_VIDEODRIVER");  // the X server below, whatever the caller's setting
    std::string error;
    if (!server_.Start(XScreenWidth, XScreenHeight, error)) {
      GTEST_SKIP() << "No X server can run here, so the window cannot be tested: " << error;
    }
  }
  void TearDown() override {
    SetVideoMode(VideoModeText);
    SetCaption("");  // the next test's window opens titled "vantry" again
  }

  // Opens the window and gives its X id.
  std::string OpenWindow() {
    SetVideoMode(VideoModeGraphics);
    std::vector<std::string> ids = VantryWindows();
    EXPECT_EQ(ids.size(), 1u);
    return ids.empty() ? std::string() : ids[0];
  }

 private:
  VirtualXServer server_;
};

TEST_F(WindowTest, ShowsTheColourTableLetterboxedToTheFramesProportions) {
  struct Case {
    int width, height;  // 0: the window as it opens
    int seed;           // of the colour table uploaded for this size
    int aspectWidth = 4, aspectHeight = 3;
  } cases[] = {{0, 0, 0},          {1000, 500, 5},        {500, 700, 9},       {1200, 900, 13},
               {777, 555, 21},     {1000, 700, 25, 16, 9}, {600, 900, 29, 16, 9}};
  std::string id = OpenWindow();
  ASSERT_FALSE(id.empty());
  SDL_Window* window = TheSdlWindow();
  ASSERT_NE(window, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "window " << c.width << " x " << c.height);
    int width = c.width == 0 ? 960 : c.width;
    int height = c.height == 0 ? 720 : c.height;
    if (c.width != 0) {
      Tool("xdotool windowsize --sync " + id + " " + std::to_string(width) + " " +
           std::to_string(height));
      ASSERT_TRUE(Eventually([&] {
        KeyAvailable();
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return w == width && h == height;
      }));
    }
    UploadColourTable(c.seed);
    ShowPattern(c.aspectWidth, c.aspectHeight);
    Geometry g = WindowGeometry(id);
    ASSERT_EQ(g.width, width);
    ASSERT_EQ(g.height, height);
    RgbImage shot = Screenshot();
    ASSERT_GE(shot.width, g.x + width);
    ASSERT_GE(shot.height, g.y + height);

    // The image: the largest rectangle of the frame's proportions, centred,
    // within a pixel.
    bool wide = width * c.aspectHeight > height * c.aspectWidth;
    double imageWidth = wide ? height * double(c.aspectWidth) / c.aspectHeight : width;
    double imageHeight = wide ? height : width * double(c.aspectHeight) / c.aspectWidth;
    double left = (width - imageWidth) / 2, top = (height - imageHeight) / 2;

    std::set<uint32_t> palette;
    for (int i = 1; i <= 64; ++i) palette.insert(ShownColour(i, c.seed));
    int minX = width, minY = height, maxX = -1, maxY = -1, strayPixels = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        uint32_t colour = shot.At(g.x + x, g.y + y);
        if (colour == Black) continue;
        // Nearest-neighbour scaling: only colours of the table, no blends.
        if (palette.count(colour) == 0) ++strayPixels;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
    }
    EXPECT_EQ(strayPixels, 0);
    EXPECT_NEAR(minX, left, 1.0);
    EXPECT_NEAR(minY, top, 1.0);
    EXPECT_NEAR(maxX + 1, left + imageWidth, 1.0);
    EXPECT_NEAR(maxY + 1, top + imageHeight, 1.0);
    if (c.width == 0) {
      // 3 x 3.6 screen pixels for each image pixel: the window is all image.
      EXPECT_EQ(minX, 0);
      EXPECT_EQ(minY, 0);
      EXPECT_EQ(maxX, 959);
      EXPECT_EQ(maxY, 719);
    }

    // Every block in its place, in its colour (pixels 1.2 times as tall as
    // wide at 4:3).
    for (int by = 0; by < ScreenHeight / BlockHeight; ++by) {
      for (int bx = 0; bx < ScreenWidth / BlockWidth; ++bx) {
        int sx = static_cast<int>(left +
                                  (bx * BlockWidth + BlockWidth / 2.0) * imageWidth / ScreenWidth);
        int sy = static_cast<int>(top + (by * BlockHeight + BlockHeight / 2.0) * imageHeight /
                                            ScreenHeight);
        EXPECT_EQ(shot.At(g.x + sx, g.y + sy),
                  ShownColour(PatternIndex(bx * BlockWidth, by * BlockHeight), c.seed))
            << "block " << bx << ", " << by;
      }
    }
  }
}

TEST_F(WindowTest, RealKeyPressesGiveCodesInOrderAndAltEnterOnlyTogglesFullscreen) {
  std::string id = OpenWindow();
  ASSERT_FALSE(id.empty());
  SDL_Window* window = TheSdlWindow();
  ASSERT_NE(window, nullptr);
  ShowPattern();
  Tool("xdotool windowfocus --sync " + id);
  Tool("xdotool key Q q Escape alt+Return w 1 space x");

  const std::vector<uint8_t> expected = {'Q', 'q', 27, 'w', '1', ' ', 'x'};
  std::vector<uint8_t> codes;
  Eventually([&] {
    while (KeyAvailable()) codes.push_back(ReadKey());
    return codes.size() >= expected.size();
  });
  EXPECT_EQ(codes, expected);
  EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);

  Tool("xdotool key alt+Return");
  EXPECT_TRUE(Eventually(
      [&] { return KeyAvailable() || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0; }));
  EXPECT_FALSE(KeyAvailable());
  EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
}

TEST_F(WindowTest, ClosingTheWindowOrQuittingGivesEscapeOnce) {
  OpenWindow();
  SDL_Window* window = TheSdlWindow();
  ASSERT_NE(window, nullptr);
  SDL_Event close = {};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(window);
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  for (SDL_Event event : {close, quit}) {
    SCOPED_TRACE(event.type == SDL_QUIT ? "quit" : "window close");
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    EXPECT_TRUE(KeyAvailable());
    EXPECT_TRUE(KeyAvailable());  // asking does not consume
    EXPECT_EQ(ReadKey(), 27);
    EXPECT_FALSE(KeyAvailable());
  }
}

TEST_F(WindowTest, TitleFollowsTheLatestCaptionAFewTimesASecond) {
  OpenWindow();
  SDL_Window* window = TheSdlWindow();
  ASSERT_NE(window, nullptr);
  SetCaption("first");
  ShowPattern();
  EXPECT_STREQ(SDL_GetWindowTitle(window), "first - vantry");
  // A burst of changes within one interval shows only the last one, later.
  SetCaption("second");
  SetCaption("third");
  ShowPattern();
  EXPECT_STREQ(SDL_GetWindowTitle(window), "first - vantry");
  EXPECT_TRUE(Eventually([&] {
    ShowPattern();
    return std::string(SDL_GetWindowTitle(window)) == "third - vantry";
  }));
}

TEST_F(WindowTest, ModeSwitchesAreSafeInAnyOrder) {
  struct Step {
    int mode;
    size_t windows;
  } steps[] = {{VideoModeText, 0}, {VideoModeGraphics, 1}, {VideoModeGraphics, 1},
               {VideoModeText, 0}, {VideoModeText, 0},     {VideoModeGraphics, 1},
               {VideoModeText, 0}};
  for (const Step& step : steps) {
    SetVideoMode(step.mode);
    ShowPattern();
    EXPECT_FALSE(KeyAvailable());
    EXPECT_EQ(VantryWindows().size(), step.windows) << "after mode " << step.mode;
  }
  EXPECT_EQ(ReadKey(), 0);  // no window to type into: no wait
}

// --- The program when its display goes away --------------------------------

#ifdef VANTRY_PROGRAM
TEST(ViewerProgram, EndsWhenItsDisplayGoesAway) {
  // Xlib ends the program from inside an event call when the X server goes
  // away. Tearing the window down on the dead connection afterwards waited
  // for ever in some runs and not in others, so a few rounds are flown.
  for (int round = 0; round < 4; ++round) {
    VirtualXServer server;
    std::string error;
    if (!server.Start(XScreenWidth, XScreenHeight, error)) GTEST_SKIP() << "No X server: " << error;
    pid_t viewer = fork();
    ASSERT_GE(viewer, 0);
    if (viewer == 0) {
      if (chdir(VANTRY_DEMO_DIR) == 0) {
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);  // Xlib's report of the broken connection
        execl(VANTRY_PROGRAM, "vantry", "demo.bsp", static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    int status = 0;
    bool reaped = false;
    auto ended = [&] {
      if (!reaped) reaped = waitpid(viewer, &status, WNOHANG) == viewer;
      return reaped;
    };
    Eventually([&] {
      int found = 1;
      RunCommand("xdotool search --name 'vantry$' >/dev/null 2>&1", found);
      return found == 0 || ended();
    });
    ASSERT_FALSE(reaped) << "vantry ended before its window showed, status " << status;
    SDL_Delay(200);  // some frames
    server.Stop();
    if (!Eventually(ended)) {
      kill(viewer, SIGKILL);
      waitpid(viewer, &status, 0);
      FAIL() << "round " << round << ": vantry still ran after its display went away";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
  }
}
#endif

// --- No display -----------------------------------------------------------

struct FatalExit {
  int status;
};

bool cleanupRan = false;

void LeaveGraphicsLikeTheShell() {
  cleanupRan = true;
  SetVideoMode(VideoModeText);
}

[[noreturn]] void ThrowInsteadOfExit(int status) { throw FatalExit{status}; }

TEST(WindowWithoutDisplay, OpeningFailsWithOneLineReport) {
  setenv("DISPLAY", (":" + std::to_string(UnusedDisplayNumber())).c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  SetFatalCleanup(LeaveGraphicsLikeTheShell);
  SetFatalExitHandler(ThrowInsteadOfExit);
  testing::internal::CaptureStdout();
  int status = 0;
  try {
    SetVideoMode(VideoModeGraphics);
  } catch (const FatalExit& exit) {
    status = exit.status;
  }
  std::string report = testing::internal::GetCapturedStdout();
  SetFatalExitHandler(nullptr);
  SetFatalCleanup(nullptr);

  EXPECT_EQ(status, 1);
  EXPECT_TRUE(cleanupRan);
  const std::string start = "************ ERROR ************\nCannot open the 320 x 200 window: ";
  ASSERT_EQ(report.substr(0, start.size()), start) << report;
  std::string reason = report.substr(start.size());
  EXPECT_GT(reason.size(), 1u) << "SDL's reason is missing";
  EXPECT_EQ(reason.find('\n'), reason.size() - 1) << "not one line: " << report;

  // Without any display named, the report says what to do.
  unsetenv("DISPLAY");
  SetFatalExitHandler(ThrowInsteadOfExit);
  testing::internal::CaptureStdout();
  status = 0;
  try {
    SetVideoMode(VideoModeGraphics);
  } catch (const FatalExit& exit) {
    status = exit.status;
  }
  report = testing::internal::GetCapturedStdout();
  SetFatalExitHandler(nullptr);
  if (status == 1) {  // a machine with a console display may open one
    EXPECT_NE(report.find("(no DISPLAY or WAYLAND_DISPLAY is set: run vantry in a graphical "
                          "session, or draw frames without a window with vantry-render)\n"),
              std::string::npos)
        << report;
  }
  SetVideoMode(VideoModeText);

  // Nothing is left half-open: with a display, the window opens.
  VirtualXServer server;
  std::string error;
  if (!server.Start(XScreenWidth, XScreenHeight, error))
    GTEST_SKIP() << "No X server can run here: " << error;
  SetVideoMode(VideoModeGraphics);
  EXPECT_EQ(VantryWindows().size(), 1u);
  SetVideoMode(VideoModeText);
}
}  // namespace
