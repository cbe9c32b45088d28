/*
 * Saves frames of palette indices as PNG files. WriteScreenshot gathers the presented frame, its
 * palette and a name made from the camera, and hands them to WriteFramePng, which commits the file
 * only after the encoding has succeeded.
 */
#include "shell/screenshot.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/indexed_png.h"
#include "common/output_file.h"
#include "platform/platform.h"
#include "shell/camera_readout.h"
#include "shell/display.h"
#include "shell/viewer.h"

bool WriteFramePng(const std::string& path, const uint8_t* pixels, int width, int height,
                   const uint8_t palette[256][3], std::string* error) {
  OutputFile file(path);
  if (!file.Open(error)) return false;
  std::string reason;
  if (!WriteIndexedPng(file.Stream(), pixels, width, height, palette, &reason)) {
    file.Discard();
    *error = "cannot write " + path + ": " + reason;
    return false;
  }
  return file.Commit(error);
}

bool WriteScreenshot(const std::string& folder, const char* mapName, const CameraState& camera,
                     std::string* message) {
  std::string path =
      (std::filesystem::path(folder) / PictureFileName(mapName, camera.position, camera.angles)).string();
  uint8_t palette[256][3];
  ShownPalette(palette);
  std::string error;
  const ShownFrame frame = PresentedFrame();
  // WriteFramePng takes no pitch and reads the rows as packed, so a pitch above the width would
  // shift each row against the last. The pixels are null until a renderer and a back buffer exist.
  if (frame.pixels == nullptr || frame.pitch != frame.width) {
    *message = "no screenshot: no frame has been shown";
    return false;
  }
  if (!WriteFramePng(path, frame.pixels, frame.width, frame.height, palette, &error)) {
    *message = "no screenshot: " + error;
    return false;
  }
  *message = "saved " + path;
  return true;
}
