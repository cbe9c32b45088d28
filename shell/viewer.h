// The viewer's frame loop and its keyboard-driven camera with momentum.
#pragma once

#include <cstdint>

#include "view/view_state.h"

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

// Prepares the renderer's tables for the loaded map: resets the surface
// cache, fills the clip vertex table and clears the per-frame sets.
void PrepareRenderer();

// Runs frames until Escape or capital Q is read: BeginViewer, then
// ViewerFrame until it returns false.
void RunViewer(const ViewerStart& start = ViewerStart{});

// Allocates the back buffer, points span drawing at it and places the
// camera. Displays that cannot block (a browser page) call this once and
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

// position += RotateToWorld(right, forward, up) of the last SetupView,
// component by component, stored as f32.
void MoveAlongView(float position[3], float right, float forward, float up);

// Applies one key code to the camera; false for a quit key.
bool ApplyKey(CameraState& camera, uint8_t key);
