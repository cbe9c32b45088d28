#include "shell/display.h"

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

// Reads up to size bytes; the rest stay 0. False when the file cannot be
// read (missing, unreadable, or not a regular file). A file of another size
// is used all the same, with a warning.
bool ReadColourFile(const char* path, uint8_t* destination, size_t size,
                    std::vector<std::string>* warnings) {
  int64_t length = 0;
  std::string error;
  if (!ReadFixedSizeFile(path, destination, size, &length, &error)) return false;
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

[[noreturn]] void CouldNotRead(const char* path, int line) {
  std::string message = std::string("Couldn't read ") + path + "\n";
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
                             std::vector<std::string>* warnings) {
  uint8_t palette[PaletteBytes];
  if (!ReadColourFile(palettePath, palette, sizeof palette, warnings)) CouldNotRead(palettePath, 110);
  UploadPalette(palette);
  uint8_t colourMap[ColourMapBytes];
  if (!ReadColourFile(colourMapPath, colourMap, sizeof colourMap, warnings)) {
    CouldNotRead(colourMapPath, 115);
  }
  LoadColourMap(colourMap);
}

void PresentFrame(const uint8_t* backBuffer) {
  StageScope timing(Stage::Present);
  std::memcpy(VideoMemory(), backBuffer, ScreenBytes);
  ShowVideoMemory();
}
