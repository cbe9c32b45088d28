#include "shell/display.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/fatal.h"
#include "common/input_file.h"
#include "common/stage_clock.h"
#include "platform/dac.h"
#include "platform/platform.h"
#include "texture/colour_map.h"

namespace {
int graphicsModeActive = 0;
uint8_t uploaded[PaletteBytes] = {};  // the 6-bit values sent to the colour table

// Reads up to size bytes; the rest stay 0. False with *reason set when the
// file cannot be read (missing, unreadable, or not a regular file). A file
// of another size is used all the same, with a warning.
bool ReadColourFile(const char* path, uint8_t* destination, size_t size,
                    std::vector<std::string>* warnings, std::string* reason) {
  int64_t length = 0;
  std::string error;
  if (!ReadFixedSizeFile(path, destination, size, &length, &error)) {
    // "cannot read PATH: why"
    *reason = error.substr(std::min(error.size(), std::string("cannot read ").size() + std::strlen(path) + 2));
    return false;
  }
  if (length >= 0 && static_cast<uint64_t>(length) != size && warnings != nullptr) {
    std::string what = std::string(path) + " is " + std::to_string(length) + " bytes, not " +
                       std::to_string(size);
    warnings->push_back(what + (static_cast<uint64_t>(length) < size
                                    ? ": the missing bytes are taken as 0"
                                    : ": the bytes after the first " + std::to_string(size) +
                                          " are not used"));
  }
  return true;
}

// The viewer's own report; with a reason when the caller wants one.
[[noreturn]] void CouldNotRead(const char* path, int line, const std::string& reason) {
  std::string message = std::string("Couldn't read ") + path + (reason.empty() ? "" : ": " + reason) + "\n";
  FatalErrorAt(message.c_str(), "MAIN", line);
}
}  // namespace

void EnterGraphicsMode() {
  graphicsModeActive = 1;  // set first, so a failing switch is undone by the fatal report
  SetVideoMode(VideoModeGraphics);
}

void LeaveGraphicsMode() {
  if (graphicsModeActive == 0) return;
  SetVideoMode(VideoModeText);
  graphicsModeActive = 0;
}

bool GraphicsModeActive() { return graphicsModeActive != 0; }

void UploadPalette(const uint8_t palette[PaletteBytes]) {
  WritePortByte(DacIndexPort, 0);
  for (int i = 0; i < PaletteBytes; ++i) {
    uploaded[i] = static_cast<uint8_t>(palette[i] >> 2);
    WritePortByte(DacDataPort, uploaded[i]);
  }
}

void ShownPalette(uint8_t palette[256][3]) {
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) palette[i][c] = DacTo8Bit(uploaded[3 * i + c]);
  }
}

void LoadPaletteAndColourMap(const char* palettePath, const char* colourMapPath,
                             std::vector<std::string>* warnings, bool withReasons) {
  std::string reason;
  uint8_t palette[PaletteBytes];
  if (!ReadColourFile(palettePath, palette, sizeof palette, warnings, &reason)) {
    CouldNotRead(palettePath, 110, withReasons ? reason : "");
  }
  UploadPalette(palette);
  uint8_t colourMap[ColourMapBytes];
  if (!ReadColourFile(colourMapPath, colourMap, sizeof colourMap, warnings, &reason)) {
    CouldNotRead(colourMapPath, 115, withReasons ? reason : "");
  }
  LoadColourMap(colourMap);
}

namespace {
uint64_t presentStart = 0;
}  // namespace

uint64_t PresentStartTicks() { return presentStart; }

void PresentFrame(const uint8_t* backBuffer, const FrameGeometry& frame, int32_t pitch) {
  StageScope timing(Stage::Present);
  presentStart = timing.StartTicks();
  ShowFrame({backBuffer, frame.width, frame.height, pitch, frame.aspectWidth, frame.aspectHeight});
}
