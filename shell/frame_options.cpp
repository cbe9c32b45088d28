/*
 * Registers the command-line options that choose frame size, thread count and classic drawing, and
 * turns the resulting choice into a frame geometry and a number of threads. Each option's handler
 * parses its value and writes into the shared RenderChoice, or fills the error text and returns
 * false. CheckFrameOptions belongs after parsing, when the flags of all given options are set;
 * ChosenFrame and ChosenThreads then read the choice.
 */
#include "shell/frame_options.h"

#include <algorithm>

#include "visibility/band_pool.h"

namespace {
bool ParseDimension(std::string_view text, int32_t low, int32_t high, int32_t* out) {
  long value;
  if (!ParseWholeNumber(text, low, high, &value)) return false;
  *out = static_cast<int32_t>(value);
  return true;
}
}  // namespace

FrameGeometry ChosenFrame(const FrameChoice& choice, int32_t drawableWidth, int32_t drawableHeight) {
  switch (choice.kind) {
    case FrameChoice::Scale: return ScaledFrame(choice.scale);
    case FrameChoice::Size: return SizedFrame(choice.width, choice.height);
    case FrameChoice::Window:
      // Without a usable drawable size, as when no window is open, the classic frame stands in.
      if (drawableWidth <= 0 || drawableHeight <= 0) return ClassicFrame();
      return SizedFrame(drawableWidth, drawableHeight);  // clamped to the limits
    case FrameChoice::Classic: break;
  }
  return ClassicFrame();
}

// A count of 0 or less means none was asked for; only the default needs the cap here, as the
// --threads handler checks its own range.
int32_t ChosenThreads(const RenderChoice& choice) {
  return choice.threads > 0 ? choice.threads : std::min(DefaultThreadCount(), MaxThreads);
}

bool ParseFrameSize(std::string_view text, int32_t* width, int32_t* height) {
  size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  // Splits at the first x: "640x480" gives 640 and 480. The width is written before the height is
  // checked, so on failure *width may already have changed.
  return ParseDimension(text.substr(0, x), MinFrameWidth, MaxFrameWidth, width) &&
         ParseDimension(text.substr(x + 1), MinFrameHeight, MaxFrameHeight, height);
}

// The handlers keep a copy of the choice pointer, so the RenderChoice must outlive the options
// added to the line.
void AddFrameSizeOptions(CommandLine* line, RenderChoice* choice, bool window) {
  line->options.push_back(
      {"--scale", "N",
       "frames of 320 N x 200 N pixels, N from 1 to 12, shown at 4:3 (default 1:\n"
       "the classic 320 x 200 frame)",
       [=](std::string_view v, std::string* e) {
         // The limits appear as plain numbers in the help and error texts, so a change to
         // MinFrameScale or MaxFrameScale has to be made there too.
         long n;
         if (!ParseWholeNumber(v, MinFrameScale, MaxFrameScale, &n)) {
           *e = "--scale wants a whole number from 1 to 12, not '" + std::string(v) + "'";
           return false;
         }
         choice->scaleGiven = true;
         choice->frame.kind = FrameChoice::Scale;
         choice->frame.scale = static_cast<int32_t>(n);
         return true;
       }});
  line->options.push_back(
      {"--size", window ? "WxH|window" : "WxH",
       std::string("frames of W x H square pixels, W from 64 to 7680, H from 64 to 4320,\n"
                   "with the classic vertical field of view (a wider frame sees more\n"
                   "at the sides)") +
           (window ? ";\nwindow: frames of the window's own size, following it" : ""),
       [=](std::string_view v, std::string* e) {
         choice->sizeGiven = true;
         // Where window is false, the word "window" goes on to ParseFrameSize, which finds no x in
         // it and rejects it.
         if (window && v == "window") {
           choice->frame.kind = FrameChoice::Window;
           return true;
         }
         // Parsed into locals so that a bad height, as in 640x1, leaves the stored size as it was.
         int32_t width, height;
         if (!ParseFrameSize(v, &width, &height)) {
           *e = std::string("--size wants WxH, W from 64 to 7680 and H from 64 to 4320") +
                (window ? ", or window" : "") + ", not '" + std::string(v) + "'";
           return false;
         }
         choice->frame.kind = FrameChoice::Size;
         choice->frame.width = width;
         choice->frame.height = height;
         return true;
       }});
}

void AddFrameOptions(CommandLine* line, RenderChoice* choice, bool window) {
  AddFrameSizeOptions(line, choice, window);
  line->options.push_back(
      {"--threads", "N",
       "threads that draw each frame, 1 to 256 (default: one per processor);\n"
       "every count draws the same frames",
       [=](std::string_view v, std::string* e) {
         long n;
         if (!ParseWholeNumber(v, 1, MaxThreads, &n)) {
           *e = "--threads wants a whole number from 1 to 256, not '" + std::string(v) + "'";
           return false;
         }
         choice->threads = static_cast<int32_t>(n);
         return true;
       }});
  line->options.push_back(
      {"--classic", nullptr,
       "draw exactly the classic frames: sky and liquids black, no moving\n"
       "textures, no brush models (doors, walls); the same as the default on\n"
       "maps without them",
       [=](std::string_view, std::string*) {
         choice->classic = true;
         return true;
       }});
}

// Both handlers set frame.kind, so the later option would silently win; the two flags remember
// that both were given, as with --scale 2 --size 640x480. Repeating one option is accepted, and
// its last value holds. An empty result means no conflict.
std::string CheckFrameOptions(const RenderChoice& choice) {
  if (choice.scaleGiven && choice.sizeGiven) {
    return "--scale and --size both choose the frame's size; give one of them";
  }
  return "";
}
