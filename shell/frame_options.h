// The options that choose the frame's size, how many threads draw it and
// how, shared by vantry and the headless tools: --scale N (1..12: 320 N x
// 200 N, shown at 4:3), --size WxH (square pixels; the window also takes
// --size window, a frame that follows its drawable size), --threads N and
// --classic (the world alone, as the classic renderer draws it: black sky
// and liquids, no moving textures, no brush models).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/command_line.h"
#include "view/frame_geometry.h"

struct FrameChoice {
  enum Kind { Classic, Scale, Size, Window } kind = Classic;
  int32_t scale = 1;
  int32_t width = 320;
  int32_t height = 200;
};

struct RenderChoice {
  FrameChoice frame;
  int32_t threads = 0;  // 0: the processor count
  bool classic = false;
  bool scaleGiven = false;
  bool sizeGiven = false;
};

inline constexpr int32_t MaxThreads = 256;

// The frame of a choice; a window's at its drawable size (clamped to the
// size limits), the classic frame when it has none.
FrameGeometry ChosenFrame(const FrameChoice& choice, int32_t drawableWidth = 0,
                          int32_t drawableHeight = 0);

// The threads a choice draws with: its own, or the processor count.
int32_t ChosenThreads(const RenderChoice& choice);

// "WxH" with both within the size limits into *width and *height.
bool ParseFrameSize(std::string_view text, int32_t* width, int32_t* height);

// Adds --scale, --size, --threads and --classic to line; window: --size also
// takes "window".
void AddFrameOptions(CommandLine* line, RenderChoice* choice, bool window);
// The same without --threads, for a program that runs the renderer as a
// program of its own.
void AddFrameSizeOptions(CommandLine* line, RenderChoice* choice, bool window);

// After parsing: "" when the options fit together, else the usage error.
std::string CheckFrameOptions(const RenderChoice& choice);
