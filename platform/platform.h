// The machine the viewer runs on: video mode, colour table, the display of
// finished frames and the keyboard, as the VGA and the DOS console provided
// them for the classic frame. Three implementations exist, chosen at link
// time: the SDL2 window (the vantry program), the headless display (tests
// and tools) and the web page's canvas. Only shell/ uses this.
#pragma once

#include <cstdint>

inline constexpr int VideoModeText = 0x03;
inline constexpr int VideoModeGraphics = 0x13;  // the frames' window, canvas or memory
inline constexpr uint16_t DacIndexPort = 0x3C8;
inline constexpr uint16_t DacDataPort = 0x3C9;

// Mode 0x13 shows frames; mode 3 returns to text (the terminal).
void SetVideoMode(int mode);

// 0x3C8 takes the first colour-table entry to load; 0x3C9 takes red, green and
// blue in turn, 6 bits each, moving to the next entry after every third value.
void WritePortByte(uint16_t port, uint8_t value);

// A finished frame: width x height palette indices, row r at pixels + r x
// pitch, to be shown at the proportions aspectWidth : aspectHeight (4 : 3
// for the classic 320 x 200 frame, whose pixels are taller than wide).
struct ShownFrame {
  const uint8_t* pixels;
  int32_t width;
  int32_t height;
  int32_t pitch;
  int32_t aspectWidth;
  int32_t aspectHeight;
};

// Shows the frame through the colour table. The window draws it and paces
// the frame rate; the headless display records it (its pixels stay readable
// until the caller draws the next frame into them).
void ShowFrame(const ShownFrame& frame);

// The window to open (at the next switch to mode 0x13) for frames of this
// size shown at these proportions; until it is called, the classic frame's.
void PrepareWindow(int32_t width, int32_t height, int32_t aspectWidth, int32_t aspectHeight);

// The size in pixels of what the display draws frames on (the window's
// drawable area), for frames that fill it; false when there is none.
bool DrawableSize(int32_t* width, int32_t* height);

// True while a key code is waiting; never consumes it.
bool KeyAvailable();

// The next key code, in arrival order.
uint8_t ReadKey();

// A line about the running view (the camera readout) for the display to show
// beside the picture: the window's title, a line of the page. A display may
// show it less often than it changes, but shows the latest one eventually.
void SetCaption(const char* text);
