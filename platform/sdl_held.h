// What the window's events hold down and drag, for TakeHeldInput: the arrow
// keys, Page Up / Page Down and Shift while they are down, and pointer
// motion while the left button is down or the pointer is captured. Losing
// the keyboard focus lets everything go (a key released elsewhere sends no
// event here) and releases a captured pointer.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/platform.h"

class HeldTracker {
 public:
  void Take(const SDL_Event& event);

  // The held controls now, and the drag and requests since the last call.
  HeldInput TakeInput();

  void Request(uint32_t request) { requests_ |= request; }

  // Relative motion: every motion turns, with no button held. The pointer
  // is hidden and kept in the window while captured.
  void SetCaptured(bool captured);
  bool Captured() const { return captured_; }

 private:
  void Release();

  uint32_t held_ = 0;
  bool leftShift_ = false, rightShift_ = false;
  bool captured_ = false;
  int32_t dragX_ = 0, dragY_ = 0;
  uint32_t requests_ = 0;
};
