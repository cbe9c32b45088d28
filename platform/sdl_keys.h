// Turns the window's SDL events into the key codes the viewer reads, as the
// DOS console gave them: printable characters as typed (layout and case
// respected), 27 for Escape, and 27 for a request to close the window so the
// program ends through its normal quit path.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>

inline constexpr uint8_t KeyCodeEscape = 27;

// What an event asks of the window besides key codes.
enum class WindowCommand { None, ToggleFullscreen };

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
