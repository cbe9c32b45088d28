// The web display: platform.h in a browser page, built with emscripten.
// Mode 0x13 is the page's canvas (320 x 200, the video memory expanded
// through the colour table into RGBA), mode 3 leaves the canvas showing its
// last picture and stops taking keys; keys come from the page's keyboard
// events, as the window takes them (characters as typed, and Escape); the
// caption goes to the page a few times a second.
//
// The JavaScript half (web_display.js, linked with --pre-js) draws, listens
// to the keyboard and runs the frames: a page cannot block, so the frame
// loop's step runs once per animation frame, at most 70 times a second.
#pragma once

#include <cstdint>

// The RGBA picture last drawn, 4 bytes per pixel, row 0 first.
const uint8_t* WebDisplayPixels();
