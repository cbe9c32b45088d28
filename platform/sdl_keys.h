// Turns the window's SDL events into the key codes the viewer reads, as the
// DOS console gave them: printable characters as typed (layout and case
// respected), 27 for Escape, and 27 for a request to close the window so the
// program ends through its normal quit path.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>

inline constexpr uint8_t KeyCodeEscape = 27;

// What an event asks of the window besides key codes: Alt+Enter, F1 (or a
// typed '?', which is delivered as a code as well), F2, F3 and F12. None of
// them gives a key code of its own.
enum class WindowCommand {
  None,
  ToggleFullscreen,
  ToggleHelp,
  ToggleReadout,
  TogglePointerCapture,
  Screenshot,
};

class KeyQueue {
 public:
  // Appends the codes the event delivers, in order.
  WindowCommand Take(const SDL_Event& event);

  bool Empty() const { return codes_.empty(); }

  // The oldest code; 0 when none waits.
  uint8_t Pop();

 private:
  std::deque<uint8_t> codes_;
};
