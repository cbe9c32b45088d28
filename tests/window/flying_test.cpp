// Flying with held keys and the mouse under the tests' own Xvfb: what the
// window's events give TakeHeldInput (real key presses, releases and drags
// from xdotool), and the vantry program itself: a drag of known length
// turns by the documented amount and nothing else, a held arrow moves only
// while held, and F12 writes the frame as vantry-render writes it, with the
// help and readout shown over the picture but not in it.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/window/x_server.h"

namespace {
std::string FirstWindow(const std::string& pattern) {
  int status = 0;
  std::istringstream lines(RunCommand("xdotool search --name '" + pattern + "' 2>/dev/null", status));
  std::string id;
  std::getline(lines, id);
  return id;
}

class HeldInputTest : public testing::Test {
 protected:
  void SetUp() override {
    unsetenv("SDL_VIDEODRIVER");
    std::string error;
    if (!server_.Start(1280, 1024, error)) GTEST_SKIP() << "No X server can run here: " << error;
    SetVideoMode(VideoModeGraphics);
    id_ = FirstWindow("^vantry$");
    ASSERT_FALSE(id_.empty());
    static const uint8_t blank[320 * 200] = {};
    ShowFrame({blank, 320, 200, 320, 4, 3});
    Tool("xdotool windowfocus --sync " + id_);
  }
  void TearDown() override { SetVideoMode(VideoModeText); }

  std::string id_;

 private:
  VirtualXServer server_;
};

TEST_F(HeldInputTest, ArrowsPageKeysAndShiftAreHeldUntilReleasedAndGiveNoKeyCodes) {
  struct Case {
    const char* key;
    uint32_t bit;
  } cases[] = {{"Up", HeldForward},   {"Down", HeldBack},       {"Left", HeldTurnLeft},
               {"Right", HeldTurnRight}, {"Prior", HeldUp},     {"Next", HeldDown},
               {"shift", HeldFast}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Tool(std::string("xdotool keydown ") + c.key);
    EXPECT_TRUE(Eventually([&] { return TakeHeldInput().held == c.bit; }));
    EXPECT_EQ(TakeHeldInput().held, c.bit);  // still held: taking does not let go
    Tool(std::string("xdotool keyup ") + c.key);
    EXPECT_TRUE(Eventually([&] { return TakeHeldInput().held == 0; }));
  }
  EXPECT_FALSE(KeyAvailable());
}

TEST_F(HeldInputTest, OnlyMotionWithTheLeftButtonDownIsADrag) {
  Tool("xdotool mousemove --window " + id_ + " 400 300");
  ASSERT_TRUE(Eventually([] {
    int x = 0, y = 0;
    KeyAvailable();
    SDL_GetMouseState(&x, &y);
    return x == 400 && y == 300;
  }));
  TakeHeldInput();
  Tool("xdotool mousemove --window " + id_ + " 450 320");  // no button: not a drag
  Tool("xdotool mousedown 1 mousemove --window " + id_ + " 480 290 mousemove --window " + id_ +
       " 500 310 mouseup 1");
  Tool("xdotool mousemove --window " + id_ + " 600 400");  // released: not a drag
  int x = 0, y = 0;
  EXPECT_TRUE(Eventually([&] {
    KeyAvailable();
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    if (mx != 600 || my != 400) return false;
    HeldInput input = TakeHeldInput();
    x += input.dragX;
    y += input.dragY;
    return true;
  }));
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, -10);
  HeldInput after = TakeHeldInput();
  EXPECT_EQ(after.dragX, 0);  // taken once
  EXPECT_EQ(after.dragY, 0);
  EXPECT_FALSE(KeyAvailable());
}

// --- The vantry program ----------------------------------------------------

