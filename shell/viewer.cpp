#include "shell/viewer.h"

#include <algorithm>
#include <cstdlib>

#include "common/fatal.h"
#include "platform/platform.h"
#include "shell/camera_readout.h"
#include "shell/display.h"
#include "shell/viewer_input.h"
#include "texture/span.h"
#include "texture/surface_cache.h"
#include "visibility/face_draw.h"
#include "visibility/frame_sets.h"
#include "visibility/render_frame.h"

namespace {
CameraState camera;
uint8_t* backBuffer = nullptr;
int32_t rowPitch = 0;
const char* mapName = "";
CameraState captioned;  // the camera the display's caption shows
bool captionShown = false;
CameraState shown;  // the camera of the frame last presented
bool frameShown = false;

constexpr uint8_t KeyEscape = 27;
constexpr float SpeedStep = 0.5f;
constexpr int16_t TurnStep = 128;

void AddAngle(int16_t& rate, int16_t change) {
  rate = static_cast<int16_t>(static_cast<uint16_t>(rate) + static_cast<uint16_t>(change));
}

uint16_t Turn(uint16_t angle, int16_t rate) {
  return static_cast<uint16_t>(angle + static_cast<uint16_t>(rate));
}

// position += RotateToWorld(move), component by component, stored as f32.
void Move(float position[3], float right, float forward, float up) {
  float move[3] = {right, forward, up};
  RotateToWorld(move);
  for (int i = 0; i < 3; ++i) position[i] = position[i] + move[i];
}

bool SameView(const CameraState& a, const CameraState& b) {
  return a.position[0] == b.position[0] && a.position[1] == b.position[1] &&
         a.position[2] == b.position[2] && a.angles.pitch == b.angles.pitch &&
         a.angles.roll == b.angles.roll && a.angles.yaw == b.angles.yaw;
}

// The caption follows the camera; it is formatted only when the view moved.
void UpdateCaption() {
  if (captionShown && SameView(camera, captioned)) return;
  SetCaption(CameraReadout(mapName, camera.position, camera.angles).c_str());
  captioned = camera;
  captionShown = true;
}
}  // namespace

const CameraState& Camera() { return camera; }

const CameraState& ShownCamera() { return frameShown ? shown : camera; }

void MoveAlongView(float position[3], float right, float forward, float up) {
  Move(position, right, forward, up);
}

void PrepareRenderer() {
  ResetSurfaceCache();
  InitClipVertexTable();
  ResetFrameSets();
}

bool ApplyKey(CameraState& c, uint8_t key) {
  switch (key) {
    case KeyEscape:
    case 'Q':
      return false;
    case ' ':
      for (int i = 0; i < 3; ++i) {
        c.velocity[i] = 0;
        c.angularVelocity[i] = 0;
      }
      break;
    case '1': c.velocity[2] -= SpeedStep; break;
    case '3': c.velocity[2] += SpeedStep; break;
    case 'a': AddAngle(c.angularVelocity[2], -TurnStep); break;
    case 'c': c.velocity[0] += SpeedStep; break;
    case 'd': AddAngle(c.angularVelocity[2], TurnStep); break;
    case 'e': AddAngle(c.angularVelocity[1], -TurnStep); break;
    case 'q': AddAngle(c.angularVelocity[1], TurnStep); break;
    case 'r': AddAngle(c.angularVelocity[0], -TurnStep); break;
    case 'v': AddAngle(c.angularVelocity[0], TurnStep); break;
    case 'w': c.velocity[1] += SpeedStep; break;
    case 'x': c.velocity[1] -= SpeedStep; break;
    case 'z': c.velocity[0] -= SpeedStep; break;
    default: break;
  }
  return true;
}

void BeginViewer(const ViewerStart& start) {
  if (backBuffer == nullptr) {
    // Zero-filled: when a visibility row exists the frame is not cleared, and
    // the first frame must not show whatever the heap held.
    backBuffer = static_cast<uint8_t*>(std::calloc(ScreenBytes, 1));
    if (backBuffer == nullptr) FatalError("Out of memory for the back buffer");
  } else {
    std::fill(backBuffer, backBuffer + ScreenBytes, 0);
  }
  rowPitch = ScreenWidth;
  SetScreenBuffer(backBuffer, rowPitch);
  camera = CameraState{};
  for (int i = 0; i < 3; ++i) camera.position[i] = start.position[i];
  camera.angles = start.angles;
  mapName = start.mapName != nullptr ? start.mapName : "";
  captionShown = false;
  frameShown = false;
}

bool ViewerFrame() {
  SetupView(camera.position, camera.angles);
  RenderFrame(camera.position);
  UpdateCaption();
  PresentFrame(backBuffer);
  shown = camera;
  frameShown = true;
  while (KeyAvailable()) {
    if (!ApplyKey(camera, ReadKey())) return false;
  }
  ApplyViewerInput(camera, mapName);
  camera.angles.pitch = Turn(camera.angles.pitch, camera.angularVelocity[0]);
  camera.angles.roll = Turn(camera.angles.roll, camera.angularVelocity[1]);
  camera.angles.yaw = Turn(camera.angles.yaw, camera.angularVelocity[2]);
  SetupView(camera.position, camera.angles);
  Move(camera.position, camera.velocity[0], 0, 0);
  Move(camera.position, 0, camera.velocity[1], 0);
  Move(camera.position, 0, 0, camera.velocity[2]);
  return true;
}

void RunViewer(const ViewerStart& start) {
  BeginViewer(start);
  while (ViewerFrame()) {
  }
}

void PlaceCamera(const float position[3], const CameraAngles& angles) {
  for (int i = 0; i < 3; ++i) camera.position[i] = position[i];
  camera.angles = angles;
  frameShown = false;
}
