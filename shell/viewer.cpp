#include "shell/viewer.h"

#include <algorithm>
#include <cstdlib>

#include <vector>

#include "common/fatal.h"
#include "map/map_data.h"
#include "platform/platform.h"
#include "shell/camera_readout.h"
#include "shell/display.h"
#include "shell/viewer_input.h"
#include "texture/colour_map.h"

namespace {
CameraState camera;
ViewState view;  // the camera's view of the frame under way
std::unique_ptr<Renderer> renderer;
RenderChoice rendererChoice;  // what the renderer was made for
std::vector<uint8_t> backBuffer;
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
  RotateToWorld(view, move);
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

void MoveAlongView(float position[3], const CameraAngles& angles, float right, float forward, float up) {
  // The axes alone move the camera: any frame's view gives them.
  ViewState turned;
  SetupView(&turned, ClassicFrame(), position, angles);
  float move[3] = {right, forward, up};
  RotateToWorld(turned, move);
  for (int i = 0; i < 3; ++i) position[i] = position[i] + move[i];
}

ShownFrame PresentedFrame() {
  if (renderer == nullptr || backBuffer.empty()) return {nullptr, 0, 0, 0, 4, 3};
  const FrameGeometry& frame = renderer->frame;
  return {backBuffer.data(), frame.width, frame.height, rowPitch, frame.aspectWidth, frame.aspectHeight};
}

namespace {
// The renderer for the choice, its first frame numbered firstFrame.
void MakeRenderer(const RenderChoice& choice, uint32_t firstFrame) {
  int32_t width = 0, height = 0;
  if (choice.frame.kind == FrameChoice::Window) DrawableSize(&width, &height);
  RendererOptions options;
  options.frame = ChosenFrame(choice.frame, width, height);
  options.threads = ChosenThreads(choice);
  options.classic = choice.classic;
  options.firstFrame = firstFrame;
  renderer.reset();  // its memory and threads go before the next one's come
  renderer = CreateRenderer(Map(), ColourMap(), options);
  rendererChoice = choice;
}

// Whether a frame that follows the window has to be made again: the
// window's drawable size is not the frame's any more.
bool FollowWindow() {
  if (rendererChoice.frame.kind != FrameChoice::Window) return false;
  int32_t width = 0, height = 0;
  if (!DrawableSize(&width, &height)) return false;
  FrameGeometry wanted = ChosenFrame(rendererChoice.frame, width, height);
  return wanted.width != renderer->frame.width || wanted.height != renderer->frame.height;
}

// Zero-filled: when a visibility row exists the frame is not cleared, and
// the first frame must not show whatever was there before.
void SizeBackBuffer() {
  const FrameGeometry& frame = renderer->frame;
  backBuffer.assign(static_cast<size_t>(FramePixels(frame)), 0);
  rowPitch = frame.width;
}
}  // namespace

void PrepareRenderer(const RenderChoice& choice) { MakeRenderer(choice, 0); }

void ChangeFrame(const RenderChoice& choice) {
  // The frame numbers go on: what moves with them does not start again.
  MakeRenderer(choice, renderer != nullptr ? renderer->framesDrawn : 0);
  SizeBackBuffer();
}

Renderer* CurrentRenderer() { return renderer.get(); }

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
  if (renderer == nullptr) FatalError("The viewer is started before its renderer");
  SizeBackBuffer();
  camera = CameraState{};
  for (int i = 0; i < 3; ++i) camera.position[i] = start.position[i];
  camera.angles = start.angles;
  mapName = start.mapName != nullptr ? start.mapName : "";
  captionShown = false;
  frameShown = false;
}

bool ViewerFrame() {
  if (FollowWindow()) ChangeFrame(rendererChoice);
  const FrameGeometry& frame = renderer->frame;
  SetupView(&view, frame, camera.position, camera.angles);
  RenderFrame(renderer.get(), backBuffer.data(), rowPitch, view);
  UpdateCaption();
  PresentFrame(backBuffer.data(), frame, rowPitch);
  shown = camera;
  frameShown = true;
  while (KeyAvailable()) {
    if (!ApplyKey(camera, ReadKey())) return false;
  }
  ApplyViewerInput(camera, mapName);
  camera.angles.pitch = Turn(camera.angles.pitch, camera.angularVelocity[0]);
  camera.angles.roll = Turn(camera.angles.roll, camera.angularVelocity[1]);
  camera.angles.yaw = Turn(camera.angles.yaw, camera.angularVelocity[2]);
  SetupView(&view, frame, camera.position, camera.angles);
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
