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

// Where the camera starts. The program always uses the defaults; the
// headless tools may choose.
struct ViewerStart {
  float position[3] = {500, 240, 100};
  CameraAngles angles = {0, 0, 0};
};

// Prepares the renderer's tables for the loaded map: resets the surface
// cache, fills the clip vertex table and clears the per-frame sets.
void PrepareRenderer();

// Runs frames until Escape or capital Q is read.
void RunViewer(const ViewerStart& start = ViewerStart{});

// The camera of the running (or last) viewer loop.
const CameraState& Camera();

// Applies one key code to the camera; false for a quit key.
bool ApplyKey(CameraState& camera, uint8_t key);
