// Flying the way windowed programs are flown, on inputs the key table does
// not use: held arrow keys and Page Up / Page Down move and turn at a
// constant rate while held (Shift faster), and dragging with the left mouse
// button turns the view. The frame loop calls ApplyViewerInput once per
// frame, after its keyboard read; with nothing held or dragged it changes
// nothing, so runs that use only the key table stay exactly as they are.
// The amounts are per frame (the loop has no clock), so a flight replays
// exactly; the camera stays an ordinary position and angles.
//
// The same call answers the display's requests (a screenshot) and gives it
// the status line when its readout is shown.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "shell/viewer.h"

inline constexpr float HeldMoveStep = 2.0f;  // units per frame along forward, or up
inline constexpr float HeldFastFactor = 4.0f;  // with Shift
inline constexpr uint16_t HeldTurnStep = 256;  // yaw units per frame (1/256 turn)
inline constexpr uint16_t HeldFastTurnStep = 512;
inline constexpr int DefaultMouseSpeed = 24;  // angle units per pixel of drag
inline constexpr int MaxMouseSpeed = 1024;
// The mouse tilts the view no further than straight down or straight up
// (pitch 16384 or -16384), so it cannot flip the view over; the keys v and r
// still can.
inline constexpr int MousePitchLimit = 16384;

// Angle units per pixel of drag, 1..MaxMouseSpeed.
void SetMouseSpeed(int unitsPerPixel);

// Writes the frame on screen for the camera that drew it; the folder is
// where it goes. Gives the path written, or false with *message saying why.
using ScreenshotWriter = bool (*)(const std::string& folder, const char* mapName,
                                  const CameraState& camera, std::string* message);
// No writer: screenshot requests are answered with a notice that there is none.
void SetScreenshotWriter(ScreenshotWriter writer, const std::string& folder);

// Turns and moves camera by what is held and dragged (SetupView runs for the
// new angles before it moves); nothing when there is nothing. A screenshot
// request and the status line use the camera as it was on entry, the one
// that drew the frame just shown.
void ApplyViewerInput(CameraState& camera, const char* mapName);

// The pure part: camera after one frame of input.
void ApplyHeldInput(CameraState& camera, const HeldInput& input);

// Two lines: "speed 0,0.5,0  turning 0,0,128" and
// "position 500,240.5,100  angles 0,0,0  leaf 3  faces 41", the position
// exact (the shortest decimals that --position reads back as it).
std::string StatusLine(const CameraState& camera, int32_t leaf, uint64_t facesDrawn);
