/*
 * Flies the viewer's real start-up and frame loop over the room fixture on the headless display,
 * then checks the camera, frames, caption and leftover keys that the run leaves behind. Fly fills
 * a Flight and passes it to RunFlight, which queues key group k as frame k is shown, so a key
 * first changes the view in frame k + 1. Camera() and Headless() are shared by every run, so
 * results must be read or copied before the next flight. The window test sets up its own run to
 * change the drawable size between frames, while the readout and argument tests need no flight.
 */
#include "shell/viewer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/headless.h"
#include "shell/camera_readout.h"
#include "shell/startup.h"
#include "tests/support/test_support.h"

namespace {
// Runs the viewer on the room fixture with key groups; returns the frames shown.
class Viewer : public testing::Test {
 protected:
  void SetUp() override {
    dir = RoomFolder("room");
  }

  std::vector<std::vector<uint8_t>> Fly(int frames, std::vector<std::string> keys,
                                        float x = 128, float y = 40, float z = 128) {
    // With zero angles forward is +y, so the default start leaves 216 units before the wall at y =
    // 256.
    Flight flight;
    flight.map = dir + "/room.bsp";
    flight.palette = dir + "/palette.lmp";
    flight.colourMap = dir + "/colormap.lmp";
    flight.frames = frames;
    flight.keyGroups = std::move(keys);
    flight.position[0] = x;
    flight.position[1] = y;
    flight.position[2] = z;
    return RunFlight(flight);
  }

  std::string dir;
};
}  // namespace

TEST_F(Viewer, MomentumMovesForwardEveryFrame) {
  // Each key adds or takes 0.5, so "wwx" nets 0.5 a frame, and three moves give 40 + 3 * 0.5 =
  // 41.5.
  Fly(4, {"wwx"});
  const CameraState& c = Camera();
  EXPECT_EQ(c.velocity[1], 0.5f);
  // Moved after frames 0, 1 and 2; the last frame ends at its keyboard read.
  EXPECT_EQ(c.position[0], 128.0f);
  EXPECT_EQ(c.position[1], 41.5f);
  EXPECT_EQ(c.position[2], 128.0f);
}

TEST_F(Viewer, AngularRatesAreSixteenBitAndWrap) {
  // 256 presses of 128 make 32768, which a signed 16-bit rate holds as -32768. One move then takes
  // the unsigned yaw from 0 to 32768.
  Fly(2, {std::string(256, 'd')});
  EXPECT_EQ(Camera().angularVelocity[2], -32768);
  EXPECT_EQ(Camera().angles.yaw, 32768);
  // The rate is +128 after "v" and 128 - 2 * 128 = -128 after "rr".
  Fly(3, {"v", "rr"});
  EXPECT_EQ(Camera().angularVelocity[0], -128);
  EXPECT_EQ(Camera().angles.pitch, 0);  // +128 after frame 0, -128 after frame 1
}

TEST_F(Viewer, SpaceStopsMotionButKeepsPositionAndAngles) {
  // The four speeds act once, after frame 0, before the space at frame 1 clears them. The position
  // is only bounded from below because the move follows axes already turned by the roll and yaw.
  Fly(3, {"w3qd", " "});
  const CameraState& c = Camera();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c.velocity[i], 0.0f);
    EXPECT_EQ(c.angularVelocity[i], 0);
  }
  EXPECT_EQ(c.angles.roll, 128);
  EXPECT_EQ(c.angles.yaw, 128);
  EXPECT_GT(c.position[1], 40.0f);
  EXPECT_GT(c.position[2], 128.0f);
}

