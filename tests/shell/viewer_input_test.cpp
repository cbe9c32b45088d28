// Held keys, drags, the status line and screenshot requests in the frame
// loop, on the headless display: the documented amounts per frame, only
// while held, and a camera that --position and --angles reproduce exactly.
#include "shell/viewer_input.h"

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "shell/screenshot.h"
#include "shell/viewer.h"
#include "tests/support/test_support.h"
#include "tools/common/frame_writer.h"

namespace {
class ViewerInput : public testing::Test {
 protected:
  void SetUp() override {
    dir = RoomFolder("room");
    flight = RoomFlight(dir);
    flight.position[0] = 128;
    flight.position[1] = 40;
    flight.position[2] = 128;
  }
  // Holds `input` at frames 0 .. heldFrames-1 of a flight of `frames`.
  std::vector<std::vector<uint8_t>> Fly(int frames, int heldFrames, HeldInput input) {
    flight.frames = frames;
    flight.held.assign(heldFrames, input);
    return RunFlight(flight);
  }

  static HeldInput Holding(uint32_t held) {
    HeldInput input;
    input.held = held;
    return input;
  }

  std::string dir;
  Flight flight;
};

TEST_F(ViewerInput, HeldKeysMoveAndTurnByTheDocumentedAmountsEachFrameTheyAreHeld) {
  struct Case {
    uint32_t held;
    float position[3];
    uint16_t yaw;
  } cases[] = {
      {HeldForward, {128, 46, 128}, 0},
      {HeldBack, {128, 34, 128}, 0},
      {HeldForward | HeldFast, {128, 64, 128}, 0},
      {HeldUp, {128, 40, 134}, 0},
      {HeldDown | HeldFast, {128, 40, 104}, 0},
      {HeldTurnRight, {128, 40, 128}, 768},
      {HeldTurnLeft | HeldFast, {128, 40, 128}, static_cast<uint16_t>(65536 - 1536)},
      {HeldForward | HeldBack | HeldUp | HeldDown, {128, 40, 128}, 0},  // opposites cancel
      {HeldFast, {128, 40, 128}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "held " << c.held);
    // Held at frames 0..2 of 6: moved after those three, then still.
    Fly(6, 3, Holding(c.held));
    const CameraState& camera = Camera();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(camera.position[k], c.position[k]) << k;
    EXPECT_EQ(camera.angles.yaw, c.yaw);
    EXPECT_EQ(camera.angles.pitch, 0);
    EXPECT_EQ(camera.angles.roll, 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(camera.velocity[k], 0.0f);  // no momentum
  }
}

TEST_F(ViewerInput, HeldMotionCombinesWithTheMomentumKeys) {
  flight.keyGroups = {"w"};  // 0.5 a frame from frame 0 on
  Fly(4, 2, Holding(HeldForward));
  EXPECT_EQ(Camera().position[1], 40 + 2 * 2 + 3 * 0.5f);
  EXPECT_EQ(Camera().velocity[1], 0.5f);
}

TEST_F(ViewerInput, DragsTurnByTheMouseSpeedAndTiltNoFurtherThanStraightDownOrUp) {
  struct Case {
    uint16_t pitch;  // at the start
    int dragX, dragY, speed;
    uint16_t endPitch, endYaw;
  } cases[] = {
      {0, 10, 5, DefaultMouseSpeed, 120, 240},
      {0, -3, -2, 100, static_cast<uint16_t>(65536 - 200), static_cast<uint16_t>(65536 - 300)},
      {16000, 0, 100, DefaultMouseSpeed, 16384, 0},                       // stops straight down
      {static_cast<uint16_t>(65536 - 16000), 0, -100, DefaultMouseSpeed,  // and straight up
       static_cast<uint16_t>(65536 - 16384), 0},
      {20000, 0, 10, DefaultMouseSpeed, 20000, 0},  // tilted further by keys: not pushed out
      {20000, 0, -10, DefaultMouseSpeed, 19760, 0},  // but brought back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " drag " << c.dragX << "," << c.dragY);
    flight.mouseSpeed = c.speed;
    flight.angles[0] = c.pitch;
    HeldInput drag;
    drag.dragX = c.dragX;
    drag.dragY = c.dragY;
    Fly(3, 1, drag);
    EXPECT_EQ(Camera().angles.pitch, c.endPitch);
    EXPECT_EQ(Camera().angles.yaw, c.endYaw);
    EXPECT_EQ(Camera().angles.roll, 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Camera().position[k], flight.position[k]);
  }
}

TEST_F(ViewerInput, TheCameraAfterHeldFlightIsOneThatTheStartOptionsReproduce) {
  HeldInput input = Holding(HeldForward | HeldTurnRight | HeldUp | HeldFast);
  input.dragY = 3;
  std::vector<std::vector<uint8_t>> flown = Fly(5, 4, input);
  CameraState end = Camera();
  Flight again = flight;
  again.held.clear();
  again.frames = 1;
  for (int k = 0; k < 3; ++k) again.position[k] = end.position[k];
  again.angles[0] = end.angles.pitch;
  again.angles[1] = end.angles.roll;
  again.angles[2] = end.angles.yaw;
  EXPECT_EQ(RunFlight(again).at(0), flown.back());
}

TEST_F(ViewerInput, TheStatusLineDescribesTheShownFrameWhenTheDisplayWantsIt) {
  HeldInput wanting;
  wanting.wantsStatus = true;
  flight.keyGroups = {"wd"};
  Fly(3, 3, wanting);
  // Frame 1's camera: turned 128 after frame 0, then moved 0.5 along the
  // new forward axis; the position exact, as --position reads it.
  const std::string prefix =
      "speed 0,0.5,0  turning 0,0,128\nposition 128.00613,40.49996,128  angles 0,0,128  leaf 1  faces ";
  const std::string& line = Headless().statusLine;
  ASSERT_EQ(line.substr(0, prefix.size()), prefix);
  EXPECT_GT(std::stoi(line.substr(prefix.size())), 0);

  Fly(3, 3, HeldInput{});
  EXPECT_EQ(Headless().statusLine, "");  // not asked: not made
}

TEST_F(ViewerInput, AScreenshotRequestWritesTheShownFrameOrSaysWhyNot) {
  HeldInput request;
  request.requests = RequestScreenshot;
  request.held = HeldForward;  // it moves after the shot, not before
  flight.frames = 2;
  flight.held = {request};
  RunFlight(flight);
  EXPECT_EQ(Headless().notices, std::vector<std::string>{"screenshots are not available here"});

  std::string shots = TemporaryFolder("shots");
  flight.screenshotWriter = WriteScreenshot;
  flight.shotsFolder = shots;
  std::vector<std::vector<uint8_t>> frames = RunFlight(flight);
  std::string name = "room_position=128,40,128_angles=0,0,0.png";
  ASSERT_EQ(Headless().notices, std::vector<std::string>{"saved " + shots + "/" + name});
  std::string error;
  ASSERT_TRUE(WriteFrame(dir + "/frame.png", FrameFormat::Png, PackedFrame(frames[0].data(), 320, 200), Headless().dac, &error)) << error;
  EXPECT_EQ(ReadFileBytes(shots + "/" + name), ReadFileBytes(dir + "/frame.png"));

  flight.shotsFolder = dir + "/room.bsp/none";  // no such folder
  RunFlight(flight);
  ASSERT_EQ(Headless().notices.size(), 1u);
  EXPECT_EQ(Headless().notices[0].rfind("no screenshot: cannot write " + dir + "/room.bsp/none/" + name, 0), 0u)
      << Headless().notices[0];
}
}  // namespace
