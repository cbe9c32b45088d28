// The machine the viewer runs on: video mode, colour table, frame buffer and
// keyboard, as the original VGA and DOS console provided them. Two
// implementations exist, chosen at link time: the SDL2 window (the vantry
// program) and the headless display (tests and tools). Only shell/ uses this.
#pragma once

#include <cstdint>

inline constexpr int VideoModeText = 0x03;
inline constexpr int VideoModeGraphics = 0x13;  // 320 x 200, 256 colours
inline constexpr uint16_t DacIndexPort = 0x3C8;
inline constexpr uint16_t DacDataPort = 0x3C9;
inline constexpr int ScreenWidth = 320;
inline constexpr int ScreenHeight = 200;
inline constexpr int ScreenBytes = ScreenWidth * ScreenHeight;

// Mode 0x13 shows VideoMemory; mode 3 returns to text (the terminal).
void SetVideoMode(int mode);

// 0x3C8 takes the first colour-table entry to load; 0x3C9 takes red, green and
// blue in turn, 6 bits each, moving to the next entry after every third value.
void WritePortByte(uint16_t port, uint8_t value);

// The 64000 bytes shown in mode 0x13, row-major, 320 bytes per row.
uint8_t* VideoMemory();

// Shows what VideoMemory holds now. The window draws it and paces the frame
// rate; the headless display records it.
void ShowVideoMemory();

// True while a key code is waiting; never consumes it.
bool KeyAvailable();

// The next key code, in arrival order.
uint8_t ReadKey();

// A line about the running view (the camera readout) for the display to show
// beside the picture: the window's title, a line of the page. A display may
// show it less often than it changes, but shows the latest one eventually.
void SetCaption(const char* text);
