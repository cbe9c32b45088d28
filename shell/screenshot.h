// The viewer's screenshots (F12): the frame on screen as an indexed PNG
// with the shown palette, the same bytes as vantry-render --format png
// writes for the same camera, named after the map and the camera
// (PictureFileName) in the chosen folder.
#pragma once

#include <cstdint>
#include <string>

#include "shell/viewer.h"

// A ScreenshotWriter (viewer_input.h) for the frame last presented, at its size.
// *message: "saved PATH", or why nothing was written.
bool WriteScreenshot(const std::string& folder, const char* mapName, const CameraState& camera,
                     std::string* message);

// The frame of width x height palette indices as an indexed PNG at path,
// whole or not at all.
bool WriteFramePng(const std::string& path, const uint8_t* pixels, int width, int height,
                   const uint8_t palette[256][3], std::string* error);