TEST_F(Viewer, KeyTable) {
  // Velocities are in the order right, forward, up, and rates in the order pitch, roll, yaw.
  // ApplyKey runs on a zeroed camera, so one press shows its whole effect. The capitals W and D
  // change nothing and still return true, so they do not quit.
  struct Case {
    char key;
    float velocity[3];
    int16_t rates[3];
  } cases[] = {
      {'1', {0, 0, -0.5f}, {0, 0, 0}},   {'3', {0, 0, 0.5f}, {0, 0, 0}},
      {'a', {0, 0, 0}, {0, 0, -128}},    {'c', {0.5f, 0, 0}, {0, 0, 0}},
      {'d', {0, 0, 0}, {0, 0, 128}},     {'e', {0, 0, 0}, {0, -128, 0}},
      {'q', {0, 0, 0}, {0, 128, 0}},     {'r', {0, 0, 0}, {-128, 0, 0}},
      {'v', {0, 0, 0}, {128, 0, 0}},     {'w', {0, 0.5f, 0}, {0, 0, 0}},
      {'x', {0, -0.5f, 0}, {0, 0, 0}},   {'z', {-0.5f, 0, 0}, {0, 0, 0}},
      {'W', {0, 0, 0}, {0, 0, 0}},       {'D', {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    CameraState camera{};
    EXPECT_TRUE(ApplyKey(camera, static_cast<uint8_t>(c.key)));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(camera.velocity[i], c.velocity[i]) << c.key;
      EXPECT_EQ(camera.angularVelocity[i], c.rates[i]) << c.key;
    }
  }
  // False is the signal to quit: capital Q and 27, the escape code, give it.
  CameraState camera{};
  EXPECT_FALSE(ApplyKey(camera, 'Q'));
  EXPECT_FALSE(ApplyKey(camera, 27));
}

TEST_F(Viewer, QuitKeysEndTheLoopAtOnceLeavingLaterKeysUnread) {
  // Frame 1 reads w, then Q ends the loop before the second w, so two of the five frames are shown
  // and one key stays queued.
  std::vector<std::vector<uint8_t>> frames = Fly(5, {"", "wQw"});
  EXPECT_EQ(frames.size(), 2u);
  EXPECT_EQ(Camera().velocity[1], 0.5f);
  EXPECT_EQ(Headless().keys.size(), 1u);  // the second w
  // The literal is split because d is a hex digit: written as one piece, the escape would take it
  // in as part of the number.
  frames = Fly(5, {"\x1b" "d"});
  EXPECT_EQ(frames.size(), 1u);
  EXPECT_EQ(Camera().angularVelocity[2], 0);
  frames = Fly(3, {"q"});  // lower-case q rolls
  EXPECT_EQ(frames.size(), 3u);
}

TEST_F(Viewer, TwoCodeKeysActAsTwoCodes) {
  // The length 2 is needed, since a string built from a plain literal would end at the zero byte.
  // The zero code does nothing by itself and the code after it acts as usual: w in frame 0, Q in
  // frame 1.
  std::vector<std::vector<uint8_t>> frames = Fly(5, {std::string("\0w", 2), std::string("\0Q", 2)});
  EXPECT_EQ(frames.size(), 2u);
  EXPECT_EQ(Camera().velocity[1], 0.5f);
}

TEST_F(Viewer, StillCameraShowsTheSameFrameEveryTime) {
  std::vector<std::vector<uint8_t>> frames = Fly(4, {});
  // The count is checked first because the loop below would pass on an empty list.
  ASSERT_EQ(frames.size(), 4u);
  for (const auto& frame : frames) EXPECT_EQ(frame, frames[0]);
}

TEST_F(Viewer, CaptionFollowsTheCameraAndOnlyWhenItMoves) {
  Fly(5, {"w", "", "", " "});
  // Frames 0..4 at y 40, 40.5, 41, 41.5, 41.5: one caption per view shown.
  EXPECT_EQ(Headless().caption, "room.bsp  position 128.0,41.5,128.0  angles 0,0,0");
  EXPECT_EQ(Headless().captionUpdates, 4);
  // The turn acts once, after frame 0, and the space at frame 1 stops it at yaw 128.
  Fly(4, {"d", " "});
  EXPECT_EQ(Headless().caption, "room.bsp  position 128.0,40.0,128.0  angles 0,0,128");
  EXPECT_EQ(Headless().captionUpdates, 2);  // frames 2 and 3 show frame 1's view
}

// A frame that follows the window takes the drawable size at the start and
// again whenever it changes, clamped to the size limits, while the camera
// flies on as it would in frames of one size.
TEST_F(Viewer, AFrameThatFollowsTheWindowTakesItsSizeAsItChanges) {
  // The repeated first size covers an unchanged window, and 9000 x 40 goes past the upper width
  // limit and the lower height limit in one step, giving 7680 x 64.
  const struct {
    int32_t width, height;  // the window's drawable size from this frame on
  } sizes[] = {{640, 360}, {640, 360}, {401, 333}, {9000, 40}, {401, 333}};
  ResetHeadless();
  std::vector<std::pair<int32_t, int32_t>> shown;
  Headless().drawableWidth = sizes[0].width;
  Headless().drawableHeight = sizes[0].height;
  // The hook runs while a frame is being shown, so the size it sets is the one the next frame
  // takes. sizes[0] therefore has to be in place before the run starts.
  Headless().onShow = [&](int frame) {
    shown.push_back({Headless().frame.width, Headless().frame.height});
    if (frame == 0) QueueKeys("wd");
    if (frame + 1 < 5) {
      Headless().drawableWidth = sizes[frame + 1].width;
      Headless().drawableHeight = sizes[frame + 1].height;
    } else {
      // Without this key the loop would go on past the table.
      QueueKeys("Q");
    }
  };
  RunOptions options;
  options.mapPath = dir + "/room.bsp";
  options.palettePath = dir + "/palette.lmp";
  options.colourMapPath = dir + "/colormap.lmp";
  options.start.position[0] = 128;
  options.start.position[1] = 40;
  options.start.position[2] = 128;
  options.render.frame.kind = FrameChoice::Window;
  options.render.threads = 2;
  ASSERT_EQ(RunVantry(options), 0);
  // The hook refers to locals of this test, so it is dropped once the run is over.
  Headless().onShow = nullptr;
  const std::vector<std::pair<int32_t, int32_t>> expected = {
      {640, 360}, {640, 360}, {401, 333}, {7680, 64}, {401, 333}};
  EXPECT_EQ(shown, expected);
  // The speeds kept acting across the changes: the camera of the same keys
  // in frames of one size.
  const CameraState followed = Camera();
  // The camera was copied above because this flight overwrites it. Five frames make four moves, so
  // yaw ends at 512.
  Fly(5, {"wd"});
  EXPECT_EQ(Camera().angles.yaw, 4 * 128);
  EXPECT_EQ(followed.angles.yaw, Camera().angles.yaw);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(followed.position[k], Camera().position[k]) << k;
}

TEST(CameraReadout, OneDecimalAndTheAnglesAsTheOptionsTakeThem) {
  // The values cover a sign kept on a rounded zero, a large number written without an exponent,
  // and 12.25, an exact tie that goes to the even digit.
  float position[3] = {-0.04f, 1e6f, 12.25f};
  EXPECT_EQ(CameraReadout("", position, {1, 65535, 0}),
            "position -0.0,1000000.0,12.2  angles 1,65535,0");
  // Searching backwards from position 0 can only match at the start, so this tests the prefix.
  EXPECT_EQ(CameraReadout("x.bsp", position, {0, 0, 0}).rfind("x.bsp  position ", 0), 0u);
}

TEST(VantryMain, WrongArgumentCountPrintsTheUsageAndFails) {
  ResetHeadless();
  char program[] = "vantry";
  char a[] = "a.bsp";
  char b[] = "b.bsp";
  char* none[] = {program, nullptr};
  char* two[] = {program, a, b, nullptr};
  // One argument too few and one too many: only a count of 2 goes on to load a map.
  for (auto [argc, argv] : {std::pair{1, none}, std::pair{3, two}}) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(VantryMain(argc, argv), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Usage: vantry <bspfile>\n");
  }
  EXPECT_EQ(Headless().modeSwitches, 0);
}

TEST(VantryMain, MissingMapIsReportedWithoutTouchingTheDisplay) {
  ResetHeadless();
  char program[] = "vantry";
  char path[] = "/nonexistent.bsp";
  char* argv[] = {program, path, nullptr};
  // Must be alive before the call, so that the fatal report unwinds to EXPECT_THROW instead of
  // ending the test program.
  FatalThrows throws;
  testing::internal::CaptureStdout();
  EXPECT_THROW(VantryMain(2, argv), FatalExit);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "************ ERROR ************\nError opening /nonexistent.bsp: No such file or directory\n");
  EXPECT_EQ(Headless().modeSwitches, 0);
}