#if defined(VANTRY_PROGRAM) && defined(VANTRY_RENDER_PROGRAM)
class FlyingProgram : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    if (!server_.Start(1280, 1024, error)) GTEST_SKIP() << "No X server: " << error;
    shots_ = std::filesystem::absolute("flying-shots-" + std::to_string(getpid())).string();
    std::filesystem::remove_all(shots_);
    std::filesystem::create_directories(shots_);
    viewer_ = fork();
    ASSERT_GE(viewer_, 0);
    if (viewer_ == 0) {
      if (chdir(VANTRY_DEMO_DIR) == 0) {
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execl(VANTRY_PROGRAM, "vantry", "--shots", shots_.c_str(), "demo.bsp", static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    ASSERT_TRUE(Eventually([&] { return !(id_ = FirstWindow("vantry$")).empty(); }));
    Tool("xdotool windowfocus --sync " + id_);
  }
  void TearDown() override {
    if (viewer_ > 0) {
      kill(viewer_, SIGTERM);
      int status = 0;
      waitpid(viewer_, &status, 0);
    }
    std::filesystem::remove_all(shots_);
  }

  // The camera the title shows now.
  std::string TitleCamera() {
    int status = 0;
    std::string title = RunCommand("xdotool getwindowname " + id_, status);
    size_t start = title.find("position ");
    size_t end = title.find(" - vantry");
    return start == std::string::npos || end == std::string::npos ? title : title.substr(start, end - start);
  }

  // The camera of the title once it differs from `before` and has then
  // stayed the same for a second (the title follows a few times a second).
  std::string SettledCamera(const std::string& before) {
    Eventually([&] { return TitleCamera() != before; });
    std::string last = TitleCamera();
    for (int i = 0; i < 60; ++i) {
      SDL_Delay(1000);
      std::string now = TitleCamera();
      if (now == last) break;
      last = now;
    }
    return last;
  }

  std::string shots_;
  std::string id_;
  pid_t viewer_ = -1;

 private:
  VirtualXServer server_;
};

std::vector<char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(FlyingProgram, DragTurnsByTheMouseSpeedAndHeldArrowsMoveOnlyWhileHeld) {
  const std::string start = "position 500.0,240.0,100.0  angles 0,0,0";
  ASSERT_TRUE(Eventually([&] { return TitleCamera() == start; })) << TitleCamera();
  // 24 angle units a pixel: 30 pixels right turns 720, 10 down tilts 240.
  Tool("xdotool mousemove --window " + id_ + " 300 300 mousedown 1 mousemove --window " + id_ +
       " 315 305 mousemove --window " + id_ + " 330 310 mouseup 1");
  std::string turned = SettledCamera(start);
  EXPECT_EQ(turned, "position 500.0,240.0,100.0  angles 240,0,720");

  Tool("xdotool keydown Up");
  SDL_Delay(300);
  Tool("xdotool keyup Up");
  std::string moved = SettledCamera(turned);
  EXPECT_NE(moved, turned);
  EXPECT_NE(moved.find("angles 240,0,720"), std::string::npos) << moved;
  SDL_Delay(500);
  EXPECT_EQ(TitleCamera(), moved);  // released: stays
}

TEST_F(FlyingProgram, F12WritesTheFrameAsVantryRenderDoesWithTheOverlayLeftOut) {
  Tool("xdotool key F1 F2");
  SDL_Delay(300);
  Tool("xdotool keydown Up");
  SDL_Delay(200);
  Tool("xdotool keyup Up key F12");
  std::vector<std::string> names;
  ASSERT_TRUE(Eventually([&] {
    names.clear();
    for (const auto& entry : std::filesystem::directory_iterator(shots_)) {
      // Not the file being written beside its name.
      std::string file = entry.path().filename().string();
      if (file[0] != '.' && file.size() > 4 && file.substr(file.size() - 4) == ".png") names.push_back(file);
    }
    return !names.empty();
  }));
  ASSERT_EQ(names.size(), 1u);
  // demo_position=X,Y,Z_angles=P,R,Y.png: the options that give the view again.
  const std::string& name = names[0];
  size_t p = name.find("_position="), a = name.find("_angles="), dot = name.rfind(".png");
  ASSERT_TRUE(name.rfind("demo", 0) == 0 && p != std::string::npos && a != std::string::npos &&
              dot != std::string::npos)
      << name;
  std::string position = name.substr(p + 10, a - p - 10), angles = name.substr(a + 8, dot - a - 8);
  EXPECT_NE(position, "500,240,100");  // it moved before the shot
  std::string out = shots_ + "/rendered";
  std::string command = std::string("cd ") + VANTRY_DEMO_DIR + " && " + VANTRY_RENDER_PROGRAM +
                        " --position " + position + " --angles " + angles + " --out " + out + " demo.bsp";
  Tool(command);
  EXPECT_EQ(FileBytes(shots_ + "/" + name), FileBytes(out + "/frame-0000.png"));
}
#endif
}  // namespace
