// The machine the viewer runs on: video mode, colour table, the display of
// finished frames and the keyboard, as a VGA adapter and a DOS console
// provided them for the classic frame, plus the inputs a window adds (held
// keys, the mouse). Three implementations exist, chosen at link time: the
// SDL2 window (the vantry program), the browser page and the headless
// display (tests and tools). Only shell/ uses this.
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

// Inputs the key codes do not carry, for flying the way windowed programs
// are flown. None of them is a key of the key table, so a run that uses only
// those keys sees an empty HeldInput every frame.
enum HeldControl : uint32_t {
  HeldForward = 1u << 0,   // Up arrow
  HeldBack = 1u << 1,      // Down arrow
  HeldTurnLeft = 1u << 2,  // Left arrow
  HeldTurnRight = 1u << 3, // Right arrow
  HeldUp = 1u << 4,        // Page Up
  HeldDown = 1u << 5,      // Page Down
  HeldFast = 1u << 6,      // Shift
};

enum DisplayRequest : uint32_t {
  RequestScreenshot = 1u << 0,  // F12
};

struct HeldInput {
  uint32_t held = 0;      // HeldControl bits down at this moment
  int32_t dragX = 0;      // pointer motion, in the display's pixels, while the
  int32_t dragY = 0;      // left button was held (or the pointer was captured)
  uint32_t requests = 0;  // DisplayRequest bits asked for since the last call
  bool wantsStatus = false;  // the display shows the status line (SetStatusLine)
};

// What has been held, dragged and asked for since the last call; the drag
// and the requests are consumed.
HeldInput TakeHeldInput();

// The viewer's state in one line (speeds, camera, view leaf, faces drawn)
// for a display whose readout is shown; it adds the frame rate itself.
void SetStatusLine(const char* text);

// A message for the user (where a screenshot went, or why it failed),
// shown for a few seconds over or beside the picture, never in it.
void ShowNotice(const char* text);

// The keys and mouse controls, one per line ("keys  effect"), for a display
// that can show them on request (the window's F1).
void SetHelpText(const char* text);
