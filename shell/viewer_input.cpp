/*
 * Turns one frame of held keys and mouse drag into new camera angles and a new position, and
 * serves the display's requests on the way. ApplyViewerInput takes the input once, hands out the
 * status text and the screenshot, and only then lets ApplyHeldInput change the camera, because
 * both describe the picture already on screen. The mouse speed, the screenshot writer with its
 * folder and the last face count live in file-level variables that persist between calls.
 */
#include "shell/viewer_input.h"

#include <algorithm>
#include <cstdio>

#include "map/map_data.h"
#include "shell/camera_readout.h"
#include "shell/viewer.h"
#include "visibility/leaf_visibility.h"

namespace {
int mouseSpeed = DefaultMouseSpeed;
ScreenshotWriter screenshotWriter = nullptr;
std::string screenshotFolder = ".";
uint64_t facesBefore = 0;  // the renderer's faces drawn at the last call

// A signed pitch change by the mouse, stopping at the limit; a pitch already
// beyond it (tilted there with the keys) is not pushed further out.
uint16_t MousePitch(uint16_t pitch, int64_t change) {
  // Read as signed, so 65535 counts as -1. The limits widen to the present pitch: at 20000 the
  // range is -16384..20000, so a change of +100 leaves 20000 and -100 gives 19900.
  int64_t now = static_cast<int16_t>(pitch);
  int64_t next = now + change;
  int64_t high = std::max<int64_t>(MousePitchLimit, now);
  int64_t low = std::min<int64_t>(-MousePitchLimit, now);
  next = std::clamp(next, low, high);
  return static_cast<uint16_t>(next);
}

// Yaw wraps round the full turn because only the low 16 bits are kept: 65500 + 100 gives 64, and
// 10 - 20 gives 65526.
uint16_t AddYaw(uint16_t yaw, int64_t change) {
  return static_cast<uint16_t>(static_cast<uint64_t>(yaw) + static_cast<uint64_t>(change));
}

void TakeScreenshot(const CameraState& camera, const char* mapName) {
  std::string message;
  if (screenshotWriter == nullptr) {
    message = "screenshots are not available here";
  } else {
    screenshotWriter(screenshotFolder, mapName, camera, &message);
  }
  ShowNotice(message.c_str());
}

std::string Number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}
}  // namespace

void SetMouseSpeed(int unitsPerPixel) { mouseSpeed = std::clamp(unitsPerPixel, 1, MaxMouseSpeed); }

void SetScreenshotWriter(ScreenshotWriter writer, const std::string& folder) {
  screenshotWriter = writer;
  screenshotFolder = folder.empty() ? "." : folder;
}

void ApplyHeldInput(CameraState& camera, const HeldInput& input) {
  bool fast = (input.held & HeldFast) != 0;
  // Opposite keys held together cancel to 0, here and in the two lines below.
  int turn = ((input.held & HeldTurnRight) != 0) - ((input.held & HeldTurnLeft) != 0);
  int forward = ((input.held & HeldForward) != 0) - ((input.held & HeldBack) != 0);
  int up = ((input.held & HeldUp) != 0) - ((input.held & HeldDown) != 0);
  if (turn == 0 && forward == 0 && up == 0 && input.dragX == 0 && input.dragY == 0) return;
  // Keys and drag add up: fast right with a drag of -10 at speed 24 gives 512 - 240 = 272. The
  // 64-bit products keep a long drag from overflowing.
  int64_t yawChange = static_cast<int64_t>(turn) * (fast ? HeldFastTurnStep : HeldTurnStep) +
                      static_cast<int64_t>(input.dragX) * mouseSpeed;
  camera.angles.yaw = AddYaw(camera.angles.yaw, yawChange);
  if (input.dragY != 0) {
    camera.angles.pitch = MousePitch(camera.angles.pitch, static_cast<int64_t>(input.dragY) * mouseSpeed);
  }
  if (forward == 0 && up == 0) return;
  // The angles are already updated, so the move follows the view as just turned.
  float step = fast ? HeldMoveStep * HeldFastFactor : HeldMoveStep;
  if (forward != 0) MoveAlongView(camera.position, camera.angles, 0, static_cast<float>(forward) * step, 0);
  if (up != 0) MoveAlongView(camera.position, camera.angles, 0, 0, static_cast<float>(up) * step);
}

std::string StatusLine(const CameraState& camera, int32_t leaf, uint64_t facesDrawn) {
  return "speed " + Number(camera.velocity[0]) + "," + Number(camera.velocity[1]) + "," +
         Number(camera.velocity[2]) + "  turning " + std::to_string(camera.angularVelocity[0]) + "," +
         std::to_string(camera.angularVelocity[1]) + "," + std::to_string(camera.angularVelocity[2]) +
         "\nposition " + ShortestDecimal(camera.position[0]) + "," + ShortestDecimal(camera.position[1]) + "," +
         ShortestDecimal(camera.position[2]) + "  angles " + std::to_string(camera.angles.pitch) + "," +
         std::to_string(camera.angles.roll) + "," + std::to_string(camera.angles.yaw) + "  leaf " + std::to_string(leaf) +
         "  faces " + std::to_string(facesDrawn);
}

void ApplyViewerInput(CameraState& camera, const char* mapName) {
  HeldInput input = TakeHeldInput();
  // A renderer made again (another frame size) counts from 0.
  uint64_t faces = CurrentRenderer() != nullptr ? CurrentRenderer()->faces.counters.drawn : 0;
  // Without this the unsigned difference would wrap to a huge number.
  if (faces < facesBefore) facesBefore = 0;
  if (input.wantsStatus) {
    SetStatusLine(StatusLine(camera, FindViewLeaf(Map(), camera.position), faces - facesBefore).c_str());
  }
  // Stored even while the readout is hidden, so its first line counts one frame's faces and not
  // all since it was last shown.
  facesBefore = faces;
  if ((input.requests & RequestScreenshot) != 0) TakeScreenshot(camera, mapName);
  ApplyHeldInput(camera, input);
}
