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
  uint8_t video[ScreenBytes] = {};
  int framesShown = 0;
  std::deque<uint8_t> keys;
  std::string caption;  // the latest SetCaption
  int captionUpdates = 0;
  // What TakeHeldInput gives next: held stays until changed, the drag and
  // the requests are consumed by it.
  HeldInput input;
  std::string statusLine;  // the latest SetStatusLine
  std::vector<std::string> notices;
  std::string helpText;
  // Called after each ShowVideoMemory with the 0-based index of the frame.
  std::function<void(int frame)> onShow;
};

// The one headless display of the process.
HeadlessDisplay& Headless();

// Back to the state at program start.
void ResetHeadless();

// Appends key codes to the queue, one per byte.
void QueueKeys(std::string_view codes);
