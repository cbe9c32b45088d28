// The viewer's frame loop and its keyboard-driven camera with momentum.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "shell/frame_options.h"
#include "view/view_state.h"
#include "visibility/render_frame.h"

struct CameraState {
  float position[3];
  float velocity[3];  // per frame, along right, forward, up
  CameraAngles angles;
  int16_t angularVelocity[3];  // per frame, added to pitch, roll, yaw
};

// Where the camera starts: (500, 240, 100) looking along +y unless an
// option chose otherwise.
struct ViewerStart {
  float position[3] = {500, 240, 100};
  CameraAngles angles = {0, 0, 0};
  // Named in the camera readout; none when empty.
  const char* mapName = "";
};

// Makes the renderer for the loaded map and colour map: its surface cache,
// face drawing's tables, the per-frame sets and its threads, for the frame
// the choice makes (a window's at its drawable size). What an earlier map's
// renderer kept is released.
void PrepareRenderer(const RenderChoice& choice = RenderChoice{{}, 1});

// The renderer of the loaded map (null before PrepareRenderer).
Renderer* CurrentRenderer();

// Makes the renderer again for another frame or way of drawing (and the
// running loop's back buffer, cleared); the camera and its speeds stay, and
// the frame numbers go on.
void ChangeFrame(const RenderChoice& choice);

// Runs frames until Escape or capital Q is read: BeginViewer, then
// ViewerFrame until it returns false.
void RunViewer(const ViewerStart& start = ViewerStart{});

// Allocates the back buffer for the renderer's frame and places the
// camera. A frame that follows a window is made again, with its back
// buffer, whenever the window's drawable size changes. Displays that cannot block (a browser page) call this once and
// then ViewerFrame once per displayed frame.
void BeginViewer(const ViewerStart& start);

// One pass of the frame loop: draw, present, apply the waiting keys, turn
// and move. False when a quit key was read; the pass ends there.
bool ViewerFrame();

// Moves the camera of the running loop to a new start; the speeds are kept.
void PlaceCamera(const float position[3], const CameraAngles& angles);

// The camera of the running (or last) viewer loop.
const CameraState& Camera();

// The camera that drew the frame last presented: what the caption shows,
// and what a picture of the screen is named after. Camera() until a frame
// is presented after BeginViewer or PlaceCamera.
const CameraState& ShownCamera();

// position += RotateToWorld(right, forward, up) of the view with these
// angles, component by component, stored as f32.
void MoveAlongView(float position[3], const CameraAngles& angles, float right, float forward, float up);

// The frame last presented, in the back buffer until the next frame is drawn.
ShownFrame PresentedFrame();

// Applies one key code to the camera; false for a quit key.
bool ApplyKey(CameraState& camera, uint8_t key);
