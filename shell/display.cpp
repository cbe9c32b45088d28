#include "shell/display.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "common/fatal.h"
#include "common/stage_clock.h"
#include "platform/platform.h"
#include "texture/colour_map.h"

namespace {
int graphicsModeActive = 0;

// Reads up to size bytes; the rest stay 0. False when the file cannot be opened.
bool ReadColourFile(const char* path, uint8_t* destination, size_t size) {
  std::memset(destination, 0, size);
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  // A directory opens for reading here but holds no bytes: it cannot be read.
  struct stat info;
  if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file);
    return false;
  }
  size_t read = std::fread(destination, 1, size, file);
  (void)read;  // a short file is accepted; its missing bytes are 0
  std::fclose(file);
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
  for (int i = 0; i < PaletteBytes; ++i) WritePortByte(DacDataPort, palette[i] >> 2);
}

void LoadPaletteAndColourMap(const char* palettePath, const char* colourMapPath) {
  uint8_t palette[PaletteBytes];
  if (!ReadColourFile(palettePath, palette, sizeof palette)) CouldNotRead(palettePath, 110);
  UploadPalette(palette);
  uint8_t colourMap[ColourMapBytes];
  if (!ReadColourFile(colourMapPath, colourMap, sizeof colourMap)) CouldNotRead(colourMapPath, 115);
  LoadColourMap(colourMap);
}

void PresentFrame(const uint8_t* backBuffer) {
  StageScope timing(Stage::Present);
  std::memcpy(VideoMemory(), backBuffer, ScreenBytes);
  ShowVideoMemory();
}
