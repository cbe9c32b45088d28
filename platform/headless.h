// The headless display: the platform operations kept in memory, for tests
// and tools. Keys come from a queue the caller fills; every shown frame can
// be handed to a callback.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dac.h"
#include "platform/platform.h"

struct HeadlessDisplay {
  int mode = VideoModeText;
  int modeSwitches = 0;
  DacState dac;
  ShownFrame frame = {nullptr, 0, 0, 0, 4, 3};  // the last one shown
  int framesShown = 0;
  std::deque<uint8_t> keys;
  std::string caption;  // the latest SetCaption
  int captionUpdates = 0;
  // The drawable size DrawableSize reports (none while either is 0), for
  // frames that follow a window.
  int32_t drawableWidth = 0;
  int32_t drawableHeight = 0;
  // What TakeHeldInput gives next: held stays until changed, the drag and
  // the requests are consumed by it.
  HeldInput input;
  std::string statusLine;  // the latest SetStatusLine
  std::vector<std::string> notices;
  std::string helpText;
  // Called after each ShowFrame with the 0-based index of the frame.
  std::function<void(int frame)> onShow;
};

// The one headless display of the process.
HeadlessDisplay& Headless();

// Back to the state at program start.
void ResetHeadless();

// Appends key codes to the queue, one per byte.
void QueueKeys(std::string_view codes);

// The last frame's pixels, width x height, rows without gaps (empty before
// the first frame).
std::vector<uint8_t> ShownPixels();
